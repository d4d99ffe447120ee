/*
 * Turns each analytics call into one JSON line at the end of a local file. The public methods only
 * pack their arguments into an object and pass it to Append, which adds the times, opens the file,
 * writes and closes it. A call that cannot be written is dropped with a warning, so callers get no
 * error. The initialised flag is only kept for isInitialized: events sent before Initialize are
 * written too.
 */
#include "platform/sdk/analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/application.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace platform::sdk {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {
bool g_initialized = false;

std::string UtcNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  // strftime has no fraction of a second, so the milliseconds are taken apart: 1700000000007 ms
  // leaves 7, written as ".007Z".
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  return fmt::format("{}.{:03}Z", buf, ms);
}

// JSON has no NaN or infinity; keep the call and say what the value was.
Json Number(float v) {
  // Without this the JSON library would write such a value as null, and the three cases could not
  // be told apart.
  if (std::isfinite(v)) return v;
  return std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
}

void Append(const char* call, Json args) {
  const fs::path& data = Application::persistentDataPath();
  if (data.empty()) {
    Log::Warning(std::string("Analytics: no persistent data folder, the call ") + call + " is not kept.");
    return;
  }
  Json line = {{"call", call}, {"args", std::move(args)}, {"time", UtcNow()}, {"gameTime", Time::time()}};
  const fs::path file = Analytics::eventsFile();
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  // Bad UTF-8 in a caller's text must not lose the whole call.
  const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  // Only a regular file: a link is not followed, a FIFO or device is not waited on.
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  // Kept now because later calls may change errno; the warning at the end needs it to recognise a
  // link.
  const int openError = fd < 0 ? errno : 0;
  struct stat st {};
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    Log::Warning("Analytics: " + file.string() + " is not a regular file, the call " + call + " is not kept.");
    return;
  }
  bool written = fd >= 0;
  for (size_t done = 0; written && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as failure as well, since repeating it could loop forever.
    if (n <= 0) written = false;
    else done += static_cast<size_t>(n);
  }
  // Some file systems report a failed write only on close, so its result decides too.
  if (fd >= 0 && ::close(fd) != 0) written = false;
  if (!written) {
    const bool link = openError == ELOOP;
    Log::Warning("Analytics: cannot write " + file.string() + (link ? " (a symbolic link is not followed)" : "") +
                 ", the call " + call + " is not kept.");
  }
}
}  // namespace

fs::path Analytics::eventsFile() { return Application::persistentDataPath() / "analytics" / "events.jsonl"; }

void Analytics::Initialize() {
  g_initialized = true;
  Append("Initialize", Json::object());
}

bool Analytics::isInitialized() { return g_initialized; }

// Leaves "value" out altogether, so a reader of the file can tell an event without a value from
// one with the value 0.
void Analytics::DesignEvent(const std::string& eventId) { Append("DesignEvent", {{"eventId", eventId}}); }

void Analytics::DesignEvent(const std::string& eventId, float value) {
  Append("DesignEvent", {{"eventId", eventId}, {"value", Number(value)}});
}

void Analytics::ProgressionEvent(int status, const std::string& progression, int score) {
  Append("ProgressionEvent", {{"status", status}, {"progression", progression}, {"score", score}});
}

void Analytics::ErrorEvent(int severity, const std::string& message) {
  Append("ErrorEvent", {{"severity", severity}, {"message", message}});
}

void Analytics::AdEvent(int action, int adType, const std::string& adNetwork, const std::string& placement) {
  Append("AdEvent", {{"action", action}, {"adType", adType}, {"adNetwork", adNetwork}, {"placement", placement}});
}

// Clears only the flag; lines already in the file stay.
void Analytics::Reset() { g_initialized = false; }

}  // namespace platform::sdk
