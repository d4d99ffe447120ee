#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/apps/exceptions.h"
#include "game/core/contracts.h"
#include "platform/runtime/world.h"
#include "tests/testkit/test_world.h"

using namespace platform;

namespace {

// Throws the given error from its first Update.
class Thrower : public Component {
 public:
  std::function<void()> raise;
  void Update() override {
    if (raise) std::exchange(raise, nullptr)();
  }
};

struct GameError {
  const char* kind;
  std::function<void()> raise;
  const char* message;
};

class GameExceptions : public ::testing::TestWithParam<GameError> {};

// The game's own error kinds belong to the platform's family: caught as platform::Exception and
// reported by the frame loop under their own name, with their message, while the game goes on.
TEST_P(GameExceptions, EscapingAnUpdateAreLoggedUnderTheirOwnKind) {
  const GameError& e = GetParam();
  try {
    e.raise();
    FAIL() << "nothing was thrown";
  } catch (const platform::Exception& caught) {
    EXPECT_STREQ(caught.kind(), e.kind);
    EXPECT_EQ(std::string(caught.what()), e.message);
  }
  testkit::TestWorld tw;
  auto* thrower = tw.Create("Thrower")->AddComponent<Thrower>();
  thrower->raise = e.raise;
  tw.Step(2);
  EXPECT_TRUE(tw.log().Contains(std::string("Thrower.Update: ") + e.kind + ": " + e.message, LogLevel::Error));
  EXPECT_EQ(tw.log().Count(LogLevel::Error), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, GameExceptions,
    ::testing::Values(
        GameError{"NonInitializeException", [] { throw core::exceptions::NonInitializeException("Not ready."); },
                  "Not ready."},
        GameError{"ArrayHasObjectNullException", [] { throw apps::exception::ArrayHasObjectNullException(); },
                  "One of objects in array has null value."},
        GameError{"ReinitializedException", [] { throw apps::exception::ReinitializedException(); },
                  "The Object is already intialized."},
        GameError{"ArgumentEmptryOrNullException", [] { throw apps::exception::ArgumentEmptryOrNullException(); },
                  "The argument is Emptry Or Null."},
        GameError{"NonInitializedException", [] { throw apps::exception::NonInitializedException("No ads."); },
                  "No ads."}),
    [](const auto& info) { return std::string(info.param.kind); });

// The argument kinds stay catchable as the platform's argument errors.
TEST(GameExceptionFamily, ArgumentKindsAreArgumentErrors) {
  EXPECT_THROW(throw apps::exception::ArrayHasObjectNullException(), platform::ArgumentNullException);
  EXPECT_THROW(throw apps::exception::ArgumentEmptryOrNullException(), platform::ArgumentException);
}

}  // namespace
