#pragma once
#include <memory>
#include <string>

namespace platform {

// How a request ended.
enum class HttpOutcome {
  InProgress,
  Success,          // an answer came, whatever its status code
  ConnectionError,  // no answer: refused, unreachable, timed out, bad address
  ProtocolError,    // an answer with an HTTP error status (400 and above)
};

// One HTTP request run without blocking: Poll() it once per frame until it is done.
// Destroying the request releases it (an unfinished one is abandoned).
class HttpRequest {
 public:
  // A HEAD request to `url` that gives up after `timeoutSeconds` (0 or less: no limit).
  static std::unique_ptr<HttpRequest> Head(const std::string& url, long timeoutSeconds);
  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // Moves the transfer on; true once it has ended.
  bool Poll();
  bool isDone() const { return outcome_ != HttpOutcome::InProgress; }
  HttpOutcome outcome() const { return outcome_; }
  // The status code of the answer, 0 when none came.
  long responseCode() const { return code_; }
  const std::string& error() const { return error_; }

 private:
  HttpRequest() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  HttpOutcome outcome_ = HttpOutcome::InProgress;
  long code_ = 0;
  std::string error_;
};

}  // namespace platform
