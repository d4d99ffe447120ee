#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/assets/asset_database.h"
#include "platform/runtime/runtime.h"

namespace testkit {

// A fresh world with captured log lines, stepped at a fixed frame time.
class TestWorld {
 public:
  explicit TestWorld(float frameTime = 1.f / 60.f);
  ~TestWorld();

  platform::World& world() { return *world_; }
  platform::World* operator->() { return world_.get(); }
  platform::CaptureSink& log() { return capture_->sink(); }

  void Step(int frames = 1);
  // Steps until `done` holds or `maxFrames` pass; true when it held.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 6000);
  void StepSeconds(float seconds);
  platform::SceneObject* Create(const std::string& name, platform::Transform* parent = nullptr) {
    return world_->CreateObject(name, parent);
  }

  float frameTime;

 private:
  std::unique_ptr<platform::ScopedLogCapture> capture_;
  std::unique_ptr<platform::World> world_;
};

// A temporary folder removed at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  void Write(const std::string& relative, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

// An asset folder of its own, the asset database's root while it lives; the cache is
// cleared on the way in and out, and the root goes back to the project's assets.
class TempAssets {
 public:
  TempAssets();
  ~TempAssets();
  TempAssets(const TempAssets&) = delete;
  TempAssets& operator=(const TempAssets&) = delete;
  // The one-line error of loading the asset at `path`, or "" when it loads.
  std::string LoadError(const std::string& path) const;
  TempDir dir;
};

// The project's asset folder.
std::filesystem::path AssetDir();
// The built game executable.
std::filesystem::path HeistExecutable();

struct RunResult {
  int exitCode;
  std::string out;
  std::string err;
};
// Runs a program with arguments, capturing its output (no shell involved).
// `unsetEnv` names variables removed from the child's environment (DISPLAY, for one).
RunResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& unsetEnv = {});

}  // namespace testkit
