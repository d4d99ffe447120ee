// Every input kept in tests/fuzz_regressions/<target>/ goes through its fuzz target's reader
// once more, exactly as the fuzzer ran it: the inputs that once crashed, hung or tripped a
// sanitizer stay harmless (the sanitizer builds of the suite see what a debug build hides).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int HeistFuzzSave(const uint8_t* data, size_t size);
extern "C" int HeistFuzzScene(const uint8_t* data, size_t size);
extern "C" int HeistFuzzPrefab(const uint8_t* data, size_t size);
extern "C" int HeistFuzzSettings(const uint8_t* data, size_t size);
extern "C" int HeistFuzzInputScript(const uint8_t* data, size_t size);
extern "C" int HeistFuzzRecording(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

namespace {

struct Target {
  const char* name;
  int (*run)(const uint8_t*, size_t);
};
void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }

class FuzzRegressions : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzRegressions, KeptInputsReadWithoutHarm) {
  const fs::path dir = fs::path(HEIST_SOURCE_DIR) / "tests" / "fuzz_regressions" / GetParam().name;
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    SCOPED_TRACE(e.path().filename().string());
    std::ifstream in(e.path(), std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(GetParam().run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    ++files;
  }
  EXPECT_GT(files, 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressions,
                         ::testing::Values(Target{"fuzz_save", HeistFuzzSave}, Target{"fuzz_scene", HeistFuzzScene},
                                           Target{"fuzz_prefab", HeistFuzzPrefab},
                                           Target{"fuzz_settings", HeistFuzzSettings},
                                           Target{"fuzz_input_script", HeistFuzzInputScript},
                                           Target{"fuzz_recording", HeistFuzzRecording}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
