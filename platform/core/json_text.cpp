#include "platform/core/json_text.h"

#include <vector>

namespace platform {

JsonTextError::JsonTextError(const std::string& file, size_t line, size_t column, const std::string& what)
    : Exception(file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what),
      file_(file),
      reason_(what),
      line_(line),
      column_(column) {}

namespace {

struct Place {
  size_t line = 1, column = 1;
};

Place PlaceOf(std::string_view text, size_t offset) {
  Place p;
  if (offset > text.size()) offset = text.size();
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++p.line;
      p.column = 1;
    } else {
      ++p.column;
    }
  }
  return p;
}

// Offset of the first bracket past `maxDepth`, or npos. Brackets inside texts do not count.
size_t TooDeepAt(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        if (++depth > maxDepth) return i;
        break;
      case ']':
      case '}': --depth; break;
      default: break;
    }
  }
  return std::string_view::npos;
}

// Builds the document as the parser reads it, and reports where it stopped instead of throwing.
// Arrays start with room for a few elements: most of ours are short vectors ([x, y, z]), which
// would otherwise grow one allocation at a time.
//
// Streamed: the elements of the root object's array `streamKey` are handed to `onElement` one at
// a time as each is complete, then dropped, so a big file never holds all of them at once.
class Builder {
 public:
  explicit Builder(Json& root) : root_(root) {}
  Builder(Json& root, std::string_view streamKey, const JsonElementSink& onElement)
      : root_(root), streamKey_(streamKey), onElement_(&onElement) {}
  size_t errorAt = 0;
  std::string why;

  bool null() { return Add(nullptr); }
  bool boolean(bool v) { return Add(v); }
  bool number_integer(Json::number_integer_t v) { return Add(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return Add(v); }
  bool number_float(Json::number_float_t v, const std::string&) { return Add(v); }
  bool string(std::string& v) { return Add(v); }
  bool binary(Json::binary_t& v) { return Add(Json::binary(v)); }
  bool start_object(std::size_t) {
    stack_.push_back(Put(Json::value_t::object));
    return true;
  }
  bool key(std::string& k) {
    member_ = &stack_.back()->get_ref<Json::object_t&>()[k];
    streamNext_ = onElement_ && stack_.size() == 1 && k == streamKey_;
    return true;
  }
  bool end_object() { return Pop(); }
  bool start_array(std::size_t) {
    const bool streamed = streamNext_ && stack_.size() == 1;
    Json* a = Put(Json::value_t::array);
    a->get_ref<Json::array_t&>().reserve(4);
    stack_.push_back(a);
    if (streamed) stream_ = a;
    return true;
  }
  bool end_array() {
    if (!stack_.empty() && stack_.back() == stream_) stream_ = nullptr;
    return Pop();
  }
  template <class E>
  bool parse_error(std::size_t at, const std::string&, const E& e) {
    // The bytes read, up to the end of the bad token.
    errorAt = at;
    why = e.what();
    return false;
  }

 private:
  template <class V>
  bool Add(V&& v) {
    Put(std::forward<V>(v));
    return true;
  }
  bool Pop() {
    stack_.pop_back();
    // A streamed element is complete: hand it on and let it go.
    if (stream_ && !stack_.empty() && stack_.back() == stream_) Deliver();
    return true;
  }
  void Deliver() {
    (*onElement_)(element_, index_++);
    element_ = Json();
  }
  template <class V>
  Json* Put(V&& v) {
    streamNext_ = false;
    if (stack_.empty()) {
      root_ = Json(std::forward<V>(v));
      return &root_;
    }
    Json* top = stack_.back();
    if (top == stream_) {
      element_ = Json(std::forward<V>(v));
      if (!element_.is_structured()) {
        Deliver();
        return nullptr;
      }
      return &element_;
    }
    if (top->is_array()) {
      auto& a = top->get_ref<Json::array_t&>();
      a.emplace_back(std::forward<V>(v));
      return &a.back();
    }
    *member_ = Json(std::forward<V>(v));
    return member_;
  }
  Json& root_;
  std::vector<Json*> stack_;
  Json* member_ = nullptr;
  std::string_view streamKey_;
  const JsonElementSink* onElement_ = nullptr;
  bool streamNext_ = false;
  Json* stream_ = nullptr;
  Json element_;
  size_t index_ = 0;
};

}  // namespace

namespace {

template <class... BuilderArgs>
Json Parse(std::string_view text, const std::string& file, int maxDepth, const BuilderArgs&... args) {
  if (const size_t at = TooDeepAt(text, maxDepth); at != std::string_view::npos) {
    const Place p = PlaceOf(text, at);
    throw JsonTextError(file, p.line, p.column,
                        "nested deeper than " + std::to_string(maxDepth) + " arrays or objects");
  }
  Json out;
  Builder builder(out, args...);
  if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
    // Keep the parser's reason, not its "[json.exception...] parse error at line..." prefix.
    std::string why = builder.why;
    if (const auto cut = why.find("] "); cut != std::string::npos) why = why.substr(cut + 2);
    if (why.rfind("parse error", 0) == 0)
      if (const auto cut = why.find(": "); cut != std::string::npos) why = why.substr(cut + 2);
    if (why.size() > 120) why = why.substr(0, 120) + "...";
    // The parser counts the byte it stopped at from 1.
    const Place p = PlaceOf(text, builder.errorAt > 0 ? builder.errorAt - 1 : 0);
    throw JsonTextError(file, p.line, p.column, why);
  }
  return out;
}

}  // namespace

Json ParseJsonText(std::string_view text, const std::string& file, int maxDepth) {
  return Parse(text, file, maxDepth);
}

Json ParseJsonTextStreaming(std::string_view text, const std::string& file, std::string_view arrayKey,
                            const JsonElementSink& onElement, int maxDepth) {
  return Parse(text, file, maxDepth, arrayKey, onElement);
}

std::string DescribeJson(const Json& v) {
  switch (v.type()) {
    case Json::value_t::array: return "an array of " + std::to_string(v.size());
    case Json::value_t::object: return "an object of " + std::to_string(v.size()) + " members";
    case Json::value_t::string: {
      const auto& s = v.get_ref<const std::string&>();
      if (s.size() <= 40) return Json(s).dump();
      return Json(s.substr(0, 40)).dump() + "...";
    }
    case Json::value_t::binary: return "binary data";
    case Json::value_t::discarded: return "nothing";
    default: return v.dump();
  }
}

}  // namespace platform
