/*
 * Exercises the save store against files that cannot be parsed, paths that are not regular files,
 * concurrent writers and a store switched to read-only. The tests put something at the fixture's
 * one file path, call Load, LoadOrRecover or Save on it, then inspect the returned record, the log
 * and the bytes on disk. Content that has to make way is expected beside the original under the
 * suffix ".damaged". Two tests fork, because they check behaviour between processes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/log.h"
#include "platform/save/save_store.h"
#include "tests/testkit/test_world.h"

namespace fs = std::filesystem;
using platform::SaveError;
using platform::SaveStore;

namespace {

struct Rec {
  static constexpr const char* kTypeName = "test.Rec";
  int32_t count = 1;
  std::vector<int32_t> list;
  static void Reflect(platform::TypeBuilder<Rec>& b) { b.field("count", &Rec::count).field("list", &Rec::list); }
};

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Builds balanced brackets, so depth 2 gives "[[]]". The text is well formed and only its depth is
// a problem for a reader.
std::string Nested(int depth) {
  return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

struct SaveFolder : ::testing::Test {
  testkit::TempDir dir;
  platform::ScopedLogCapture log;
  fs::path file = dir.path() / "rec.json";
  // The writable switch is static and outlives the fixture, so it is turned back on for whichever
  // test runs next.
  void TearDown() override { SaveStore::SetWritable(true); }
  // Expects exactly one warning since the log was last cleared and returns the newest line. An
  // empty log yields an empty string, so the caller's own expectation fails instead of back()
  // being called on nothing.
  std::string OnlyWarning() {
    EXPECT_EQ(log.sink().Count(platform::LogLevel::Warning), 1);
    return log.lines().empty() ? "" : log.lines().back().message;
  }
};

TEST_F(SaveFolder, EveryUnreadableTextIsDamageThatKeepsTheFallbackAndTheBytes) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"a number too large in the record", R"({"k": {"__type": "test.Rec", "value": {"count": 1e400}}})"},
      {"a number too large elsewhere", R"({"other": [1e400], "k": {"__type": "test.Rec", "value": {}}})"},
      {"a value 5,000 arrays deep", R"({"k": {"__type": "test.Rec", "value": {"list": )" + Nested(5000) + "}}}"},
      {"an unused member 100,000 deep", R"({"x": )" + Nested(100000) + "}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The warning count is per case, so lines from the previous case must go first.
    log.sink().lines.clear();
    dir.Write("rec.json", c.text);
    Rec fallback;
    fallback.count = 7;
    // Load reports damage by throwing, while LoadOrRecover returns the fallback, recognised by its
    // count of 7. Both calls run before the single warning is counted, so Load must not log one as
    // well.
    EXPECT_THROW(SaveStore::Load("k", file, fallback), SaveError);
    EXPECT_EQ(SaveStore::LoadOrRecover("k", file, fallback).count, 7);
    const std::string warning = OnlyWarning();
    EXPECT_NE(warning.find(file.string()), std::string::npos) << warning;
    EXPECT_LT(warning.size(), 600u) << "the message carries no whole value";
    EXPECT_EQ(Slurp(file.string() + ".damaged"), c.text);
    // Removed so that the next case compares a copy made from its own text.
    fs::remove(file.string() + ".damaged");
  }
}

TEST_F(SaveFolder, SavingOverADeeplyNestedFileKeepsItAsideAndWritesAGoodOne) {
  const std::string deep = R"({"x": )" + Nested(100000) + "}";
  dir.Write("rec.json", deep);
  Rec r;
  r.count = 4;
  // Save meets an existing file it cannot merge with. The old bytes have to be moved aside before
  // the new record takes the path.
  SaveStore::Save("k", r, file);
  EXPECT_EQ(Slurp(file.string() + ".damaged"), deep);
  EXPECT_EQ(SaveStore::Load("k", file, Rec{}).count, 4);
}

TEST_F(SaveFolder, OnlyRegularFilesAreReadAndLinksAreNotFollowed) {
  const fs::path outside = dir.path() / "elsewhere.json";
  const std::string outsideText = R"({"k": {"__type": "test.Rec", "value": {"count": 99}}})";
  dir.Write("elsewhere.json", outsideText);
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* says;
  };
  const Case cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }, "is not a regular file"},
      {"a symbolic link", [&] { fs::create_symlink(outside, file); }, "is a symbolic link"},
      {"a folder", [&] { fs::create_directory(file); }, "is not a regular file"},
  };
  // Each case needs the path free, because mkfifo and the create calls do not replace an existing
  // entry. That is why the loop ends by removing both the file and what was set aside. A count of
  // 1 is the fallback's default, whereas 99 would mean the link had been followed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.sink().lines.clear();
    c.make();
    // A FIFO used to block the start here for ever.
    EXPECT_EQ(SaveStore::LoadOrRecover("k", file, Rec{}).count, 1);
    EXPECT_NE(OnlyWarning().find(c.says), std::string::npos) << OnlyWarning();
    Rec r;
    r.count = 5;
    SaveStore::Save("k", r, file);
    // symlink_status looks at the entry itself, so a link left in place fails here even if its
    // target is a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    EXPECT_EQ(SaveStore::Load("k", file, Rec{}).count, 5);
    EXPECT_EQ(Slurp(outside), outsideText) << "nothing was written through the link";
    fs::remove(file);
    fs::remove_all(file.string() + ".damaged");
  }
}

TEST_F(SaveFolder, ConcurrentSavesNeverShowAReaderAnEmptyOrHalfRecord) {
  Rec seed;
  // The record exists before any writer starts, so the reader has something to find from its first
  // load.
  SaveStore::Save("reader", seed, file);
  std::vector<pid_t> children;
  for (int c = 0; c < 2; ++c) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit on both paths, so it never returns into the test runner and
    // runs no destructors of the copied fixture. Code 3 reports a failed save to the parent.
    if (pid == 0) {
      Rec r;
      for (int i = 0; i < 300; ++i) {
        r.count = i;
        try {
          SaveStore::Save("writer" + std::to_string(c), r, file);
        } catch (...) {
          ::_exit(3);
        }
      }
      ::_exit(0);
    }
    children.push_back(pid);
  }
  int failures = 0;
  for (int i = 0; i < 600; ++i) {
    try {
      SaveStore::Load("reader", file, Rec{});
    } catch (const SaveError&) {
      ++failures;
    }
  }
  // Both writers must have ended before the folder is listed, or a save still in progress could
  // show its temporary file.
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(failures, 0);
  for (auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename(), "rec.json") << "no damage kept, no temporary left";
}

TEST_F(SaveFolder, TheDataFolderLockIsHeldByOneOwnerAtATime) {
  platform::DataFolderLock first;
  ASSERT_EQ(first.Acquire(dir.path()), platform::DataFolderLock::Result::Held) << first.error();
  {
    platform::DataFolderLock second;
    EXPECT_EQ(second.Acquire(dir.path()), platform::DataFolderLock::Result::InUse);
  }
  // The child holds a copy of the first lock object but asks through a new one, and passes the
  // answer back as its exit code.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    platform::DataFolderLock other;
    ::_exit(other.Acquire(dir.path()) == platform::DataFolderLock::Result::InUse ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another process finds the folder in use";
}

TEST_F(SaveFolder, NotWritableSavesNothingAndLeavesDamagedFilesWhereTheyAre) {
  SaveStore::SetWritable(false);
  SaveStore::Save("k", Rec{}, file);
  EXPECT_FALSE(fs::exists(file));
  dir.Write("rec.json", "garbage");
  // The fallback is still returned for damaged content. Only the step of setting the file aside is
  // dropped.
  EXPECT_EQ(SaveStore::LoadOrRecover("k", file, Rec{}).count, 1);
  EXPECT_EQ(Slurp(file), "garbage");
  EXPECT_FALSE(fs::exists(file.string() + ".damaged"));
}

}  // namespace
