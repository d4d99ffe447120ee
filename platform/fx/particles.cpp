/*
 * Simulates a particle system on the CPU: each frame it ages and moves the live particles, drops
 * the expired ones, then emits new ones. Update hands the frame time to Simulate, which works
 * through bursts and the steady rate and creates particles through Emit and SpawnOne. Play resets
 * the cycle clock, the fractional carry and the burst index that Simulate advances. WorldPosition
 * and ColorOf derive what is drawn from a particle's stored state.
 */
#include "platform/fx/particles.h"

#include <algorithm>
#include <cmath>

#include "platform/core/time.h"
#include "platform/render/sprite.h"
#include "platform/runtime/scene_object.h"

namespace platform {

void ParticleEffect::Awake() {
  if (_playOnAwake) Play();
}

void ParticleEffect::Play() {
  // Playing an effect that already runs changes nothing; after Stop, Play starts again from the
  // beginning of the cycle and keeps the particles still alive.
  if (playing_) return;
  playing_ = true;
  time_ = 0;
  emitCarry_ = 0;
  nextBurst_ = 0;
}

void ParticleEffect::Stop() { playing_ = false; }

void ParticleEffect::StopAndClear() {
  playing_ = false;
  particles_.clear();
}

void ParticleEffect::Emit(int count) {
  for (int i = 0; i < count; ++i) SpawnOne();
}

float ParticleEffect::Rand(float lo, float hi) {
  return lo + (hi - lo) * std::uniform_real_distribution<float>(0.f, 1.f)(rng_);
}

void ParticleEffect::SpawnOne() {
  // At the cap new particles are dropped, not queued: with 990 of 1000 alive, Emit(50) adds 10.
  if (static_cast<int>(particles_.size()) >= _maxParticles) return;
  Particle p;
  // A direction inside the cone around +Z, uniform over the cap.
  const float cosMax = std::cos(glm::radians(std::clamp(_coneAngle, 0.f, 180.f)));
  // Equal steps in z cover equal areas of a sphere, so a uniform z avoids crowding at the axis. An
  // angle of 0 gives z = 1 and r = 0, straight ahead.
  const float z = Rand(cosMax, 1.f);
  const float a = Rand(0.f, 6.2831853f);
  const float r = std::sqrt(std::max(0.f, 1 - z * z));
  Vec3 dir{r * std::cos(a), r * std::sin(a), z};
  Vec3 offset{0};
  if (_radius > 0) {
    Vec3 q{Rand(-1.f, 1.f), Rand(-1.f, 1.f), Rand(-1.f, 1.f)};
    // Points in the cube's corners are pulled onto the unit sphere, so no start lies beyond
    // _radius.
    if (glm::length(q) > 1) q = glm::normalize(q);
    offset = q * _radius;
  }
  if (_space == SimulationSpace::World) {
    const Transform* t = transform();
    p.position = t->TransformPoint(offset);
    p.velocity = t->TransformDirection(dir) * _startSpeed;
  } else {
    p.position = offset;
    p.velocity = dir * _startSpeed;
  }
  // ColorOf divides by the lifetime, so it must stay above zero.
  p.lifetime = std::max(1e-3f, _startLifetime);
  p.size = _startSize;
  particles_.push_back(p);
}

void ParticleEffect::Update() { Simulate(Time::deltaTime()); }

void ParticleEffect::Simulate(float dt) {
  if (dt < 0) dt = 0;
  // Age and move what is alive.
  Vec3 g{0, -_gravity, 0};
  // Local particles turn with the object; converting gravity keeps it pointing down in the world.
  if (_space == SimulationSpace::Local) g = transform()->InverseTransformDirection(g);
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity += g * dt;
    p.position += p.velocity * dt;
  }
  // Expired particles go before emission, which frees room under the cap, and before the playing
  // check, so a stopped effect still empties.
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());
  if (!playing_) return;
  float remaining = dt;
  const float cycle = std::max(1e-3f, _duration);
  // A long frame is split at cycle ends: at time 0.8 of a 1 second cycle, dt 0.5 runs 0.2, wraps,
  // then runs 0.3.
  while (playing_ && remaining > 0) {
    const float step = std::min(remaining, cycle - time_);
    const float end = time_ + step;
    // Bursts whose time falls in [time_, end).
    while (nextBurst_ < _bursts.size() && _bursts[nextBurst_]._time < end + 1e-6f) {
      if (_bursts[nextBurst_]._time >= time_ - 1e-6f) Emit(_bursts[nextBurst_]._count);
      // The index moves on even when a burst is skipped. The scan halts at the first burst not yet
      // due, so _bursts must be in ascending time order.
      ++nextBurst_;
    }
    // Fractions carry over: at rate 20 and steps of 0.02 the carry goes 0.4, 0.8, 1.2, which emits
    // one and leaves 0.2.
    emitCarry_ += _rateOverTime * step;
    // The tolerance keeps sums of float frame times from losing a particle.
    const int n = static_cast<int>(emitCarry_ + 1e-4f);
    emitCarry_ -= static_cast<float>(n);
    Emit(n);
    time_ = end;
    remaining -= step;
    if (time_ >= cycle - 1e-6f) {
      if (_looping) {
        time_ = 0;
        nextBurst_ = 0;
      } else {
        playing_ = false;
      }
    }
  }
}

Vec3 ParticleEffect::WorldPosition(const Particle& p) const {
  return _space == SimulationSpace::World ? p.position : transform()->TransformPoint(p.position);
}

Color ParticleEffect::ColorOf(const Particle& p) const {
  return Color::Lerp(_startColor, _endColor, std::clamp(p.age / p.lifetime, 0.f, 1.f));
}

}  // namespace platform
