#pragma once
#include "platform/core/exceptions.h"

namespace apps::exception {

// An argument-null error for an array that holds a null element.
class ArrayHasObjectNullException : public platform::ArgumentNullException {
 public:
  explicit ArrayHasObjectNullException(const std::string& message = "One of objects in array has null value.")
      : platform::ArgumentNullException(message) {}
  const char* kind() const noexcept override { return "ArrayHasObjectNullException"; }
};

class ReinitializedException : public platform::Exception {
 public:
  explicit ReinitializedException(const std::string& message = "The Object is already intialized.")
      : platform::Exception(message) {}
  const char* kind() const noexcept override { return "ReinitializedException"; }
};

class ArgumentEmptryOrNullException : public platform::ArgumentException {
 public:
  explicit ArgumentEmptryOrNullException(const std::string& message = "The argument is Emptry Or Null.")
      : platform::ArgumentException(message) {}
  const char* kind() const noexcept override { return "ArgumentEmptryOrNullException"; }
};

class NonInitializedException : public platform::Exception {
 public:
  explicit NonInitializedException(const std::string& message = "") : platform::Exception(message) {}
  const char* kind() const noexcept override { return "NonInitializedException"; }
};

}  // namespace apps::exception
