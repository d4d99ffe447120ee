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

#define PLATFORM_EXCEPTION(Name, Base)                                      \
  class Name : public Base {                                                \
   public:                                                                  \
    explicit Name(const std::string& message = "") : Base(message) {}       \
    const char* kind() const noexcept override { return #Name; }            \
  };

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
