/*
 * Builds the save folder path with trailing slashes trimmed and creates the folder; the error_code
 * overload reports a failure there without throwing a filesystem error.
 */
#include "game/data/object_saver.h"

#include <filesystem>

#include "platform/core/application.h"

namespace data {

std::string ObjectSaver::GetSavingPathDirectory() {
  std::string base = platform::Application::persistentDataPath().string();
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string dir = base + "/data/";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

}  // namespace data
