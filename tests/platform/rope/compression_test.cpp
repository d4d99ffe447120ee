// A slack hose lying on the ground whose ends are brought together bunches up: its current length
// reads below its rest length, so a rule that reels it in below 0.98 of it can fire.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "platform/rope/rope_types.h"
#include "tests/testkit/test_world.h"

namespace {

using namespace platform;

struct BunchCase {
  const char* name;
  float maxCompression;
  float together;  // how far the moving end comes towards the other, as a part of the length
  float bend;      // how far the middle was laid off the straight line
  bool shorter;    // whether it reads below 0.98 of its rest length then
};

class BunchedHose : public ::testing::TestWithParam<BunchCase> {};

TEST_P(BunchedHose, ReadsShorterThanItsRestLengthWhenItMayShorten) {
  const BunchCase c = GetParam();
  RegisterRopeTypes();
  Time::Reset();
  testkit::TestWorld tw(0.02f);
  SceneObject* o = tw.Create("Hose");
  auto* solver = o->AddComponent<RopeSolver>();
  auto* rope = o->AddComponent<Rope>();
  rope->maxCompression = c.maxCompression;
  constexpr float kLength = 5, kRadius = 0.1f;
  auto bp = std::make_shared<RopeBlueprint>(kRadius, 0.1f, 0);
  // Laid with a bend (slack already), as a hose lies behind a running robber.
  const Vec3 laid[] = {{0, kRadius, 0}, {kLength * 0.5f, kRadius, c.bend}, {kLength, kRadius, 0}};
  for (int k = 0; k < 3; ++k)
    bp->path().AddControlPoint(laid[k], Vec3(0), Vec3(0), Vec3(0, 1, 0), 0.2f, kRadius, 1, -65535,
                               Color::white(),
                               k == 0   ? "start"
                               : k == 1 ? "middle"
                                        : "end");
  bp->GenerateImmediate();
  rope->setRopeBlueprint(bp);
  SceneObject* ground = tw.Create("Ground");
  ground->transform()->setPosition(Vec3(0, -0.5f, 0));
  auto* groundCollider = ground->AddComponent<RopeCollider>();
  groundCollider->shape.kind = RopeShape::Kind::Box;
  groundCollider->shape.size = Vec3(40, 1, 40);
  SceneObject* a = tw.Create("Hydrant");
  a->transform()->setPosition(Vec3(0, kRadius, 0));
  SceneObject* b = tw.Create("Hand");
  b->transform()->setPosition(Vec3(kLength, kRadius, 0));
  RopePinBatch pins;
  const float inf = std::numeric_limits<float>::infinity();
  pins.AddConstraint(rope->elements().front().particle1, a->AddComponent<RopeCollider>(), Vec3(0),
                     Quat(1, 0, 0, 0), 0, 0, inf);
  pins.AddConstraint(rope->elements().back().particle2, b->AddComponent<RopeCollider>(), Vec3(0),
                     Quat(1, 0, 0, 0), 0, 0, inf);
  rope->pinConstraints().AddBatch(pins);
  rope->SetPinConstraintsDirty();
  tw.StepSeconds(0.5f);
  ASSERT_NEAR(rope->CalculateLength() / rope->restLength(), 1.f, 0.01f) << "lying at its length at first";
  // The hand walks back towards the hydrant along the hose at 1 m/s, one particle spacing (0.1 m)
  // every 0.1 s.
  std::vector<Vec3> path;
  for (int p : rope->ParticlesInOrder()) path.push_back(Vec3(solver->positions()[static_cast<size_t>(p)]));
  const int back = static_cast<int>(static_cast<float>(path.size() - 1) * c.together);
  for (int k = 1; k <= back; ++k)
    for (int s = 1; s <= 5; ++s) {
      const Vec3 from = path[path.size() - static_cast<size_t>(k)],
                 to = path[path.size() - 1 - static_cast<size_t>(k)];
      b->transform()->setPosition(glm::mix(from, to, static_cast<float>(s) / 5.f));
      tw.StepSeconds(0.02f);
    }
  tw.StepSeconds(0.5f);
  if (c.shorter)
    EXPECT_LT(rope->CalculateLength(), 0.98f * rope->restLength());
  else
    EXPECT_GT(rope->CalculateLength(), 0.99f * rope->restLength());
}

INSTANTIATE_TEST_SUITE_P(Hoses, BunchedHose,
                         ::testing::Values(
                             // Elements that may shorten by half, as the hose's: the part walked back
                             // over bunches into them.
                             BunchCase{"straight_a_tenth_back", 0.5f, 0.1f, 0, true},
                             BunchCase{"straight_half_back", 0.5f, 0.5f, 0, true},
                             BunchCase{"bent_a_tenth_back", 0.5f, 0.1f, 1, true},
                             // A rope that may not shorten folds sideways and keeps its length.
                             BunchCase{"bent_without_compression", 0.f, 0.1f, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
