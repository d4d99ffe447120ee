// Any bytes as a scene, a prefab or a settings asset, read with every type of the game
// registered and the game's own assets beside it: reading succeeds or throws AssetError
// (or another exception of ours), and never crashes, leaks or trips a sanitizer.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/registration.h"
#include "platform/assets/asset_database.h"
#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/runtime/runtime.h"

namespace fs = std::filesystem;

namespace {

// An asset folder whose own folders are the game's (linked), with fuzz/ and scenes/ of its own.
const fs::path& Root() {
  static const fs::path root = [] {
    const fs::path assets = fs::path(HEIST_SOURCE_DIR) / "assets";
    const fs::path r = fs::temp_directory_path() / ("heist-fuzz-assets-" + std::to_string(::getpid()));
    fs::create_directories(r / "fuzz");
    fs::create_directories(r / "scenes");
    fs::create_directories(r / "data");
    for (const auto& e : fs::directory_iterator(assets)) {
      const auto name = e.path().filename();
      if (name != "scenes" && !fs::exists(fs::symlink_status(r / name))) fs::create_directory_symlink(e.path(), r / name);
    }
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(Root(), ec);
    });
    return r;
  }();
  return root;
}

void Write(const fs::path& file, const uint8_t* data, size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::ScopedLogCapture quiet;
  static const bool ready = [] {
    app::RegisterAllTypes();
    platform::Application::setHeadless(true);
    platform::Application::setPersistentDataPath(Root() / "data");
    return true;
  }();
  (void)ready;
  quiet.sink().lines.clear();
  auto& db = platform::AssetDatabase::get();
  db.setRoot(Root());
  db.Clear();
  // One of the two, so the asset path names this very file.
  std::error_code ec;
  fs::remove(Root() / "fuzz" / "Fuzz.asset.json", ec);
  fs::remove(Root() / "fuzz" / "Fuzz.prefab.json", ec);
  try {
#if defined(HEIST_FUZZ_SCENE)
    Write(Root() / "scenes" / "Fuzz.scene.json", data, size);
    platform::World world;
    platform::ObjectTree tree = db.BuildScene(world, "Fuzz");
    (void)tree;
#elif defined(HEIST_FUZZ_PREFAB)
    Write(Root() / "fuzz" / "Fuzz.prefab.json", data, size);
    db.LoadAsset("fuzz/Fuzz");
#else
    Write(Root() / "fuzz" / "Fuzz.asset.json", data, size);
    db.LoadAsset("fuzz/Fuzz");
#endif
  } catch (const platform::Exception&) {
  }
  db.Clear();
  return 0;
}
