#pragma once
#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/core/exceptions.h"

namespace platform {

using Json = nlohmann::json;

// Deeper arrays and objects are refused before parsing: copying, printing and freeing a
// value recurse once per level, and no file of ours needs more than a few dozen.
inline constexpr int kMaxJsonDepth = 256;

// A JSON text that cannot be read: bad syntax, a number out of range, nesting too deep.
// The message names the file, the line and column, and what went wrong.
class JsonTextError : public Exception {
 public:
  JsonTextError(const std::string& file, size_t line, size_t column, const std::string& what);
  const char* kind() const noexcept override { return "JsonTextError"; }
  const std::string& file() const { return file_; }
  size_t line() const { return line_; }
  size_t column() const { return column_; }
  // The reason alone, without the file and place.
  const std::string& reason() const { return reason_; }

 private:
  std::string file_, reason_;
  size_t line_, column_;
};

// Parses `text` (named `file` in messages). Throws JsonTextError on any failure.
Json ParseJsonText(std::string_view text, const std::string& file, int maxDepth = kMaxJsonDepth);

// Receives each element of a streamed array with its index; may take it (std::move).
using JsonElementSink = std::function<void(Json& element, size_t index)>;

// As ParseJsonText, but the elements of the root object's array member `arrayKey` go to
// `onElement` one by one as the parser completes them (that member stays an empty array in the
// result). A file with many big elements is never held whole. What `onElement` throws stops the
// parse and comes out as it is.
Json ParseJsonTextStreaming(std::string_view text, const std::string& file, std::string_view arrayKey,
                            const JsonElementSink& onElement, int maxDepth = kMaxJsonDepth);

// A short description of a value for messages: scalars as written (texts cut short),
// containers by kind and size, never their whole contents.
std::string DescribeJson(const Json& v);

}  // namespace platform
