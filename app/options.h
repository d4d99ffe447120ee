#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace app {

// The process exit status: the run ended as asked; an error while running; a usage error.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRuntime = 1;
inline constexpr int kExitUsage = 2;

struct Options {
  bool headless = false;
  int64_t frames = -1;  // -1: until quit
  double fixedDt = 1.0 / 60.0;
  std::optional<uint64_t> seed;
  std::string dataDir;
  std::string scene = "Boot";
  int width = 540;
  int height = 960;
  std::string assetDir;
  std::string screenshot;
  std::string inputScript;  // per-frame pointer, joystick and key script
  std::string replay;       // a recorded session to play back
  std::string record;       // where to write this session's input
  bool checkLevels = false; // `heist check-levels`: check the catalogue and exit
  bool autoplay = false;    // the autoplayer steers the joystick
  int levels = -1;          // autoplay: how many levels to play (-1: every level of the catalogue)
  int level = -1;           // autoplay: the 1-based level to start at (-1: the first)
};

// Parses the command line. Returns an exit code when the program should stop now
// (help shown: kExitOk; bad flags: one line on stderr, kExitUsage).
std::optional<int> ParseOptions(int argc, char** argv, Options& out);

}  // namespace app
