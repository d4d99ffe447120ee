/*
 * Checks that a scoped capture collects the three levels logged while it lives, tells them apart
 * when searched or counted, and leaves as many sinks as before once its scope ends.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"

using namespace platform;

TEST(Log, CaptureSeesEveryLevelAndRestoresTheSinks) {
  const size_t before = Log::Sinks().size();
  {
    ScopedLogCapture cap;
    Log::Info("hello");
    Log::Warning("careful");
    Log::Error("broken");
    ASSERT_EQ(cap.lines().size(), 3u);
    EXPECT_TRUE(cap.sink().Contains("careful", LogLevel::Warning));
    EXPECT_FALSE(cap.sink().Contains("careful", LogLevel::Error));
    EXPECT_EQ(cap.sink().Count(LogLevel::Error), 1);
  }
  EXPECT_EQ(Log::Sinks().size(), before);
}
