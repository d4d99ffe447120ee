/*
 * Checks when a particle effect emits, how its particles move and fade, and when they end. Most
 * tests set the fields of one effect, start it with Play or Emit, and advance it by calling
 * Simulate with chosen steps, so time is exact and no frames are needed. One test instead lets the
 * world's frames drive the effect. Results are read from the particle count, the position in the
 * world and the colour.
 */
#include <gtest/gtest.h>

#include "platform/fx/particles.h"
#include "platform/fx/register.h"
#include "tests/testkit/test_world.h"

using namespace platform;

namespace {

class ParticlesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFxTypes();
    fx = tw.Create("Fx")->AddComponent<ParticleEffect>();
    fx->_playOnAwake = false;
    // With no steady emission and a life of 10 s, the particles in a test are those it asks for,
    // and they outlive the short simulations unless it sets a shorter life.
    fx->_rateOverTime = 0;
    fx->_startLifetime = 10;
  }
  testkit::TestWorld tw{0.02f};
  ParticleEffect* fx = nullptr;
};

struct RateCase {
  const char* name;
  float rate;
  float seconds;
  size_t expected;
};
// GoogleTest finds this by the argument's type and prints the case name in place of the raw bytes.
void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class EmissionRate : public ParticlesTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(EmissionRate, EmitsRateTimesElapsedTime) {
  fx->_rateOverTime = GetParam().rate;
  fx->_duration = 100;
  fx->Play();
  // Adding 0.02 as a float drifts, so the small margin keeps rounding from adding a step: 1 s
  // takes 50 steps and 0.5 s takes 25.
  for (float t = 0; t < GetParam().seconds - 1e-4f; t += 0.02f) fx->Simulate(0.02f);
  EXPECT_EQ(fx->particleCount(), GetParam().expected);
}

