/*
 * Keeps records as keys in JSON files and locks a data folder for one process. A read checks the
 * file, parses it and hands out the "value" object of one key; a save reads the whole old
 * document, replaces one key and swaps in a new file. g_writable, shared by the whole process,
 * turns off WriteValue and the moving aside in Recovered, but not reading. DataFolderLock does not
 * touch it, so a caller refused the lock has to call SetWritable(false) itself.
 */
#include "platform/save/save_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/core/json_text.h"
#include "platform/core/log.h"

namespace platform {

namespace fs = std::filesystem;

SaveError::SaveError(const fs::path& file, const std::string& what)
    : Exception(file.string() + ": " + what), file_(file) {}

namespace {

std::atomic<bool> g_writable{true};

std::string Errno() { return std::strerror(errno); }

// The file's bytes, or nullopt when there is none. Only a regular file is read: a link is not
// followed and a FIFO or device is not opened for reading (it could block the start forever).
std::optional<std::string> ReadRegularFile(const fs::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) {
    // ENOTDIR means a part of the path is a plain file, so nothing can exist under it; that counts
    // as missing, as ENOENT does.
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    throw SaveError(file, "cannot be looked at: " + Errno());
  }
  if (S_ISLNK(st.st_mode)) throw SaveError(file, "is a symbolic link, not a regular file");
  if (!S_ISREG(st.st_mode)) throw SaveError(file, "is not a regular file");
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw SaveError(file, "cannot be opened for reading: " + Errno());
  std::string text;
  // Checked again on what was opened: the name may have been swapped in between.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw SaveError(file, "is not a regular file");
  }
  char buf[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::string why = Errno();
      ::close(fd);
      throw SaveError(file, "cannot be read: " + why);
    }
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

// nullopt when the file does not exist; throws SaveError when it exists but is no JSON object.
std::optional<Json> ReadFileObject(const fs::path& file) {
  auto text = ReadRegularFile(file);
  if (!text) return std::nullopt;
  Json j;
  try {
    j = ParseJsonText(*text, file.string());
  } catch (const JsonTextError& e) {
    const std::string where =
        e.line() > 0 ? " at line " + std::to_string(e.line()) + ", column " + std::to_string(e.column()) : "";
    throw SaveError(file, "bad JSON" + where + ": " + e.reason());
  }
  if (!j.is_object()) throw SaveError(file, std::string("expected a JSON object, found ") + JsonTypeName(j));
  return j;
}

// write may take only part of the text: of 10000 bytes, a write of 4096 leaves 5904 for the next
// turn. On failure the descriptor stays open; the caller closes it and removes the file.
void WriteAll(int fd, const std::string& text, const fs::path& tmp) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw SaveError(tmp, "write failed: " + Errno());
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

// A temporary name no other save uses: other processes differ by id, saves of this one by count.
fs::path TemporaryName(const fs::path& file) {
  static std::atomic<uint64_t> counter{0};
  // Gives names such as "save.json.tmp.812.0", then ".1" for the next save. Extending the target's
  // full path keeps both in one folder, as the rename in WriteValue needs.
  return file.string() + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

}  // namespace

std::optional<Json> SaveStore::ReadValue(const std::string& key, const fs::path& file) {
  auto j = ReadFileObject(file);
  if (!j) return std::nullopt;
  auto it = j->find(key);
  if (it == j->end()) return std::nullopt;
  // A key that is present but holds something else, null included, is an error and not a missing
  // key; otherwise Load would quietly return the fallback.
  if (!it->is_object()) throw SaveError(file, "/" + key + ": expected an object with \"__type\" and \"value\"");
  auto v = it->find("value");
  if (v == it->end() || !v->is_object()) throw SaveError(file, "/" + key + "/value: expected an object of fields");
  return std::move(*v);
}

void SaveStore::WriteValue(const std::string& key, const std::string& typeName, const Json& value,
                           const fs::path& file) {
  // A skipped save is not an error; a caller that needs to know asks writable().
  if (!g_writable) return;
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

  // The result is not looked at: if the folder is still missing, the open below fails and reports
  // it.
  std::error_code ec;
  if (!file.parent_path().empty()) fs::create_directories(file.parent_path(), ec);
  const fs::path tmp = TemporaryName(file);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) throw SaveError(tmp, "cannot be created: " + Errno());
  try {
    WriteAll(fd, text, tmp);
    // The flush comes before the rename: otherwise a power loss could leave the final name on a
    // file whose bytes never reached the disk.
    if (::fsync(fd) != 0) throw SaveError(tmp, "flush failed: " + Errno());
  } catch (...) {
    ::close(fd);
    fs::remove(tmp, ec);
    throw;
  }
  if (::close(fd) != 0) {
    fs::remove(tmp, ec);
    throw SaveError(tmp, "close failed: " + Errno());
  }
  if (::rename(tmp.c_str(), file.c_str()) != 0) {
    // Taken before the removal, which may change errno.
    const std::string why = Errno();
    fs::remove(tmp, ec);
    throw SaveError(file, "cannot be replaced: " + why);
  }
}

fs::path SaveStore::KeepDamaged(const fs::path& file) {
  fs::path target = file.string() + ".damaged";
  std::error_code ec;
  // With ".damaged" and ".damaged.1" present the next name is ".damaged.2". symlink_status does
  // not follow links, so a dangling link also counts as taken.
  for (int i = 1; fs::symlink_status(target, ec).type() != fs::file_type::not_found && i < 1000; ++i)
    target = file.string() + ".damaged." + std::to_string(i);
  fs::rename(file, target, ec);
  if (ec && fs::is_regular_file(fs::symlink_status(file, ec))) {
    // Could not move it: copy instead, so the next save still finds a backup beside it.
    std::error_code ec2;
    fs::copy_file(file, target, fs::copy_options::overwrite_existing, ec2);
  }
  return target;
}

// LoadOrRecover calls this from its catch block, then returns the fallback. Once the file is moved
// aside, the next load finds none and gets the fallback without a new warning.
void SaveStore::Recovered(const fs::path& file, const std::string& why) {
  if (!g_writable) {
    Log::Warning("Saved file " + file.string() + " could not be loaded (" + why + "); the starting values are kept.");
    return;
  }
  const fs::path kept = KeepDamaged(file);
  Log::Warning("Saved file " + file.string() + " could not be loaded (" + why +
               "); the starting values are kept and the damaged file is kept as " + kept.string() + ".");
}

void SaveStore::SetWritable(bool writable) { g_writable = writable; }
bool SaveStore::writable() { return g_writable; }

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

// A lock already held is given up first, so after InUse or Failed this object holds nothing. The
// folder must exist, as only the lock file is created. That file is not deleted on release: the
// flock on it counts, not its presence.
DataFolderLock::Result DataFolderLock::Acquire(const fs::path& folder) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  const fs::path file = folder / "heist.lock";
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    error_ = file.string() + ": " + Errno();
    return Result::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error_ = file.string() + ": not a regular file";
    return Result::Failed;
  }
  // LOCK_NB answers at once instead of waiting. The lock belongs to the opened file, so it lasts
  // until fd_ is closed, and the system drops it even when the process crashes.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // EWOULDBLOCK means someone else holds the lock; other errors are reported as Failed.
    const bool busy = errno == EWOULDBLOCK;
    error_ = file.string() + ": " + Errno();
    ::close(fd);
    return busy ? Result::InUse : Result::Failed;
  }
  fd_ = fd;
  return Result::Held;
}

}  // namespace platform
