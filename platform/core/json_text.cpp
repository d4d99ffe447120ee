#include "platform/core/json_text.h"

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

// The parser's own document builder, told to report where it stopped instead of throwing.
struct Builder : nlohmann::detail::json_sax_dom_parser<Json> {
  using json_sax_dom_parser::json_sax_dom_parser;
  size_t errorAt = 0;
  std::string why;
  template <class E>
  bool parse_error(std::size_t at, const std::string&, const E& e) {
    // The bytes read, up to the end of the bad token.
    errorAt = at;
    why = e.what();
    return false;
  }
};

}  // namespace

Json ParseJsonText(std::string_view text, const std::string& file, int maxDepth) {
  if (const size_t at = TooDeepAt(text, maxDepth); at != std::string_view::npos) {
    const Place p = PlaceOf(text, at);
    throw JsonTextError(file, p.line, p.column,
                        "nested deeper than " + std::to_string(maxDepth) + " arrays or objects");
  }
  Json out;
  Builder builder(out, false);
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