// At 3 per second one step of 0.02 s earns 0.06 of a particle. Dropping the fraction at each step
// would never emit, while carrying it over gives 3 after 50 steps.
INSTANTIATE_TEST_SUITE_P(Cases, EmissionRate,
                         ::testing::Values(RateCase{"None", 0, 1, 0}, RateCase{"TenPerSecond", 10, 1, 10},
                                           RateCase{"FractionsCarryOver", 3, 1, 3},
                                           RateCase{"Fast", 200, 0.5f, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParticlesTest, ANonLoopingEffectStopsPlayingAfterItsDuration) {
  fx->_looping = false;
  fx->_duration = 0.5f;
  fx->_rateOverTime = 10;
  fx->Play();
  EXPECT_TRUE(fx->isPlaying());
  fx->Simulate(0.3f);
  EXPECT_TRUE(fx->isPlaying());
  // This step runs from 0.3 to 0.6 s and crosses the end at 0.5. Counting all of it would give 6
  // particles.
  fx->Simulate(0.3f);
  EXPECT_FALSE(fx->isPlaying());
  EXPECT_EQ(fx->particleCount(), 5u);  // only the 0.5 s of emission
}

TEST_F(ParticlesTest, BurstsFireOncePerCycleAtTheirTime) {
  fx->_duration = 1;
  fx->_bursts = {ParticleBurst{0.25f, 7}};
  // The steps end at 0.2, 0.3, 0.8 and 1.3 s. The burst at 0.25 falls into the second step, and
  // the last step reaches 0.3 s of the next cycle. The first 7 are still alive then, which makes
  // 14.
  fx->Play();
  fx->Simulate(0.2f);
  EXPECT_EQ(fx->particleCount(), 0u);
  fx->Simulate(0.1f);
  EXPECT_EQ(fx->particleCount(), 7u);
  fx->Simulate(0.5f);
  EXPECT_EQ(fx->particleCount(), 7u);
  fx->Simulate(0.5f);  // next cycle passes 0.25 again
  EXPECT_EQ(fx->particleCount(), 14u);
}

TEST_F(ParticlesTest, StopEndsEmissionButLiveParticlesFinish) {
  fx->_rateOverTime = 50;
  fx->_startLifetime = 0.5f;
  fx->Play();
  fx->Simulate(0.2f);
  const size_t n = fx->particleCount();
  ASSERT_GT(n, 0u);
  fx->Stop();
  EXPECT_FALSE(fx->isPlaying());
  // The oldest particle is now at most 0.3 s old, under its life of 0.5. The next step takes even
  // the youngest past 0.5, so the count drops to zero with nothing new emitted.
  fx->Simulate(0.1f);
  EXPECT_EQ(fx->particleCount(), n);
  fx->Simulate(0.5f);
  EXPECT_EQ(fx->particleCount(), 0u);
  fx->Play();
  fx->Simulate(0.1f);
  // Unlike Stop, this removes the live particles at once, without another step.
  fx->StopAndClear();
  EXPECT_EQ(fx->particleCount(), 0u);
}

TEST_F(ParticlesTest, StartSpeedAlongForwardAndGravityPullsDown) {
  // A cone angle of 0 takes the random spread out of the direction, so x and z can be checked
  // exactly: z moves 4 * 0.5 = 2 from its start at 3.
  fx->_coneAngle = 0;
  fx->_startSpeed = 4;
  fx->_gravity = 10;
  fx->transform()->setPosition({1, 2, 3});
  fx->Emit(1);
  fx->Simulate(0.5f);
  const Vec3 p = fx->WorldPosition(fx->particles()[0]);
  EXPECT_NEAR(p.x, 1, 1e-4f);
  EXPECT_NEAR(p.z, 3 + 4 * 0.5f, 1e-4f);
  EXPECT_LT(p.y, 2 - 1.f);  // fell at least g t^2 / 2 (discrete steps fall a bit more)
}

TEST_F(ParticlesTest, LocalSpaceParticlesMoveWithTheEmitterWorldSpaceOnesDoNot) {
  fx->_coneAngle = 0;
  fx->_startSpeed = 0;
  fx->_space = SimulationSpace::World;
  fx->Emit(1);
  fx->_space = SimulationSpace::Local;
  auto* local = tw.Create("Local")->AddComponent<ParticleEffect>();
  local->_playOnAwake = false;
  local->_space = SimulationSpace::Local;
  local->_startSpeed = 0;
  local->_startLifetime = 10;
  local->Emit(1);
  // The effect is back in world space before it is moved and read, so its particle stays at x = 0
  // while the one in local space goes along to 5.
  fx->_space = SimulationSpace::World;
  fx->transform()->setPosition({5, 0, 0});
  local->transform()->setPosition({5, 0, 0});
  EXPECT_NEAR(fx->WorldPosition(fx->particles()[0]).x, 0, 1e-5f);
  EXPECT_NEAR(local->WorldPosition(local->particles()[0]).x, 5, 1e-5f);
}

TEST_F(ParticlesTest, PlayOnAwakeStartsWithTheObjectAndFramesAdvanceIt) {
  auto* o = tw.Create("Auto");
  auto* e = o->AddComponent<ParticleEffect>();
  EXPECT_TRUE(e->isPlaying());
  e->_rateOverTime = 50;
  // Ten frames of 0.02 s at 50 per second give the 10 particles.
  tw.Step(10);  // 0.2 s
  EXPECT_EQ(e->particleCount(), 10u);
  // Older particles have faded further toward the end colour.
  e->_startColor = Color(1, 1, 1, 1);
  e->_endColor = Color(1, 1, 1, 0);
  // The front of the list holds the older particles. With alpha going from 1 to 0 over a life, the
  // front one must be the more transparent.
  EXPECT_LT(e->ColorOf(e->particles().front()).a, e->ColorOf(e->particles().back()).a);
}

TEST_F(ParticlesTest, TheParticleCapHolds) {
  fx->_maxParticles = 5;
  fx->Emit(20);
  // Of 20 asked for, 5 are made. The surplus is dropped without an error.
  EXPECT_EQ(fx->particleCount(), 5u);
}

}  // namespace
