#pragma once
#include <string>

// The game's scenes by name; every level change reloads the main scene.
class GameScenes {
 public:
  static inline const std::string s_MainScene = "Main";
  static void LoadMainScene();
  static void ReloadScene(bool async);

 private:
  static void LoadScene(const std::string& sceneName, bool async);
};
