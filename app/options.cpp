/*
 * Turns the command line into an Options value and decides whether the program goes on. CLI11
 * writes most flags straight into the caller's Options while it parses; the window text and the
 * check-levels subcommand are kept locally and copied over once the parse has succeeded. Rules
 * that span several flags are then tested by hand. An empty result means go on; when a code is
 * returned, the Options may be only partly filled.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <string>

namespace app {

namespace {

// "WxH" with nothing after it, each side 64..8192.
bool ParseWindow(const std::string& s, int& w, int& h) {
  // w and h are written as the text is scanned, so they may have changed even when the result is
  // false.
  char x = 0;
  int used = 0;
  // %n stores the characters read so far and does not count towards the 3 conversions: "540x960px"
  // gives used 7 against a size of 9 and is refused below.
  if (std::sscanf(s.c_str(), "%d%c%d%n", &w, &x, &h, &used) != 3) return false;
  // The digit test is there because %d would skip leading blanks and take a sign, as in
  // "+540x960".
  return static_cast<size_t>(used) == s.size() && (x == 'x' || x == 'X') && w >= 64 && h >= 64 && w <= 8192 &&
         h <= 8192 && std::isdigit(static_cast<unsigned char>(s[0]));
}

// One line: what is wrong, and where to look.
int UsageError(const std::string& why) {
  std::fprintf(stderr, "heist: %s. Usage: heist [OPTIONS]; heist --help lists them.\n", why.c_str());
  return kExitUsage;
}

}  // namespace

std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
  CLI::App cli{"heist: a robber, a water hose, cash machines and guards."};
  cli.footer(
      "Exit status: 0 when the run ends as asked, 1 on an error while running (a scene or input file that\n"
      "cannot be read, a screenshot that cannot be written), 2 on a usage error (a bad flag, or a window\n"
      "asked for where none can be opened).");
  cli.add_flag("--headless", o.headless, "Run without a window, on a virtual clock");
  cli.add_option("--frames", o.frames, "Stop after N frames (default: run until quit)")->check(CLI::NonNegativeNumber);
  cli.add_option("--fixed-dt", o.fixedDt, "Frame time of headless runs, in seconds")
      ->check([](const std::string& s) -> std::string {
        // A range check alone lets NaN through: it compares false with everything.
        double v = 0;
        try {
          size_t used = 0;
          v = std::stod(s, &used);
          // stod stops at the first character it cannot use: "0.5s" leaves used at 3 against a
          // size of 4.
          if (used != s.size()) return "expected a number of seconds from 0.00001 to 1";
        } catch (const std::exception&) {
          // stod throws when the text holds no number or one too large for a double.
          return "expected a number of seconds from 0.00001 to 1";
        }
        if (!std::isfinite(v) || v < 1e-5 || v > 1.0) return "expected a number of seconds from 0.00001 to 1";
        return "";
      });
  cli.add_option("--seed", o.seed, "Seed of the random generator, for repeatable runs");
  cli.add_option("--data-dir", o.dataDir, "Folder for saved data (default: the per-user folder)");
  cli.add_option("--scene", o.scene, "Scene to start in (default: the boot scene)");
  std::string window = "540x960";
  cli.add_option("--window", window, "Window size WxH")->check([](const std::string& s) -> std::string {
    int w = 0, h = 0;
    return ParseWindow(s, w, h) ? "" : "expected WxH from 64x64 to 8192x8192, for example 540x960";
  });
  cli.add_option("--assets", o.assetDir, "Asset folder (default: the one the game was built with)");
  cli.add_option("--screenshot", o.screenshot, "Write the last frame to this PNG file");
  auto* script = cli.add_option("--input-script", o.inputScript, "Feed input from a per-frame script (JSON)");
  auto* replay = cli.add_option("--replay", o.replay,
                                "Feed input from a recorded session; headless, the run ends with the recording");
  cli.add_option("--record", o.record, "Record this session's input to a file, written at exit (also on Ctrl-C)");
  // CLI11 applies an exclusion both ways, so the order of the two flags does not matter.
  script->excludes(replay);
  auto* autoplay = cli.add_flag("--autoplay", o.autoplay,
                                "The autoplayer plays the levels in order through the joystick; exit 0 only if "
                                "every level was won");
  cli.add_option("--levels", o.levels, "Autoplay: how many levels to play (default: every level)")
      ->check(CLI::PositiveNumber);
  cli.add_option("--level", o.level, "Autoplay: the level (1-based) to play first")->check(CLI::PositiveNumber);
  autoplay->excludes(script)->excludes(replay);
  auto* check = cli.add_subcommand("check-levels", "Check every level of the catalogue and exit (0: all sound)");
  // Lets the main options follow the subcommand, as in "heist check-levels --assets dir".
  check->fallthrough();
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // CallForHelp derives from ParseError, so it has to be caught first, or --help would end as a
    // usage error.
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    // Every kind of flag error is a usage error, whatever CLI11 numbers it.
    std::string why = e.what();
    while (!why.empty() && (why.back() == '\n' || why.back() == '.')) why.pop_back();
    for (char& c : why)
      if (c == '\n') c = ' ';
    return UsageError(why);
  }
  o.checkLevels = check->parsed();
  // Both default to -1 and their checks accept positive numbers only, so above 0 means the flag
  // was given.
  if ((o.levels > 0 || o.level > 0) && !o.autoplay) return UsageError("--levels and --level need --autoplay");
  if (o.frames == 0 && !o.screenshot.empty()) return UsageError("--screenshot needs at least one frame (--frames 1 or more)");
  if (o.headless && !o.screenshot.empty()) return UsageError("--screenshot draws a frame, which a --headless run never does");
  // The result can be ignored: the text is either the default or one the option's check has
  // already accepted.
  ParseWindow(window, o.width, o.height);
  return std::nullopt;
}

}  // namespace app
