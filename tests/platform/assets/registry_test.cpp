/*
 * Tests the type registry and its field reader without scenes or asset files. The fixture
 * registers the test types, looks up the description of Everything and lets it read JSON text
 * straight into an object. Good values are compared field by field, while bad ones are caught as
 * AssetError and compared with the expected message. A last test checks that registering the types
 * again changes nothing.
 */
#include <gtest/gtest.h>

#include "tests/platform/assets/types.h"
#include "tests/testkit/test_world.h"

using namespace platform;
using namespace asset_test;

namespace {

struct ReadFixture : ::testing::Test {
  // Its file name is only a label for messages: the JSON comes from a string, and no test.json is
  // opened.
  ReadContext ctx;
  void SetUp() override {
    Register();
    ctx.file = "test.json";
  }
  // The last argument is the place of the JSON inside its file. The reader extends it, so a bad
  // _int is reported at /fields/_int.
  void Read(Everything& e, const std::string& fields) {
    const TypeDesc* d = TypeRegistry::get().Find("Everything");
    d->ReadFields(&e, Json::parse(fields), ctx, "/fields");
  }
  // Starts from a fresh object for each call, so no case sees values of another. Text that is
  // accepted gives an empty string, which then fails the caller's check.
  std::string ErrorOf(const std::string& fields) {
    Everything e;
    try {
      Read(e, fields);
    } catch (const AssetError& err) {
      return err.what();
    }
    return "";
  }
};

}  // namespace

TEST_F(ReadFixture, ReadsEveryKindOfValue) {
  Everything e;
  Read(e, R"({"_int": -4, "_float": 2.5, "_bool": true, "_text": "hi", "_vec": [1, 2, 3],
             "_rot": [0, 90, 0], "_color": "#FF000080", "_mode": "Swim", "_list": [3, 1, 2],
             "_path": [{"at": [1, 0, 0], "wait": 2}, {"at": [0, 0, 5]}]})");
  EXPECT_EQ(e._int, -4);
  EXPECT_FLOAT_EQ(e._float, 2.5f);
  EXPECT_TRUE(e._bool);
  EXPECT_EQ(e._text, "hi");
  EXPECT_EQ(e._vec, Vec3(1, 2, 3));
  // Rotations are written as angles in degrees: 90 about y turns the forward axis to +x.
  EXPECT_NEAR((e._rot * axis::forward).x, 1.f, 1e-5f);
  EXPECT_FLOAT_EQ(e._color.r, 1.f);
  // The last two hex digits are the alpha: 80 is 128, so about 0.502.
  EXPECT_NEAR(e._color.a, 128 / 255.f, 1e-6f);
  EXPECT_EQ(e._mode, Mode::Swim);
  EXPECT_EQ(e._list, (std::vector<int>{3, 1, 2}));
  ASSERT_EQ(e._path.size(), 2u);
  EXPECT_FLOAT_EQ(e._path[0].wait, 2.f);
  EXPECT_EQ(e._path[1].at, Vec3(0, 0, 5));
  // Reads into the same object, so alpha has to go from 128/255 back to 1 when a colour gives
  // three parts. An enum may also be written as its number.
  Read(e, R"({"_mode": 1, "_color": [0, 1, 0]})");
  EXPECT_EQ(e._mode, Mode::Run);
  EXPECT_FLOAT_EQ(e._color.a, 1.f);
}

TEST_F(ReadFixture, BadValuesNameTheFilePathAndWhatWasExpected) {
  struct Case {
    const char* fields;
    const char* message;
  };
  // Messages are compared from their start and may go on after the text given here. The place
  // leads to the innermost bad value, as in _path/1/wait for the second waypoint.
  const Case cases[] = {
      {R"({"_speed": 1})", "test.json: /fields/_speed: unknown field \"_speed\" of Everything"},
      {R"({"_int": "three"})", "test.json: /fields/_int: expected a number, found a text"},
      {R"({"_int": 1.5})", "test.json: /fields/_int: expected a whole number"},
      {R"({"_bool": 1})", "test.json: /fields/_bool: expected true or false"},
      {R"({"_vec": [1, 2]})", "test.json: /fields/_vec: expected [x, y, z]"},
      {R"({"_mode": "Fly"})", "test.json: /fields/_mode: unknown name \"Fly\" (expected one of: Walk, Run, Swim)"},
      {R"({"_path": [{"at": [0, 0, 0]}, {"wait": "x"}]})", "test.json: /fields/_path/1/wait: expected a number"},
      {R"({"_color": "red"})", "test.json: /fields/_color: expected a colour"},
      {R"({"_target": "Root/Child"})", "test.json: /fields/_target: expected null, {\"object\": path}"},
      {R"({"_target": {"object": "A", "extra": 1}})", "test.json: /fields/_target/extra: unknown key of a reference"},
  };
  for (const auto& c : cases) {
    const std::string err = ErrorOf(c.fields);
    EXPECT_EQ(err.rfind(c.message, 0), 0u) << "got: " << err;
    EXPECT_EQ(err.find('\n'), std::string::npos) << "one line";
  }
}

TEST_F(ReadFixture, UnknownFieldErrorListsTheKnownOnes) {
  const std::string err = ErrorOf(R"({"_nope": 0})");
  // The known fields come in the order in which Everything::Reflect adds them.
  EXPECT_NE(err.find("_int, _float, _bool"), std::string::npos) << err;
}

TEST(Registry, RegisteringTwiceKeepsOneDescription) {
  Register();
  const TypeDesc* first = TypeRegistry::get().Find("Counter");
  Register();
  // Comparing pointers shows that the second call neither replaces nor moves the description, so a
  // kept TypeDesc pointer stays valid. One field in it shows that _step was not added again.
  EXPECT_EQ(TypeRegistry::get().Find("Counter"), first);
  EXPECT_EQ(first->fields.size(), 1u);
  EXPECT_EQ(TypeInfoOf<Counter>().name, "Counter");
}
