#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/runtime/world.h"

namespace game::level {
class Level;
}

namespace app {

// Plays the game as a player's thumb would: every frame it looks at the level and gives the
// joystick one direction, routing on the navigation mesh to the cash machines, the loose bundles,
// the collection areas and the leave area. It starts a level and moves on to the next one through
// the same stick (the start and next-level stand-ins take a push), so a recording of its input
// replays without it.
class Autoplayer : public platform::WorldModule {
 public:
  struct LevelResult {
    int number = 0;  // 1-based, as shown to the player
    std::string name;
    int32_t money = 0, maxMoney = 0;
    int stars = 0;
    double gameTime = 0;
    int shocks = 0;
    bool won = false;
    std::string result;
  };

  // Plays `levels` levels from the current one; gives up a level after `timeout` seconds of play.
  explicit Autoplayer(int levels, double timeout = 240);
  // Before the recorder, so what it steers in a frame is what the frame records.
  int order() const override { return -1001; }
  void OnFrameStart() override;

  bool finished() const { return finished_; }
  const std::vector<LevelResult>& results() const { return results_; }
  bool allWon() const;
  // "level 1 "Level_1": money 8/8, stars 3, 21.4 s, shocks 0, won"
  static std::string Line(const LevelResult& r);
  std::string Summary() const;
  // The run is over: a level still in play gets its line, as not won.
  void EndRun();

 private:
  struct Impl;
  static LevelResult Measure(game::level::Level& level, double gameTime, int shocks, int levelsAhead);
  std::shared_ptr<Impl> impl_;
  int levels_;
  double timeout_;
  bool finished_ = false;
  std::vector<LevelResult> results_;
};

// A hash of what a run ends with: the robber, the guards and every bundle where they stand,
// the level's banked money, the wallet and the progress.
uint64_t StateHash(const platform::World& world);
std::string Hex(uint64_t v);
// This executable's identity: a hash of its own file.
std::string BuildId();
// The level catalogue's identity: a hash of the catalogue settings and every level template file.
std::string CatalogueId(const std::filesystem::path& assetRoot);

}  // namespace app
