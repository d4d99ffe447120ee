// Any bytes as an input script or a recording: reading either succeeds or throws AssetError,
// and what a recording reads plays back within its frames.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/exceptions.h"
#include "platform/input/playback.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
#if defined(HEIST_FUZZ_SCRIPT)
    const platform::InputScript s = platform::InputScript::Parse(text, "fuzz.json");
    int64_t last = 0;
    for (const auto& step : s.steps) {
      if (step.frame < last) std::abort();
      last = step.frame;
    }
#else
    const platform::InputRecording r = platform::InputRecording::Parse(text, "fuzz.json");
    if (r.frameCount() < 0) std::abort();
    for (const auto& [at, frame] : r.changes)
      if (at < 0 || at >= r.frameCount() || !(r.At(at) == frame)) std::abort();
    if (r.frameCount() > 0) (void)r.At(r.frameCount() - 1);
#endif
  } catch (const platform::AssetError&) {
  }
  return 0;
}
