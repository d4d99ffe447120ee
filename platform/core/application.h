#pragma once
#include <filesystem>
#include <string>

namespace platform {

// Facts about the running program that game code may ask for.
class Application {
 public:
  // Folder for saved files; the app sets it from --data-dir or the per-user folder.
  static const std::filesystem::path& persistentDataPath();
  static void setPersistentDataPath(std::filesystem::path p);
  // "Linux", "Android", "IPhonePlayer", ...: the platform the game runs on.
  static const std::string& platformName();
  static void setPlatformName(std::string name);
  static bool isHeadless();
  static void setHeadless(bool v);
  // Whether the game's window has the input focus (always true without a window).
  static bool isFocused();
  static void setFocused(bool v);
};

}  // namespace platform
