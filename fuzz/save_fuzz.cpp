// Any bytes as a saved file: loading never fails other than with SaveError (or a recovery),
// and whatever loads saves and loads back the same.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/save/save_store.h"

namespace {

struct Record {
  static constexpr const char* kTypeName = "fuzz.Record";
  int32_t count = 1;
  bool flag = true;
  float ratio = 0.5f;
  std::string label = "a";
  std::vector<bool> marks;
  std::vector<int32_t> list;
  static void Reflect(platform::TypeBuilder<Record>& b) {
    b.field("count", &Record::count)
        .field("flag", &Record::flag)
        .field("ratio", &Record::ratio)
        .field("label", &Record::label)
        .field("marks", &Record::marks)
        .field("list", &Record::list);
  }
};

bool operator==(const Record& a, const Record& b) {
  return a.count == b.count && a.flag == b.flag && a.ratio == b.ratio && a.label == b.label && a.marks == b.marks &&
         a.list == b.list;
}

const std::filesystem::path& Folder() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("heist-fuzz-save-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Folder(), ec);
    });
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::ScopedLogCapture quiet;
  quiet.sink().lines.clear();
  const auto file = Folder() / "rec.json";
  std::error_code ec;
  for (const char* stale : {"rec.json.damaged", "rec.json.damaged.1"}) std::filesystem::remove(Folder() / stale, ec);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Record loaded;
  try {
    loaded = platform::SaveStore::Load("k", file, Record{});
  } catch (const platform::SaveError&) {
    // Damage: recovery keeps the fallback.
    if (!(platform::SaveStore::LoadOrRecover("k", file, Record{}) == Record{})) std::abort();
    return 0;
  }
  // What loaded goes back out and in unchanged (the value alone, without the file's other keys).
  const platform::Json again = platform::json_record::ToJson(loaded);
  Record back;
  platform::json_record::FromJson(back, platform::Json::parse(again.dump()));
  if (!(back == loaded)) std::abort();
  return 0;
}
