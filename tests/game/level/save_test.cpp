/*
 * Tests saving and loading through real files: file names, JSON shape, round trips, missing data,
 * damaged files and failed writes. The DataFolder tests point the application's data path at their
 * own temporary folder, then go through SaveStore directly or through game objects that save
 * themselves. They check the files on disk as well as the values returned. The data path and the
 * file size limit belong to the whole process, so the order in which fixtures set them matters.
 * The closing tests cover JsonConverter, which works on strings alone.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/coin/coins_data.h"
#include "game/data/object_saver.h"
#include "game/senser/senser_info.h"
#include "game/store/store.h"
#include "game/utility/json_converter.h"
#include "platform/core/log.h"
#include "tests/game/level/level_fixture.h"

namespace fs = std::filesystem;
using platform::Json;
using platform::SaveStore;

namespace {

// Reads in binary so the bytes can be compared exactly. A file that can't be opened gives an empty
// string.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  if (!fs::exists(dir)) return names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted to compare equal to a written
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

// Writes of more than a few bytes fail while it lives, as on a full disk.
struct DiskFull {
  rlimit old{};
  void (*oldHandler)(int);
  DiskFull() {
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write fails with an error the code can handle.
    oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can raise
    // the soft one again without privileges. The limit holds for any file the process writes, so
    // keep the object's scope short.
    small.rlim_cur = 8;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~DiskFull() {
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
  }
};

struct DataFolder : ::testing::Test {
  testkit::TempDir dir;
  platform::ScopedLogCapture log;
  void SetUp() override { platform::Application::setPersistentDataPath(dir.path()); }
  // Only names the folder and does not create it.
  fs::path saves() const { return dir.path() / "data"; }
};

}  // namespace

TEST_F(DataFolder, SavingPathsFollowTheScheme) {
  // Must come before the next call, because GetSavingPathDirectory creates the folder as a side
  // effect.
  EXPECT_FALSE(fs::exists(saves()));
  EXPECT_EQ(data::ObjectSaver::GetSavingPathDirectory(), dir.path().string() + "/data/");
  EXPECT_TRUE(fs::is_directory(saves()));
  // The file name is the record's type name followed directly by the key, with no separator:
  // main.level.Data and LevelsData.14202.
  EXPECT_EQ(data::ObjectSaver::GetSavingPathFile<game::level::Data>("LevelsData.14202"),
            dir.path().string() + "/data/main.level.DataLevelsData.14202.json");
  // A folder given with a trailing separator gives the same paths.
  platform::Application::setPersistentDataPath(dir.path().string() + "/");
  EXPECT_EQ(data::ObjectSaver::GetSavingPathDirectory(), dir.path().string() + "/data/");
}

TEST_F(DataFolder, EachRecordGoesToItsOwnNamedFileWithItsShape) {
  CatalogueFixture levels(5);
  // The CatalogueFixture constructor pointed the data path at its own folder, so it is set back
  // here. Without this the files would not appear under saves().
  platform::Application::setPersistentDataPath(dir.path());
  engine::coin::CoinsData coins;
  coins.setInstanceId(77);
  engine::senser::SenserInfo sound;
  sound.setInstanceId(88);
  game::store::ProductSO p0, p1;
  engine::store::Store store;
  store.setInstanceId(-99);  // negative ids print with their sign
  store._products = {platform::Ref<engine::store::Product>(&p0), platform::Ref<engine::store::Product>(&p1)};
  // Product 0 is selected and owned. Buying product 1 should mark it as owned and select it too,
  // as the last row expects.
  store._data = {0, {true, false}};
  store.OnLoaded();

  levels.progress.OnWin();
  coins.AddCoins(5);
  sound.SwitchEnable();
  store.BuyProduct(1);

  struct Row {
    std::string file, key, type;
    Json value;
  };
  // The store's file name starts with engine.coin.Data while its entry says
  // engine.store.StoreData, so one can't be worked out from the other.
  const std::vector<Row> rows = {
      {"main.level.DataLevelsData.14202.json", "LevelsData.14202", "main.level.Data",
       {{"idLevel", 1}, {"playerLevel", 2}, {"randomLevels", false}}},
      {"engine.coin.DataCoins.77.json", "Coins.77", "engine.coin.Data", {{"totalCoins", 5}}},
      {"engine.senser.DataSenser.88.json", "Senser.88", "engine.senser.Data", {{"isEnable", false}}},
      {"engine.coin.DataStore.-99.json", "Store.-99", "engine.store.StoreData",
       {{"idSelectedProduct", 1}, {"isBoughtProducts", {true, true}}}},
  };
  for (const Row& r : rows) {
    const fs::path file = saves() / r.file;
    ASSERT_TRUE(fs::exists(file)) << r.file;
    const Json j = Json::parse(Slurp(file));
    ASSERT_EQ(j.size(), 1u) << r.file;
    ASSERT_TRUE(j.contains(r.key)) << r.file;
    EXPECT_EQ(j[r.key], (Json{{"__type", r.type}, {"value", r.value}})) << r.file;
  }
  // Nothing else lies in the folder (no temporary files left behind).
  EXPECT_EQ(FilesIn(saves()).size(), rows.size());
}

namespace {
// A small record with one field of each kind the tests need. Its defaults differ from the values
// the round trip saves, so a field that was not loaded shows up.
struct Sample {
  static constexpr const char* kTypeName = "test.Sample";
  int32_t count = 1;
  bool flag = true;
  std::vector<bool> marks;
  std::string label = "a";
  // The names given here are the keys used in the JSON text.
  static void Reflect(platform::TypeBuilder<Sample>& b) {
    b.field("count", &Sample::count).field("flag", &Sample::flag).field("marks", &Sample::marks).field("label", &Sample::label);
  }
};
}  // namespace

TEST_F(DataFolder, RoundTripThroughARealFileKeepsOtherKeys) {
  const fs::path file = saves() / "sample.json";
  Sample a;
  a.count = -12;
  a.flag = false;
  a.marks = {true, false, true};
  // The quote inside the label checks that strings are escaped on the way out and restored on the
  // way in.
  a.label = "x\"y";
  SaveStore::Save("first", a, file);
  Sample b;
  b.count = 3;
  // The second save goes to the same file under another key and has to carry the first entry over.
  SaveStore::Save("second", b, file);
  const Sample back = SaveStore::Load("first", file, Sample{});
  EXPECT_EQ(back.count, -12);
  EXPECT_FALSE(back.flag);
  EXPECT_EQ(back.marks, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(back.label, "x\"y");
  EXPECT_EQ(SaveStore::Load("second", file, Sample{}).count, 3);
  EXPECT_EQ(FilesIn(saves()), (std::vector<std::string>{"sample.json"}));
}

TEST_F(DataFolder, MissingFileKeyOrFieldKeepsTheDefault) {
  Sample fallback;
  // 42 differs from the type's own default of 1, so the checks can tell the caller's fallback from
  // a freshly built Sample.
  fallback.count = 42;
  EXPECT_EQ(SaveStore::Load("k", saves() / "none.json", fallback).count, 42);
  dir.Write("data/partial.json", R"({"other": {"__type": "test.Sample", "value": {"count": 1}},
                                     "k": {"__type": "test.Sample", "value": {"flag": false, "unknown": 3}}})");
  // The entry for k has no count, so 42 stays. The count of 1 under the other key must not leak
  // in, and the unknown field is ignored.
  const Sample got = SaveStore::Load("k", saves() / "partial.json", fallback);
  EXPECT_EQ(got.count, 42);
  EXPECT_FALSE(got.flag);
  EXPECT_EQ(SaveStore::Load("absent", saves() / "partial.json", fallback).count, 42);
}

TEST_F(DataFolder, DamagedFilesAreKeptAsideAndTheDefaultsStay) {
  // Each text breaks at a deeper level, from the syntax down to a single array element.
  // 99999999999 is valid JSON but does not fit int32_t, whose maximum is 2147483647.
  const std::vector<std::pair<const char*, std::string>> damaged = {
      {"not JSON", "{\"k\": {\"__type\": "},
      {"not an object", "[1, 2, 3]"},
      {"entry not an object", R"({"k": 7})"},
      {"no value object", R"({"k": {"__type": "test.Sample"}})"},
      {"field of the wrong kind", R"({"k": {"__type": "test.Sample", "value": {"count": "many"}}})"},
      {"number too large", R"({"k": {"__type": "test.Sample", "value": {"count": 99999999999}}})"},
      {"array element of the wrong kind", R"({"k": {"__type": "test.Sample", "value": {"marks": [true, 1]}}})"},
  };
  for (const auto& [what, text] : damaged) {
    testkit::TempDir here;
    const fs::path file = here.path() / "rec.json";
    here.Write("rec.json", text);
    // Plain Load reports the damage and leaves the file in place, so LoadOrRecover below still
    // finds it.
    EXPECT_THROW(SaveStore::Load("k", file, Sample{}), platform::SaveError) << what;

    // Drops earlier messages so the count below covers just the recovery of this case.
    log.sink().lines.clear();
    Sample fallback;
    fallback.count = 5;
    const Sample got = SaveStore::LoadOrRecover("k", file, fallback);
    EXPECT_EQ(got.count, 5) << what;
    ASSERT_EQ(log.sink().Count(platform::LogLevel::Warning), 1) << what;
    EXPECT_NE(log.lines().back().message.find(file.string()), std::string::npos) << what;
    // The damaged bytes are kept beside the save; nothing is lost.
    EXPECT_FALSE(fs::exists(file)) << what;
    EXPECT_EQ(Slurp(file.string() + ".damaged"), text) << what;

    // The damaged file has been moved away, so the same path can be saved to and loaded again.
    SaveStore::Save("k", got, file);
    EXPECT_EQ(SaveStore::Load("k", file, Sample{}).count, 5) << what;
  }
}

// The first backup takes the suffix .damaged. When that name is in use, the next one gets
// .damaged.1.
TEST_F(DataFolder, ASecondDamagedFileDoesNotOverwriteTheFirstBackup) {
  const fs::path file = saves() / "rec.json";
  dir.Write("data/rec.json", "first damage");
  SaveStore::LoadOrRecover("k", file, Sample{});
  dir.Write("data/rec.json", "second damage");
  SaveStore::LoadOrRecover("k", file, Sample{});
  EXPECT_EQ(Slurp(file.string() + ".damaged"), "first damage");
  EXPECT_EQ(Slurp(file.string() + ".damaged.1"), "second damage");
}

// Save has to read the existing file to keep its other keys. When it can't, it moves the file
// aside as LoadOrRecover does and writes a new one.
TEST_F(DataFolder, SavingOverADamagedFileKeepsItToo) {
  const fs::path file = saves() / "rec.json";
  dir.Write("data/rec.json", "garbage");
  SaveStore::Save("k", Sample{}, file);
  EXPECT_EQ(Slurp(file.string() + ".damaged"), "garbage");
  EXPECT_EQ(SaveStore::Load("k", file, Sample{}).count, 1);
}

TEST_F(DataFolder, AFailedSaveLeavesTheOldFileWhole) {
  const fs::path file = saves() / "rec.json";
  Sample old;
  old.count = 8;
  SaveStore::Save("k", old, file);
  const std::string before = Slurp(file);
  Sample next;
  next.count = 9;
  {
    // The limit of 8 bytes is too small for the new record, so the write fails partway. The old
    // file must stay byte for byte the same, with no partial file beside it.
    DiskFull full;
    EXPECT_THROW(SaveStore::Save("k", next, file), platform::SaveError);
  }
  EXPECT_EQ(Slurp(file), before);
  EXPECT_EQ(FilesIn(saves()), (std::vector<std::string>{"rec.json"}));
}

// A failed save does not undo the change in memory: AddCoins still returns true, the total is 3,
// and the failure is reported as one logged error instead of an exception.
TEST_F(DataFolder, WalletThatCannotSaveLogsAnErrorAndKeepsItsTotal) {
  engine::coin::CoinsData coins;
  coins.setInstanceId(5);
  const std::string path = data::ObjectSaver::GetSavingPathFile<engine::coin::Data>("Coins.5");
  DiskFull full;
  EXPECT_TRUE(coins.AddCoins(3));
  EXPECT_EQ(coins.totalCoins(), 3);
  EXPECT_EQ(log.sink().Count(platform::LogLevel::Error), 1);
}

TEST_F(DataFolder, DamagedProgressFileKeepsTheAuthoredValuesAndTheNextWinSavesAGoodFile) {
  CatalogueFixture f(5);
  // Points the data path back at this test's folder after the CatalogueFixture constructor changed
  // it.
  platform::Application::setPersistentDataPath(dir.path());
  const fs::path file = saves() / "main.level.DataLevelsData.14202.json";
  dir.Write("data/main.level.DataLevelsData.14202.json", "{\"LevelsData.14202\": {\"value\": ");
  f.progress._data = {2, 3, false};
  EXPECT_NO_THROW(f.progress.Initialize());
  EXPECT_EQ(f.progress.data().idLevel, 2);
  EXPECT_TRUE(log.sink().Contains(file.string(), platform::LogLevel::Warning));
  EXPECT_TRUE(fs::exists(file.string() + ".damaged"));
  f.progress.OnWin();
  // Clears the values in memory, so the 3 and 4 checked below can come only from the file written
  // by the win.
  f.progress._data = {};
  f.progress.Initialize();
  EXPECT_EQ(f.progress.data().idLevel, 3);
  EXPECT_EQ(f.progress.data().playerLevel, 4);
}

TEST(JsonConverterTest, FillsByNameAndKeepsAbsentFields) {
  platform::ScopedLogCapture log;
  Sample s;
  s.label = "kept";
  EXPECT_TRUE(engine::utility::JsonConverter::JsonToObject(s, R"({"count": 4, "marks": [false]})"));
  EXPECT_EQ(s.count, 4);
  EXPECT_EQ(s.marks, std::vector<bool>{false});
  EXPECT_EQ(s.label, "kept");
  // Compares parsed values, so key order and spacing in the text don't matter.
  EXPECT_EQ(Json::parse(engine::utility::JsonConverter::ObjectToJson(s)),
            (Json{{"count", 4}, {"flag", true}, {"marks", {false}}, {"label", "kept"}}));
}

TEST(JsonConverterTest, BadTextWarnsReturnsFalseAndChangesNothing) {
  struct Case {
    const char* text;
  };
  // In the second text count is valid and flag is not. The object must still keep count at 1, so
  // no field may be applied unless the whole text can be read.
  for (const Case c : {Case{"{nope"}, Case{R"({"count": 2, "flag": "yes"})"}, Case{"[]"}}) {
    platform::ScopedLogCapture log;
    Sample s;
    EXPECT_FALSE(engine::utility::JsonConverter::JsonToObject(s, c.text)) << c.text;
    EXPECT_EQ(s.count, 1) << c.text;
    ASSERT_EQ(log.lines().size(), 1u) << c.text;
    EXPECT_EQ(log.lines()[0].level, platform::LogLevel::Warning);
    // rfind with position 0 matches only at the start, so this checks the prefix of the message.
    EXPECT_EQ(log.lines()[0].message.rfind("Error: ", 0), 0u) << log.lines()[0].message;
  }
}
