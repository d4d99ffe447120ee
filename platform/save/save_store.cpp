#include "platform/save/save_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/core/log.h"

namespace platform {

namespace fs = std::filesystem;

SaveError::SaveError(const fs::path& file, const std::string& what)
    : Exception(file.string() + ": " + what), file_(file) {}

namespace {

// nullopt when the file does not exist; throws SaveError when it exists but is no JSON object.
std::optional<Json> ReadFileObject(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) throw SaveError(file, "cannot be opened for reading");
  std::stringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw SaveError(file, "cannot be read");
  Json j;
  try {
    j = Json::parse(ss.str());
  } catch (const Json::parse_error& e) {
    throw SaveError(file, std::string("is not valid JSON (") + e.what() + ")");
  }
  if (!j.is_object()) throw SaveError(file, std::string("expected a JSON object, found ") + j.type_name());
  return j;
}

void WriteAll(int fd, const std::string& text, const fs::path& tmp) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw SaveError(tmp, std::string("write failed: ") + std::strerror(errno));
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace

std::optional<Json> SaveStore::ReadValue(const std::string& key, const fs::path& file) {
  auto j = ReadFileObject(file);
  if (!j) return std::nullopt;
  auto it = j->find(key);
  if (it == j->end()) return std::nullopt;
  if (!it->is_object()) throw SaveError(file, "/" + key + ": expected an object with \"__type\" and \"value\"");
  auto v = it->find("value");
  if (v == it->end() || !v->is_object()) throw SaveError(file, "/" + key + "/value: expected an object of fields");
  return *v;
}

void SaveStore::WriteValue(const std::string& key, const std::string& typeName, const Json& value,
                           const fs::path& file) {
  Json doc = Json::object();
  try {
    if (auto old = ReadFileObject(file)) doc = std::move(*old);
  } catch (const SaveError& e) {
    // Never write over something we could not read: keep it for inspection.
    const fs::path kept = KeepDamaged(file);
    Log::Warning("Saved file " + file.string() + " was damaged (" + e.what() + "); kept as " + kept.string() +
                 " and written anew.");
  }
  // Members are written sorted by name, so "__type" comes before "value".
  doc[key] = Json{{"__type", typeName}, {"value", value}};
  const std::string text = doc.dump(2) + "\n";

  std::error_code ec;
  if (!file.parent_path().empty()) fs::create_directories(file.parent_path(), ec);
  const fs::path tmp = file.string() + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw SaveError(tmp, std::string("cannot be created: ") + std::strerror(errno));
  try {
    WriteAll(fd, text, tmp);
    if (::fsync(fd) != 0) throw SaveError(tmp, std::string("flush failed: ") + std::strerror(errno));
  } catch (...) {
    ::close(fd);
    fs::remove(tmp, ec);
    throw;
  }
  if (::close(fd) != 0) {
    fs::remove(tmp, ec);
    throw SaveError(tmp, std::string("close failed: ") + std::strerror(errno));
  }
  if (::rename(tmp.c_str(), file.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    fs::remove(tmp, ec);
    throw SaveError(file, "cannot be replaced: " + why);
  }
}

fs::path SaveStore::KeepDamaged(const fs::path& file) {
  fs::path target = file.string() + ".damaged";
  std::error_code ec;
  for (int i = 1; fs::exists(target, ec) && i < 1000; ++i) target = file.string() + ".damaged." + std::to_string(i);
  fs::rename(file, target, ec);
  if (ec) {
    // Could not move it: copy instead, so the next save still finds a backup beside it.
    std::error_code ec2;
    fs::copy_file(file, target, fs::copy_options::overwrite_existing, ec2);
  }
  return target;
}

void SaveStore::Recovered(const fs::path& file, const std::string& why) {
  const fs::path kept = KeepDamaged(file);
  Log::Warning("Saved file " + file.string() + " could not be loaded (" + why +
               "); the starting values are kept and the damaged file is kept as " + kept.string() + ".");
}

}  // namespace platform
