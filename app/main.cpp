#include <cstdio>
#include <exception>

#include "app/level_checks.h"
#include "app/run.h"

int main(int argc, char** argv) {
  app::Options options;
  if (auto code = app::ParseOptions(argc, argv, options)) return *code;
  try {
    if (options.checkLevels) return app::RunCheckLevels(options.assetDir);
    return app::Run(options);
  } catch (const std::exception& e) {
    // Whatever escapes the run is a runtime error of one line, not an abort.
    std::fprintf(stderr, "heist: %s\n", e.what());
    return app::kExitRuntime;
  }
}
