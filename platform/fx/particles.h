#pragma once
#include <random>
#include <vector>

#include "platform/assets/registry.h"
#include "platform/core/math.h"
#include "platform/render/sprite.h"
#include "platform/runtime/component.h"

namespace platform {



enum class SimulationSpace { Local, World };

// A burst: `count` particles at `time` seconds into each cycle.
struct ParticleBurst {
  static void Reflect(TypeBuilder<ParticleBurst>& b) {
    b.field("_time", &ParticleBurst::_time).field("_count", &ParticleBurst::_count);
  }
  float _time = 0;
  int _count = 10;
};

// A particle effect: emits from its object along its +Z inside a cone, simulated on the
// scaled game clock, drawn as camera-facing quads. Play / Stop; isPlaying stays true while
// it emits. Stop ends emission; live particles finish their lives (StopAndClear drops them).
class ParticleEffect : public Component {
 public:
  static void Reflect(TypeBuilder<ParticleEffect>& b) {
    b.field("_duration", &ParticleEffect::_duration)
        .field("_looping", &ParticleEffect::_looping)
        .field("_playOnAwake", &ParticleEffect::_playOnAwake)
        .field("_startLifetime", &ParticleEffect::_startLifetime)
        .field("_startSpeed", &ParticleEffect::_startSpeed)
        .field("_startSize", &ParticleEffect::_startSize)
        .field("_startColor", &ParticleEffect::_startColor)
        .field("_endColor", &ParticleEffect::_endColor)
        .field("_rateOverTime", &ParticleEffect::_rateOverTime)
        .field("_bursts", &ParticleEffect::_bursts)
        .field("_gravity", &ParticleEffect::_gravity)
        .field("_coneAngle", &ParticleEffect::_coneAngle)
        .field("_radius", &ParticleEffect::_radius)
        .field("_space", &ParticleEffect::_space)
        .field("_maxParticles", &ParticleEffect::_maxParticles)
        .field("_sprite", &ParticleEffect::_sprite);
  }

  struct Particle {
    Vec3 position;  // in the effect's simulation space
    Vec3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 0.2f;
  };

  void Play();
  void Stop();
  void StopAndClear();
  void Clear() { particles_.clear(); }
  // Emits `count` particles now, playing or not.
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  // Seconds into the current cycle.
  float time() const { return time_; }

  float duration() const { return _duration; }
  void setDuration(float d) { _duration = d; }
  float startSpeed() const { return _startSpeed; }
  void setStartSpeed(float v) { _startSpeed = v; }
  float rateOverTime() const { return _rateOverTime; }
  void setRateOverTime(float v) { _rateOverTime = v; }

  const std::vector<Particle>& particles() const { return particles_; }
  size_t particleCount() const { return particles_.size(); }
  // A particle's position in the world.
  Vec3 WorldPosition(const Particle& p) const;
  Color ColorOf(const Particle& p) const;

  void Awake() override;
  void Update() override;
  // Advances the effect by dt seconds (Update calls it with the frame's scaled time).
  void Simulate(float dt);

  float _duration = 1;
  bool _looping = true;
  bool _playOnAwake = true;
  float _startLifetime = 1;
  float _startSpeed = 3;
  float _startSize = 0.2f;
  Color _startColor = Color::white();
  Color _endColor{1, 1, 1, 0};
  float _rateOverTime = 20;
  std::vector<ParticleBurst> _bursts;
  // World units per second squared, down.
  float _gravity = 0;
  // Half opening angle of the emission cone in degrees; 0 shoots straight along +Z.
  float _coneAngle = 20;
  // Particles start anywhere inside this sphere around the emitter.
  float _radius = 0;
  SimulationSpace _space = SimulationSpace::World;
  int _maxParticles = 1000;
  Ref<Sprite> _sprite;

 private:
  void SpawnOne();
  float Rand(float lo, float hi);
  // Its own generator: effects must not shift the game's random sequence.
  std::minstd_rand rng_{12345};
  std::vector<Particle> particles_;
  bool playing_ = false;
  float time_ = 0;
  float emitCarry_ = 0;
  size_t nextBurst_ = 0;
};

}  // namespace platform

PLATFORM_ENUM_NAMES(platform::SimulationSpace, {"Local", platform::SimulationSpace::Local},
                    {"World", platform::SimulationSpace::World})
