/*
 * Runs the built game as a separate process and judges it by its exit status, its output and the
 * files it leaves. Runs that end by themselves go through RunProgram. A run that has to be
 * interrupted, or to overlap another, is started by Background, which sends its output to files.
 * The tests poll with WaitFor until that run shows a sign of being up, and then end it through
 * Stop.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/testkit/test_world.h"

namespace fs = std::filesystem;
using testkit::HeistExecutable;
using testkit::RunProgram;
using testkit::TempDir;

namespace {

// Empty lines are dropped, so a size of 1 means one line with text in it, whatever blank lines
// surround it.
std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  for (std::string l; std::getline(ss, l);)
    if (!l.empty()) out.push_back(l);
  return out;
}

// A file that cannot be opened gives an empty string, so a test may poll for text in a file the
// child has not created yet.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The game running in the background, its output going to files in `dir`.
struct Background {
  pid_t pid = -1;
  Background(const fs::path& dir, std::vector<std::string> args) {
    const std::string out = (dir / "bg.out").string(), err = (dir / "bg.err").string();
    pid = ::fork();
    if (pid == 0) {
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(o, 1);
      ::dup2(e, 2);
      // The argument array holds pointers into `prog` and `args`, which both stay alive until
      // execv replaces the process. If execv returns, it has failed, and _exit(127) keeps the
      // child from running on as a second copy of the test program.
      std::string prog = HeistExecutable().string();
      std::vector<char*> argv{prog.data()};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(prog.c_str(), argv.data());
      ::_exit(127);
    }
  }
  // The exit status after `signal`, or -1 when it did not end within 20 s.
  int Stop(int signal) {
    ::kill(pid, signal);
    for (int i = 0; i < 2000; ++i) {
      int status = 0;
      // With WNOHANG the call returns 0 while the child still runs, and the loop tries again.
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        // The child has been reaped and its number may be used again, so the destructor must not
        // signal it.
        pid = -1;
        // Death by signal is reported as 128 plus its number: an uncaught SIGTERM (15) gives 143,
        // which no test can mistake for a normal exit with 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // `pid` is kept here, so the destructor still kills the child.
    return -1;
  }
  // Also runs when an ASSERT leaves the test early, so no game outlives its test. The waitpid
  // after the kill reaps the child.
  ~Background() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

// Checks before the first sleep, then every 10 ms for 1000 tries, about 10 s in all.
bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(CommandLine, EveryUsageErrorIsOneLineAndStatus2) {
  TempDir dir;
  const std::string png = (dir.path() / "f.png").string();
  struct Case {
    std::vector<std::string> args;
    const char* names;
  };
  // The second value is the option the message must mention. Where two options clash it is one of
  // the pair: `--input-script a --replay b` must be reported with `--replay`.
  const Case cases[] = {
      {{"--fixed-dt", "nan"}, "--fixed-dt"},
      {{"--fixed-dt", "inf"}, "--fixed-dt"},
      {{"--fixed-dt", "0"}, "--fixed-dt"},
      {{"--fixed-dt", "0.01x"}, "--fixed-dt"},
      {{"--frames", "0", "--screenshot", png}, "--screenshot"},
      {{"--window", "100x100junk"}, "--window"},
      {{"--window", "100x"}, "--window"},
      {{"--frames", "many"}, "--frames"},
      {{"--frames", "-3"}, "--frames"},
      {{"--bogus"}, "--bogus"},
      {{"--seed"}, "--seed"},
      {{"--input-script", "a", "--replay", "b"}, "--replay"},
      {{"--headless", "--screenshot", png}, "--headless"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    auto r = RunProgram(HeistExecutable(), c.args);
    EXPECT_EQ(r.exitCode, 2);
    const auto lines = Lines(r.err);
    // Has to be an ASSERT, because lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_NE(lines[0].find(c.names), std::string::npos) << lines[0];
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  EXPECT_FALSE(fs::exists(png));
}

TEST(CommandLine, TheHelpStatesTheExitStatuses) {
  auto r = RunProgram(HeistExecutable(), {"--help"});
  EXPECT_EQ(r.exitCode, 0);
  for (const char* s : {"Exit status: 0", "1 on an error while running", "2 on a usage error"})
    EXPECT_NE(r.out.find(s), std::string::npos) << s;
}

TEST(CommandLine, AHeadlessReplayWithoutFramesEndsWithTheRecording) {
  TempDir dir;
  dir.Write("script.json", R"({"steps": [{"frame": 3, "stick": [1, 0]}]})");
  const std::string rec = (dir.path() / "rec.json").string();
  auto first = RunProgram(HeistExecutable(), {"--headless", "--frames", "40", "--input-script",
                                              (dir.path() / "script.json").string(), "--record", rec,
                                              "--data-dir", dir.path().string()});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  // Under a time limit: this run used to go on for ever.
  auto again = RunProgram("/usr/bin/timeout", {"60", HeistExecutable().string(), "--headless", "--replay", rec,
                                               "--record", (dir.path() / "again.json").string(), "--data-dir",
                                               dir.path().string()});
  // `timeout` passes on the status of the program it ran and gives 124 when the limit expires, so
  // 0 also proves that the replay ended by itself.
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(again.out.find("Input of 40 frames recorded"), std::string::npos) << again.out;
}

TEST(CommandLine, AHeadlessRecordingEndedBySignalIsStillWritten) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    TempDir dir;
    const fs::path rec = dir.path() / "rec.json";
    // Declared after `dir` and so destroyed before it: the game is gone before its folder's owner
    // is.
    Background game(dir.path(), {"--headless", "--record", rec.string(), "--data-dir", dir.path().string()});
    // Running frames once the start-up after the first scene has reported.
    ASSERT_TRUE(WaitFor([&] { return Slurp(dir.path() / "bg.out").find("The apps is initialized") != std::string::npos; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Status 0, not 143 or 130, shows that the game caught the signal and ended in its own way.
    EXPECT_EQ(game.Stop(sig), 0);
    const std::string text = Slurp(rec);
    ASSERT_FALSE(text.empty()) << Slurp(dir.path() / "bg.err");
    EXPECT_NE(text.find("\"frameCount\""), std::string::npos);
  }
}

TEST(CommandLine, ASecondGameOnOneDataFolderSaysItIsInUseAndRunsWithoutSaving) {
  TempDir dir;
  const std::string data = (dir.path() / "data").string();
  Background first(dir.path(), {"--headless", "--data-dir", data});
  // The lock file is the sign that the first game has reached the data folder; the second must not
  // start before that.
  ASSERT_TRUE(WaitFor([&] { return fs::exists(fs::path(data) / "heist.lock"); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  auto second = RunProgram(HeistExecutable(), {"--headless", "--frames", "5", "--data-dir", data});
  EXPECT_EQ(second.exitCode, 0) << second.err;
  const auto lines = Lines(second.err);
  ASSERT_EQ(lines.size(), 1u) << second.err;
  EXPECT_NE(lines[0].find("is in use by another game; this run does not save"), std::string::npos) << lines[0];
  // Stop returns 0 only after the first process has been reaped, so the third run cannot overlap
  // it.
  EXPECT_EQ(first.Stop(SIGTERM), 0);
  // Once the first has gone, the folder is free again.
  auto third = RunProgram(HeistExecutable(), {"--headless", "--frames", "5", "--data-dir", data});
  EXPECT_EQ(third.exitCode, 0);
  EXPECT_EQ(third.err.find("in use"), std::string::npos) << third.err;
}

}  // namespace
