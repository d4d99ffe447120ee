#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/save/json_record.h"

namespace platform {

// A saved file that cannot be read or does not hold what was expected.
class SaveError : public Exception {
 public:
  SaveError(const std::filesystem::path& file, const std::string& what);
  const char* kind() const noexcept override { return "SaveError"; }
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
};

// The record type name written beside a saved value ("__type"): T::kTypeName.
template <class T>
concept SavedRecord = JsonRecord<T> && requires { { T::kTypeName } -> std::convertible_to<const char*>; };

// Key-value store of JSON files. A file is one object whose members are keys; each holds
// {"__type": record type name, "value": {field: value, ...}}.
class SaveStore {
 public:
  // The "value" object under `key`, or nothing when the file or the key is missing.
  // Throws SaveError when the file cannot be read, is no regular file or is malformed.
  static std::optional<Json> ReadValue(const std::string& key, const std::filesystem::path& file);
  // Writes `value` under `key`, keeping the file's other keys. The file is replaced in one
  // step (a temporary file of this save's own in the same folder, flushed, renamed), so it is
  // never left half written and no other save sees it.
  // Throws SaveError when the file cannot be written.
  static void WriteValue(const std::string& key, const std::string& typeName, const Json& value,
                         const std::filesystem::path& file);
  // Moves a damaged file aside ("<file>.damaged", then ".damaged.1", ...); returns the new path.
  static std::filesystem::path KeepDamaged(const std::filesystem::path& file);
  // Off: saves are skipped and damaged files stay where they are (another process owns the
  // data folder). On by default.
  static void SetWritable(bool writable);
  static bool writable();

  // The record under `key`, or `fallback` when the file or the key does not exist; fields
  // missing from the saved value keep the fallback's values. Throws SaveError on a bad file.
  template <SavedRecord T>
  static T Load(const std::string& key, const std::filesystem::path& file, const T& fallback) {
    T out = fallback;
    auto v = ReadValue(key, file);
    if (!v) return out;
    try {
      json_record::FromJson(out, *v, "/" + key + "/value");
    } catch (const JsonRecordError& e) {
      throw SaveError(file, e.what());
    }
    return out;
  }

  // As Load, but a damaged file never stops the caller: a warning names the file, the
  // fallback is returned and the damaged file is kept beside the save for inspection.
  // `impossible` names what is wrong with values no play could have saved ("" when none);
  // such a record is damage too.
  template <SavedRecord T>
  static T LoadOrRecover(const std::string& key, const std::filesystem::path& file, const T& fallback,
                         const std::function<std::string(const T&)>& impossible = {}) {
    try {
      T out = Load(key, file, fallback);
      if (impossible)
        if (std::string why = impossible(out); !why.empty()) throw SaveError(file, "/" + key + "/value: " + why);
      return out;
    } catch (const SaveError& e) {
      Recovered(file, e.what());
      return fallback;
    }
  }

  template <SavedRecord T>
  static void Save(const std::string& key, const T& record, const std::filesystem::path& file) {
    WriteValue(key, T::kTypeName, json_record::ToJson(record), file);
  }

 private:
  static void Recovered(const std::filesystem::path& file, const std::string& why);
};

// An exclusive lock on a data folder ("heist.lock" inside it), held while the object lives,
// so two processes never save into one folder at once.
class DataFolderLock {
 public:
  enum class Result { Held, InUse, Failed };
  DataFolderLock() = default;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  ~DataFolderLock();
  Result Acquire(const std::filesystem::path& folder);
  // Why the last Acquire did not hold the lock.
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};

}  // namespace platform
