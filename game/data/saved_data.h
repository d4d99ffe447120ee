#pragma once
#include <string>

#include "game/core/contracts.h"
#include "game/data/object_saver.h"
#include "platform/assets/registry.h"
#include "platform/core/log.h"

namespace data {

// A saved-data asset: the record `_data` is authored in the asset file, replaced by the saved
// one when the asset loads, and written under "<prefix><instance id>" at every change. A file
// that cannot be read keeps the authored values (and the damaged file beside the save); a
// save that fails keeps the values in memory and is tried again at the next change.
template <platform::SavedRecord Record>
class SavedData : public platform::Asset, public core::IData {
 public:
  std::string GetKey() override { return keyPrefix_ + std::to_string(instanceId()); }
  void Initialize() {
    _data = platform::SaveStore::LoadOrRecover<Record>(GetKey(), SavePath(), _data,
                                                       [this](const Record& r) { return Impossible(r); });
  }
  void Awake() override { Initialize(); }
  void OnLoaded() override { Awake(); }
  void SaveData() override {
    try {
      platform::SaveStore::Save(GetKey(), _data, SavePath());
    } catch (const platform::SaveError& e) {
      platform::Log::Error(NotSavedMessage() + e.what());
    }
  }
  const Record& data() const { return _data; }

  // Authored; then the saved record.
  Record _data;

 protected:
  explicit SavedData(std::string keyPrefix) : keyPrefix_(std::move(keyPrefix)) {}
  // The file is named after the record's type unless a record says otherwise.
  virtual std::string SavePath() { return ObjectSaver::GetSavingPathFile<Record>(GetKey()); }
  // What makes a loaded record one no play could have saved, or "" when it is fine.
  virtual std::string Impossible(const Record&) const { return ""; }
  // Begins the error line of a save that failed.
  virtual std::string NotSavedMessage() = 0;

 private:
  std::string keyPrefix_;
};

}  // namespace data
