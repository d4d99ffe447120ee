/*
 * Converts records to JSON text and back through the platform's json_record functions, using
 * stateless static templates limited to JsonRecord types.
 */
#pragma once
#include <string>

#include "platform/core/json_text.h"
#include "platform/core/log.h"
#include "platform/save/json_record.h"

namespace engine::utility {

// Record <-> JSON text by field name. Never throws: failures give false / "{ }" and a warning.
class JsonConverter {
 public:
  template <platform::JsonRecord T>
  static bool JsonToObject(T& obectConvert, const std::string& contents) {
    try {
      // Works on a copy, so text that fails halfway leaves the caller's object unchanged. The copy
      // starts from the caller's values, which therefore remain in fields that FromJson does not
      // write.
      T filled = obectConvert;
      platform::json_record::FromJson(filled, platform::ParseJsonText(contents, "<text>"));
      obectConvert = std::move(filled);
      return true;
    } catch (const std::exception& e) {
      platform::Log::Warning(std::string("Error: ") + e.what());
      return false;
    }
  }

  template <platform::JsonRecord T>
  static std::string ObjectToJson(const T& obectConvert) {
    try {
      return platform::json_record::ToJson(obectConvert).dump();
    } catch (const std::exception& e) {
      platform::Log::Warning(std::string("Error: ") + e.what());
      return "{ }";
    }
  }
};

}  // namespace engine::utility
