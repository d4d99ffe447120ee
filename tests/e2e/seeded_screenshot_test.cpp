// Two seeded runs of a scene draw the same picture, byte for byte: nothing drawn may depend on
// where the heap put things or on the clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/testkit/test_world.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> ShippedScenes() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(testkit::AssetDir() / "scenes")) {
    const std::string file = e.path().filename().string();
    const std::string suffix = ".scene.json";
    if (file.size() <= suffix.size() || !file.ends_with(suffix)) continue;
    const std::string name = file.substr(0, file.size() - suffix.size());
    // The load error tests' scene, refused on purpose.
    if (name != "Broken") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SeededScreenshot : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (!fs::exists(testkit::HeistExecutable())) GTEST_SKIP() << "the game is not built";
  }
  // The picture of frame 30 of a run seeded with 1, each run with a fresh data folder.
  std::string Run(const std::string& name) {
    const fs::path out = dir.path() / (name + ".png");
    const auto r = testkit::RunProgram(testkit::HeistExecutable(),
                                       {"--scene", GetParam(), "--seed", "1", "--frames", "30", "--screenshot",
                                        out.string(), "--data-dir", (dir.path() / (name + "-data")).string()});
    if (r.exitCode == 2 && r.err.find("cannot") != std::string::npos) {
      skipped = r.err;
      return {};
    }
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return Bytes(out);
  }
  testkit::TempDir dir;
  std::string skipped;
};

TEST_P(SeededScreenshot, TwoRunsGiveTheSamePicture) {
  const std::string first = Run("first");
  if (!skipped.empty()) GTEST_SKIP() << "no GL here: " << skipped;
  const std::string second = Run("second");
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(first == second) << GetParam() << ": the two pictures differ";
}

INSTANTIATE_TEST_SUITE_P(Scenes, SeededScreenshot, ::testing::ValuesIn(ShippedScenes()),
                         [](const auto& info) { return info.param; });

}  // namespace
