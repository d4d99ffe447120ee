#pragma once
#include <cstdint>

namespace game::heist {

// Physics layers the game's assets use. Masks are bit sets of these.
namespace layers {
constexpr int Default = 0;     // ground, kerbs, props
constexpr int Player = 8;      // the robber's body and sensor
constexpr int Enemy = 9;       // guards
constexpr int Money = 10;      // bundles
constexpr int Obstacle = 11;   // walls and blocks that stop sight and bullets
constexpr int BlownEnemy = 12; // a guard the jet blew away: no longer sees or is seen
constexpr int Target = 13;     // cash machines

constexpr int32_t Mask(int layer) { return int32_t(1) << layer; }
}  // namespace layers

}  // namespace game::heist
