/*
 * Checks that the JSON reader turns each bad text into one exception type with file, line, column
 * and a short reason, and that it limits nesting to 256 levels. Good input is read back through
 * dump or by key to show that the limit does not get in its way. The last test covers the short
 * descriptions of values, which cut long texts.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/json_text.h"

using platform::JsonTextError;
using platform::ParseJsonText;

namespace {

// Wraps the inner text in that many arrays: depth 2 gives [[1]].
std::string Nested(int depth, const std::string& inside = "1") {
  return std::string(static_cast<size_t>(depth), '[') + inside + std::string(static_cast<size_t>(depth), ']');
}

TEST(JsonText, EveryFailureIsOneErrorNamingFileLineAndColumn) {
  struct Case {
    const char* name;
    std::string text;
    size_t line, column;
    const char* says;
  };
  const Case cases[] = {
      {"number too large for a double", "{\"a\": 1,\n \"b\": 1e400}", 2, 11, "number overflow"},
      {"syntax", "{\"a\": [1,\n\n  , 2]}", 3, 3, "syntax error"},
      {"truncated", "{\"a\": ", 1, 7, "unexpected end of input"},
      {"nested too deep", "{\"a\":\n" + Nested(5000), 2, 256, "nested deeper than 256"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ParseJsonText(c.text, "some/file.json");
      ADD_FAILURE() << "accepted";
    } catch (const JsonTextError& e) {
      EXPECT_EQ(e.file(), "some/file.json");
      EXPECT_EQ(e.line(), c.line);
      EXPECT_EQ(e.column(), c.column);
      EXPECT_NE(e.reason().find(c.says), std::string::npos) << e.what();
      // A search with rfind from position 0 can match only at the start, so 0 means the message
      // begins with file and line.
      EXPECT_EQ(std::string(e.what()).rfind("some/file.json:" + std::to_string(c.line) + ":", 0), 0u) << e.what();
      EXPECT_LT(std::string(e.what()).size(), 300u) << "the message carries no whole value";
    }
  }
}

TEST(JsonText, NestingUpToTheLimitReadsAndBracketsInTextsDoNotCount) {
  EXPECT_EQ(ParseJsonText(Nested(256), "f").dump(), Nested(256));
  EXPECT_THROW(ParseJsonText(Nested(257), "f"), JsonTextError);
  // The escaped quote does not end the text, so the bracket after it is still text too. The value
  // holds 1000 brackets, one quote and one bracket, 1002 characters, at a real depth of 1.
  const std::string text = "{\"s\": \"" + std::string(1000, '[') + "\\\"]\"}";
  EXPECT_EQ(ParseJsonText(text, "f")["s"].get<std::string>().size(), 1002u);
}

TEST(JsonText, DescriptionsOfValuesStayShort) {
  using platform::DescribeJson;
  using platform::Json;
  EXPECT_EQ(DescribeJson(Json(3)), "3");
  EXPECT_EQ(DescribeJson(Json::parse("[1, 2, 3]")), "an array of 3");
  EXPECT_EQ(DescribeJson(Json::parse(R"({"a": {"b": 1}})")), "an object of 1 members");
  // Of the 5000 characters 40 are kept, and the dots stand after the closing quote to show the
  // cut.
  EXPECT_EQ(DescribeJson(Json(std::string(5000, 'x'))), "\"" + std::string(40, 'x') + "\"...");
}

}  // namespace
