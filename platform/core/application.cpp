/*
 * Keeps the program-wide facts in one static object, built on first use with defaults that hold
 * until a setter replaces them. The path and name getters return references into it, so a later
 * set changes what a held reference shows.
 */
#include "platform/core/application.h"

namespace platform {

namespace {
struct AppState {
  std::filesystem::path data = std::filesystem::temp_directory_path() / "heist-data";
  std::string platform = "Linux";
  // Sound and vibration stay off until setHeadless(false) is called.
  bool headless = true;
  bool focused = true;
};
AppState& S() {
  static AppState s;
  return s;
}
}  // namespace

const std::filesystem::path& Application::persistentDataPath() { return S().data; }
void Application::setPersistentDataPath(std::filesystem::path p) { S().data = std::move(p); }
const std::string& Application::platformName() { return S().platform; }
void Application::setPlatformName(std::string name) { S().platform = std::move(name); }
bool Application::isHeadless() { return S().headless; }
void Application::setHeadless(bool v) { S().headless = v; }
bool Application::isFocused() { return S().focused; }
void Application::setFocused(bool v) { S().focused = v; }

}  // namespace platform
