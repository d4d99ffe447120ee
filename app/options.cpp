#include "app/options.h"

#include <CLI/CLI.hpp>
#include <cstdio>

namespace app {

std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
  CLI::App cli{"heist: a robber, a water hose, cash machines and guards."};
  cli.add_flag("--headless", o.headless, "Run without a window, on a virtual clock");
  cli.add_option("--frames", o.frames, "Stop after N frames (default: run until quit)")->check(CLI::NonNegativeNumber);
  cli.add_option("--fixed-dt", o.fixedDt, "Frame time of headless runs, in seconds")
      ->check(CLI::Range(1e-5, 1.0));
  cli.add_option("--seed", o.seed, "Seed of the random generator, for repeatable runs");
  cli.add_option("--data-dir", o.dataDir, "Folder for saved data (default: the per-user folder)");
  cli.add_option("--scene", o.scene, "Scene to start in (default: the boot scene)");
  std::string window = "540x960";
  cli.add_option("--window", window, "Window size WxH")->check([](const std::string& s) -> std::string {
    int w = 0, h = 0;
    char x = 0;
    if (std::sscanf(s.c_str(), "%d%c%d", &w, &x, &h) != 3 || (x != 'x' && x != 'X') || w < 64 || h < 64 ||
        w > 8192 || h > 8192)
      return "expected WxH, for example 540x960";
    return "";
  });
  cli.add_option("--assets", o.assetDir, "Asset folder (default: the one the game was built with)");
  cli.add_option("--screenshot", o.screenshot, "Write the last frame to this PNG file");
  auto* script = cli.add_option("--input-script", o.inputScript, "Feed input from a per-frame script (JSON)");
  auto* replay = cli.add_option("--replay", o.replay, "Feed input from a recorded session");
  cli.add_option("--record", o.record, "Record this session's input to a file, written at exit");
  script->excludes(replay);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    // Unknown or bad flags: the reason, then the usage.
    std::fprintf(stderr, "%s\n\n%s", e.what(), cli.help().c_str());
    return e.get_exit_code() == 0 ? 2 : e.get_exit_code();
  }
  std::sscanf(window.c_str(), "%d%*c%d", &o.width, &o.height);
  return std::nullopt;
}

}  // namespace app
