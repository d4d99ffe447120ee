#include "app/level_checks.h"
#include "app/run.h"

int main(int argc, char** argv) {
  app::Options options;
  if (auto code = app::ParseOptions(argc, argv, options)) return *code;
  if (options.checkLevels) return app::RunCheckLevels(options.assetDir);
  return app::Run(options);
}
