/*
 * Helpers that keep tests apart from each other and from the machine: a world stepped at a fixed
 * frame time, temporary folders, a temporary asset root and a runner for child programs. Set-up is
 * done in constructors and undone in destructors, so a test that ends early still cleans up.
 */
#include "tests/testkit/test_world.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

namespace testkit {

namespace fs = std::filesystem;

TestWorld::TestWorld(float ft) : frameTime(ft) {
  // The capture starts before the world and ends after it, so log lines from the world's creation
  // and destruction are caught too.
  capture_ = std::make_unique<platform::ScopedLogCapture>();
  world_ = std::make_unique<platform::World>();
}

TestWorld::~TestWorld() {
  world_.reset();
  capture_.reset();
}

void TestWorld::Step(int frames) {
  for (int i = 0; i < frames; ++i) world_->Step(frameTime);
}

bool TestWorld::StepUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    world_->Step(frameTime);
  }
  // The condition is checked before each step, so this last check covers the final one.
  return done();
}

void TestWorld::StepSeconds(float seconds) {
  // Rounds to the nearest frame: 4.5 s at 0.02 s gives 225, even if the division falls slightly
  // short.
  const int frames = static_cast<int>(seconds / frameTime + 0.5f);
  Step(frames);
}

TempDir::TempDir() {
  std::random_device rd;
  path_ = fs::temp_directory_path() / ("heist-test-" + std::to_string(rd()) + "-" + std::to_string(getpid()));
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void TempDir::Write(const std::string& relative, const std::string& text) const {
  const fs::path p = path_ / relative;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

TempAssets::TempAssets() {
  auto& db = platform::AssetDatabase::get();
  db.Clear();
  db.setRoot(dir.path());
}

TempAssets::~TempAssets() {
  auto& db = platform::AssetDatabase::get();
  db.Clear();
  // The root changes back before the member dir is destroyed and its folder removed.
  db.setRoot(AssetDir());
}

std::string TempAssets::LoadError(const std::string& path) const {
  try {
    platform::AssetDatabase::get().LoadAsset(path);
  } catch (const platform::AssetError& e) {
    return e.what();
  }
  return "";
}

fs::path AssetDir() { return fs::path(HEIST_SOURCE_DIR) / "assets"; }
fs::path HeistExecutable() { return fs::path(HEIST_BINARY_DIR) / "app" / "heist"; }

static std::string Slurp(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  return s;
}

RunResult RunProgram(const fs::path& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& unsetEnv) {
  TempDir tmp;
  // Output goes to files rather than pipes, so a child that writes a lot cannot block while the
  // parent waits for it.
  const fs::path outFile = tmp.path() / "out", errFile = tmp.path() / "err";
  pid_t pid = fork();
  if (pid == 0) {
    int o = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(o, 1);
    dup2(e, 2);
    std::vector<char*> argv;
    std::string prog = program.string();
    argv.push_back(prog.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& name : unsetEnv) unsetenv(name.c_str());
    execv(prog.c_str(), argv.data());
    // Reached only when execv fails. _exit leaves the parent's copied buffers unflushed.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  RunResult r;
  // A child killed by signal 9 is reported as 137.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  int fo = open(outFile.c_str(), O_RDONLY), fe = open(errFile.c_str(), O_RDONLY);
  r.out = Slurp(fo);
  r.err = Slurp(fe);
  close(fo);
  close(fe);
  return r;
}

}  // namespace testkit
