/*
 * Writes small animation assets into a temporary folder and loads them through the asset database.
 * Malformed files must give an error holding the file and the JSON place, and a sound controller
 * must move a bone. The fixture registers the animation types before any load and writes one valid
 * clip that a table case refers to. The last test follows the whole path, from authored text
 * through a loaded controller and a parameter change to the bone's rotation after stepping the
 * world.
 */
#include <gtest/gtest.h>

#include "platform/anim/animator.h"
#include "platform/anim/register.h"
#include "tests/testkit/test_world.h"

using namespace platform;

namespace {

// Mistakes in authored animation files stop the load with the file, the place and what
// was expected.
class AnimFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAnimTypes();
    dir.Write("clips/Ok.asset.json", R"({"type": "AnimationClip", "fields": {"_length": 1}})");
  }
  std::string LoadError(const std::string& path) { return assets.LoadError(path); }
  // Must stay declared before dir: members are initialised in declaration order, and dir is a
  // reference into this object.
  testkit::TempAssets assets;
  testkit::TempDir& dir = assets.dir;
  AssetDatabase& db = AssetDatabase::get();
};

TEST_F(AnimFiles, BadClipsControllersAndRigsNameTheFileAndPlace) {
  struct Case {
    const char* type;
    const char* fields;
    const char* where;
  };
  // Places count list entries from zero. In the second case the key at t 0.1 follows one at 0.5,
  // so the blame falls on _positions/1. In the third, t 3 lies past the clip's _length of 1.
  const Case cases[] = {
      {"AnimationClip", R"({"_length": 0})", "/fields/_length"},
      {"AnimationClip", R"({"_curves": [{"_bone": "Hips", "_positions": [{"t": 0.5}, {"t": 0.1}]}]})",
       "/fields/_curves/0/_positions/1/t"},
      {"AnimationClip", R"({"_length": 1, "_curves": [{"_bone": "Hips", "_rotations": [{"t": 3}]}]})",
       "/fields/_curves/0/_rotations/0/t"},
      {"AnimationClip", R"({"_events": [{"_time": 0.5, "_operation": ""}]})", "/fields/_events/0"},
      {"AnimationStateMachine",
       R"({"_layers": [{"_states": [{"_name": "A", "_clip": {"asset": "clips/Ok"}, "_transitions": [{"_to": "B"}]}]}]})",
       "/fields/_layers/0/_states/0/_transitions/0/_to"},
      {"AnimationStateMachine",
       R"({"_parameters": [{"_name": "go", "_type": "Trigger"}, {"_name": "go", "_type": "Bool"}],
          "_layers": [{"_states": [{"_name": "A"}]}]})",
       "/fields/_parameters/1/_name"},
      {"AnimationStateMachine", R"({"_layers": [{"_states": [{"_name": "A"}, {"_name": "A"}]}]})",
       "/fields/_layers/0/_states/1/_name"},
      {"HumanRig", R"({"_bones": [{"_bone": "LeftFut", "_name": "LeftFoot"}]})", "/fields/_bones/0/_bone"},
  };
  int i = 0;
  for (const auto& c : cases) {
    // Each case gets its own path, bad/File0, bad/File1 and so on, so none can meet the text or a
    // cached result of another.
    const std::string path = "bad/File" + std::to_string(i++);
    dir.Write(path + ".asset.json",
              std::string(R"({"type": ")") + c.type + R"(", "fields": )" + c.fields + "}");
    const std::string err = LoadError(path);
    EXPECT_NE(err.find(path + ".asset.json"), std::string::npos) << err;
    EXPECT_NE(err.find(c.where), std::string::npos) << c.where << " in: " << err;
  }
}

TEST_F(AnimFiles, AGoodControllerLoadsWithItsClipsAndPlays) {
  dir.Write("clips/Raise.asset.json", R"({"type": "AnimationClip", "fields": {"_length": 1, "_loop": false,
      "_curves": [{"_bone": "Arm", "_rotations": [{"t": 0, "v": [0, 0, 0]}, {"t": 1, "v": [-90, 0, 0]}]}]}})");
  dir.Write("ctrl/Arm.asset.json", R"({"type": "AnimationStateMachine", "fields": {
      "_parameters": [{"_name": "raise", "_type": "Bool"}],
      "_layers": [{"_entryState": "Down", "_states": [
        {"_name": "Up", "_clip": {"asset": "clips/Raise"}},
        {"_name": "Down", "_transitions": [{"_to": "Up", "_blendTime": 0,
           "_conditions": [{"_parameter": "raise", "_mode": "True"}]}]}]}]}})");
  testkit::TestWorld tw(0.25f);
  SceneObject* body = tw.Create("Body");
  // The child carries the name that the clip's curve gives as its _bone.
  Transform* arm = tw.Create("Arm", body->transform())->transform();
  auto* a = body->AddComponent<Animator>();
  a->setController(db.Load<AnimationStateMachine>("ctrl/Arm"));
  // "Down" is listed second, so being in it after this step shows that _entryState picks the
  // start, not the list order.
  tw.Step();
  EXPECT_TRUE(a->IsInState(0, "Down"));
  a->SetBoolParameter(Animator::ParameterId("raise"), true);
  tw.Step(2);
  EXPECT_TRUE(a->IsInState(0, "Up"));
  // Two steps of 0.25 s put the clip at 0.5 s of its 1 s, halfway from 0 to -90 degrees. A
  // _blendTime of 0 leaves no mix with the old pose.
  EXPECT_NEAR(Angle(arm->localRotation(), EulerToQuat({-45, 0, 0})), 0.f, 0.1f);
}

}  // namespace
