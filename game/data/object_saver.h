#pragma once
#include <string>

#include "platform/save/save_store.h"

namespace data {

// Where saved records live: <persistent data folder>/data/<record type><key>.json.
class ObjectSaver {
 public:
  // Makes sure the folder exists; ends with "/data/".
  static std::string GetSavingPathDirectory();

  // T names its full record type in T::kTypeName ("main.level.Data").
  template <platform::SavedRecord T>
  static std::string GetSavingPathFile(const std::string& savingId) {
    return GetSavingPathDirectory() + T::kTypeName + savingId + ".json";
  }
};

}  // namespace data
