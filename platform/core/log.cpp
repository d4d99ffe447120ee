/*
 * Fans each log line out to a process-wide list of shared sinks, which starts with one console
 * sink. Log::Write builds the line once and passes it to the sinks in the order they were added.
 * ScopedLogCapture swaps the list for a capture sink and puts the saved list back when it ends, so
 * nested scopes must end in reverse order.
 */
#include "platform/core/log.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace platform {

const char* ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

// Only stderr is checked, and only once, because info lines on stdout are never coloured.
ConsoleSink::ConsoleSink() : colour_(isatty(fileno(stderr)) != 0) {}

void ConsoleSink::Write(const LogLine& line) {
  // Info goes to stdout so a run's output is its log; problems go to stderr.
  if (line.level == LogLevel::Info) {
    std::fwrite(line.message.data(), 1, line.message.size(), stdout);
    std::fputc('\n', stdout);
    // Flushing each line keeps stdout and stderr in written order when both go to the same place.
    std::fflush(stdout);
    return;
  }
  const bool warn = line.level == LogLevel::Warning;
  const char* prefix = warn ? "Warning: " : "Error: ";
  if (colour_) std::fputs(warn ? "\x1b[33m" : "\x1b[31m", stderr);
  std::fputs(prefix, stderr);
  std::fwrite(line.message.data(), 1, line.message.size(), stderr);
  // The colour is reset before the newline so it cannot spill into later output.
  if (colour_) std::fputs("\x1b[0m", stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

bool CaptureSink::Contains(const std::string& text, LogLevel level) const {
  return std::any_of(lines.begin(), lines.end(), [&](const LogLine& l) {
    return l.level == level && l.message.find(text) != std::string::npos;
  });
}

bool CaptureSink::Contains(const std::string& text) const {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const LogLine& l) { return l.message.find(text) != std::string::npos; });
}

int CaptureSink::Count(LogLevel level) const {
  return static_cast<int>(
      std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) { return l.level == level; }));
}

// Built on first use, so logging works even from another file's static initialiser.
std::vector<std::shared_ptr<LogSink>>& Log::sinks() {
  static std::vector<std::shared_ptr<LogSink>> s{std::make_shared<ConsoleSink>()};
  return s;
}

void Log::Write(LogLevel level, const std::string& message) {
  LogLine line{level, message};
  // A sink may remove itself while writing; walk a copy.
  auto copy = sinks();
  // The copy shares ownership, so a sink removed during the walk stays alive and may still get
  // this line; one added during it starts with the next.
  for (auto& s : copy) s->Write(line);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) { sinks().push_back(std::move(sink)); }

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
  auto& s = sinks();
  // Drops every entry for this sink, even if it was added twice.
  s.erase(std::remove(s.begin(), s.end(), sink), s.end());
}

void Log::ClearSinks() { sinks().clear(); }

void Log::ResetToConsole() {
  sinks().clear();
  sinks().push_back(std::make_shared<ConsoleSink>());
}

static int g_breaks = 0;
void Log::Break() { ++g_breaks; }
int Log::breakRequests() { return g_breaks; }

ScopedLogCapture::ScopedLogCapture(bool alsoConsole) : sink_(std::make_shared<CaptureSink>()) {
  saved_ = Log::Sinks();
  Log::ClearSinks();
  Log::AddSink(sink_);
  if (alsoConsole) Log::AddSink(std::make_shared<ConsoleSink>());
}

// Sinks added or removed inside the scope are lost here.
ScopedLogCapture::~ScopedLogCapture() { Log::SetSinks(std::move(saved_)); }

}  // namespace platform
