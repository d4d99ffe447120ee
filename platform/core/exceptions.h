#pragma once
#include <stdexcept>
#include <string>

namespace platform {

// Errors of a standard kind; all share one base carrying the message text.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message = "") : std::runtime_error(message) {}
  virtual const char* kind() const noexcept { return "Exception"; }
};

// Declares an error kind: a class `Name` under `Base` (this family) whose kind() is its own name.
// Platform and game declare theirs the same way, so the frame loop reports every one by name.
#define PLATFORM_EXCEPTION_WITH_MESSAGE(Name, Base, DefaultMessage)                 \
  class Name : public Base {                                                        \
   public:                                                                          \
    explicit Name(const std::string& message = DefaultMessage) : Base(message) {}   \
    const char* kind() const noexcept override { return #Name; }                    \
  };
#define PLATFORM_EXCEPTION(Name, Base) PLATFORM_EXCEPTION_WITH_MESSAGE(Name, Base, "")

PLATFORM_EXCEPTION(ArgumentException, Exception)
PLATFORM_EXCEPTION(ArgumentNullException, ArgumentException)
PLATFORM_EXCEPTION(ArgumentOutOfRangeException, ArgumentException)
PLATFORM_EXCEPTION(NullReferenceException, Exception)
PLATFORM_EXCEPTION(IndexOutOfRangeException, Exception)
PLATFORM_EXCEPTION(InvalidOperationException, Exception)

// A bad asset file: the message names the file, the JSON path and what was expected.
class AssetError : public Exception {
 public:
  AssetError(const std::string& file, const std::string& jsonPath, const std::string& what);
  const char* kind() const noexcept override { return "AssetError"; }
  const std::string& file() const { return file_; }
  const std::string& jsonPath() const { return path_; }

 private:
  std::string file_, path_;
};

}  // namespace platform
