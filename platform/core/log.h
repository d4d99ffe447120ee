#pragma once
#include <fmt/format.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

const char* ToString(LogLevel level);

struct LogLine {
  LogLevel level;
  std::string message;
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(const LogLine& line) = 0;
};

// Prints info lines as they are, warnings and errors with a prefix; colour on a terminal.
class ConsoleSink : public LogSink {
 public:
  ConsoleSink();
  void Write(const LogLine& line) override;

 private:
  bool colour_;
};

// Keeps every line, for tests.
class CaptureSink : public LogSink {
 public:
  void Write(const LogLine& line) override { lines.push_back(line); }
  bool Contains(const std::string& text, LogLevel level) const;
  bool Contains(const std::string& text) const;
  int Count(LogLevel level) const;
  std::vector<LogLine> lines;
};

// The debug log. The console sink is installed by default; tests swap sinks.
class Log {
 public:
  static void Info(const std::string& message) { Write(LogLevel::Info, message); }
  static void Warning(const std::string& message) { Write(LogLevel::Warning, message); }
  static void Error(const std::string& message) { Write(LogLevel::Error, message); }
  static void Write(LogLevel level, const std::string& message);

  static void AddSink(std::shared_ptr<LogSink> sink);
  static void RemoveSink(const std::shared_ptr<LogSink>& sink);
  static void ClearSinks();
  static void ResetToConsole();
  static std::vector<std::shared_ptr<LogSink>> Sinks() { return sinks(); }
  static void SetSinks(std::vector<std::shared_ptr<LogSink>> s) { sinks() = std::move(s); }
  // Counts a debugger-break request; a real debugger is never stopped here.
  static void Break();
  static int breakRequests();

 private:
  static std::vector<std::shared_ptr<LogSink>>& sinks();
};

// Replaces the log sinks with a capture for the lifetime of the scope.
class ScopedLogCapture {
 public:
  explicit ScopedLogCapture(bool alsoConsole = false);
  ~ScopedLogCapture();
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
  CaptureSink& sink() { return *sink_; }
  const std::vector<LogLine>& lines() const { return sink_->lines; }

 private:
  std::shared_ptr<CaptureSink> sink_;
  std::vector<std::shared_ptr<LogSink>> saved_;
};

}  // namespace platform
