/*
 * Checks the parameter side of the animator: how names become integer ids, and how values are set,
 * read and refused through those ids. The id tests need no world, since ParameterId is called on
 * the class alone. The others build a controller with a single idle state, put it on a body and
 * talk to its Animator, without stepping the world between a write and its read.
 */
#include "tests/platform/anim/anim_fixture.h"

namespace animtest {
namespace {

// Authored controllers and game code meet only through these numbers: they must never
// change between runs, builds or machines.
TEST(AnimParameterIds, AreFixedNumbersOfTheirNames) {
  struct Case {
    const char* name;
    int32_t id;
  };
  // Expected ids are written out as literals, so a change to the way names are hashed fails here.
  // "shock" and "shot" give negative numbers, so a negative id is valid and can't serve as a "not
  // found" mark.
  const Case cases[] = {
      {"speed", 2072037248},  {"carry_hose", 1208597092}, {"shock", -1426623695},
      {"get_up", 1753393701}, {"aim", 942821878},         {"shot", -1404573963},
  };
  for (const auto& c : cases) EXPECT_EQ(Animator::ParameterId(c.name), c.id) << c.name;
}

TEST(AnimParameterIds, DifferForTheGameParameters) {
  const std::vector<std::string> names = {"speed", "carry_hose", "shock",       "get_up",    "aim",
                                          "shot",  "open_leave", "close_leave", "open_back", "close_back",
                                          "fill",  "show",       "collect"};
  // Starting j at i + 1 compares each pair once and no name with itself: 13 names give 78 pairs.
  for (size_t i = 0; i < names.size(); ++i)
    for (size_t j = i + 1; j < names.size(); ++j)
      EXPECT_NE(Animator::ParameterId(names[i]), Animator::ParameterId(names[j]))
          << names[i] << " " << names[j];
}

class AnimParameters : public AnimFixture {};

TEST_F(AnimParameters, KeepTheirValuesByKind) {
  AnimParameter fl = Param("speed", AnimParameterType::Float);
  fl._default = 0.25f;
  AnimParameter bo = Param("carry_hose", AnimParameterType::Bool);
  // Defaults are plain numbers whatever the kind, and 1 reads back as true for a Bool.
  bo._default = 1;
  auto* c =
      Controller({fl, bo, Param("shock", AnimParameterType::Trigger)}, {Layer({State("Idle", nullptr)})});
  auto* a = Body(c)->GetComponent<Animator>();
  EXPECT_FLOAT_EQ(a->GetFloatParameter(Animator::ParameterId("speed")), 0.25f);
  EXPECT_TRUE(a->GetBoolParameter(Animator::ParameterId("carry_hose")));
  EXPECT_FALSE(a->IsTriggerSet(Animator::ParameterId("shock")));

  a->SetFloatParameter(Animator::ParameterId("speed"), 0.8f);
  a->SetBoolParameter(Animator::ParameterId("carry_hose"), false);
  a->FireTrigger(Animator::ParameterId("shock"));
  EXPECT_FLOAT_EQ(a->GetFloatParameter(Animator::ParameterId("speed")), 0.8f);
  EXPECT_FALSE(a->GetBoolParameter(Animator::ParameterId("carry_hose")));
  EXPECT_TRUE(a->IsTriggerSet(Animator::ParameterId("shock")));
  a->ClearTrigger(Animator::ParameterId("shock"));
  EXPECT_FALSE(a->IsTriggerSet(Animator::ParameterId("shock")));
}

// The id of "sped" belongs to no parameter here, while "speed" exists but is a Float. Each call
// must leave speed at 0 and log one warning, and the valid read between must add none, hence
// exactly 2.
TEST_F(AnimParameters, UnknownOrMistypedIdsWarnAndChangeNothing) {
  auto* c = Controller({Param("speed", AnimParameterType::Float)}, {Layer({State("Idle", nullptr)})});
  auto* a = Body(c)->GetComponent<Animator>();
  a->SetFloatParameter(Animator::ParameterId("sped"), 3.f);
  a->FireTrigger(Animator::ParameterId("speed"));  // a float, not a trigger
  EXPECT_FLOAT_EQ(a->GetFloatParameter(Animator::ParameterId("speed")), 0.f);
  EXPECT_EQ(tw.log().Count(LogLevel::Warning), 2);
}

}  // namespace
}  // namespace animtest
