/*
 * Feeds hand-written scenes, prefabs and settings to the loader and checks that input it can't
 * accept ends in an AssetError with a short, precise message. Each test writes text into a
 * temporary asset folder, loads it through the world or the database and looks at the caught
 * message. The cases cover numbers out of range, deep nesting, overlong lists, paths that lead out
 * of the folder and overrides that collide. Some tests end with a valid load, to show that the
 * refusal is not too broad.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/assets/types.h"
#include "tests/testkit/test_world.h"

using namespace platform;
using namespace asset_test;

namespace {

// References kept in a list: reading the list again replaces its storage.
class Holder : public Component {
 public:
  static void Reflect(TypeBuilder<Holder>& b) { b.field("_items", &Holder::_items); }
  std::vector<Ref<SceneObject>> _items;
};

// Puts depth copies of open before inside and as many of close after it: depth 2 with "[", "1" and
// "]" gives "[[1]]".
std::string Nested(int depth, const std::string& open, const std::string& inside, const std::string& close) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += inside;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

// A count of 3 gives "1, 1, 1". The first entry is there before the loop, so a count below 1 still
// gives "1".
std::string List(int n) {
  std::string s = "1";
  for (int i = 1; i < n; ++i) s += ", 1";
  return s;
}

// Scenes, prefabs and settings written by hand into an asset folder of their own.
struct OutsideInput : ::testing::Test {
  testkit::TempDir outside;
  testkit::TempAssets assets;
  testkit::TestWorld w;
  AssetDatabase& db = AssetDatabase::get();
  void SetUp() override {
    Register();
    TypeRegistry::get().Component<Holder>("Holder");
    db.InstallSceneBuilder(w.world());
    assets.dir.Write("prefabs/Box.prefab.json",
                     R"({"root": {"name": "Box", "components": [{"type": "Holder"}],
                         "children": [{"name": "Lid"}]}})");
  }
  // Returns the message of the failed load, or an empty string when the scene loaded. It writes
  // the same scene file anew on each call, so LoadScene has to read from disk every time. Only
  // AssetError is caught: any other exception fails the test.
  std::string SceneError(const std::string& text) {
    assets.dir.Write("scenes/S.scene.json", text);
    try {
      w->LoadScene("S");
    } catch (const AssetError& e) {
      return e.what();
    }
    return "";
  }
  std::string sceneFile() const { return (assets.dir.path() / "scenes" / "S.scene.json").string(); }
};

TEST_F(OutsideInput, UnreadableTextsStopTheLoadWithFileLineAndNoWholeValue) {
  struct Case {
    const char* name;
    std::string text;
    const char* says;
  };
  // The number cases fail at different stages. 1e400 doesn't fit a double, so the JSON parser
  // stops. 1e39 parses, but is above the largest float, about 3.4e38, so the field refuses it.
  // 4294967296 is 2^32, which would become 0 if cut to 32 bits.
  const Case cases[] = {
      {"a number too large", R"({"objects": [{"position": [1e400, 0, 0]}]})", "bad JSON at line 1"},
      {"objects 5,000 children deep",
       R"({"objects": [)" + Nested(5000, R"({"children": [)", "{}", "]}") + "]}", "nested deeper than 256"},
      {"a long list where a vector goes",
       R"({"objects": [{"position": [)" + List(10000) + "]}]}", "an array of"},
      {"a float beyond its range",
       R"({"objects": [{"components": [{"type": "Everything", "fields": {"_float": 1e39}}]}]})", "within range"},
      {"a whole number beyond its range",
       R"({"objects": [{"components": [{"type": "Everything", "fields": {"_int": 4294967296}}]}]})",
       "expected a whole number from -2147483648 to 2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string err = SceneError(c.text);
    // rfind with position 0 matches only at the start, so the message must begin with the full
    // file path.
    EXPECT_EQ(err.rfind(sceneFile() + ": ", 0), 0u) << err.substr(0, 300);
    EXPECT_NE(err.find(c.says), std::string::npos) << err.substr(0, 300);
    // The list of 10,000 ones alone is 29,998 characters, so a message quoting it would far exceed
    // this limit. The file path counts towards the 400 too.
    EXPECT_LT(err.size(), 400u) << "no whole value in the message";
  }
}

TEST_F(OutsideInput, SettingsAndPrefabFilesWithANumberTooLargeAreOneError) {
  assets.dir.Write("settings/Big.asset.json", R"({"type": "Tuning", "fields": {"_speed": -1e400}})");
  assets.dir.Write("prefabs/Big.prefab.json", R"({"root": {"position": [0, 1e999, 0]}})");
  for (const char* path : {"settings/Big", "prefabs/Big"}) {
    const std::string err = assets.LoadError(path);
    // The dot after the path lets one check fit both endings, .asset.json and .prefab.json.
    EXPECT_NE(err.find(std::string(path) + "."), std::string::npos) << err;
    EXPECT_NE(err.find("bad JSON at line 1"), std::string::npos) << err;
  }
}

TEST_F(OutsideInput, AssetReferencesNeverLeaveTheAssetFolder) {
  // A readable prefab and settings file just outside the asset folder.
  outside.Write("Evil.prefab.json", R"({"root": {"name": "Evil"}})");
  outside.Write("Evil.asset.json", R"({"type": "Tuning"})");
  // Goes up one level and down into the other temporary folder, which works only if both folders
  // share a parent. The files there are readable, so a load that followed the path would succeed
  // and the test would notice.
  const std::string up = "../" + outside.path().filename().string() + "/Evil";
  // Has no extension on purpose. If a reference "secret" plus NUL reached a C file call with its
  // ending appended, the name would stop at the NUL and open this very file.
  assets.dir.Write("secret", R"({"type": "Tuning"})");
  struct Case {
    const char* name;
    std::string object;
  };
  const Case cases[] = {
      {"a prefab path with ..", R"({"prefab": ")" + up + R"("})"},
      {"a prefab path inside, then out", R"({"prefab": "prefabs/../../)" + outside.path().filename().string() + R"(/Evil"})"},
      {"an absolute prefab path", R"({"prefab": ")" + (outside.path() / "Evil").string() + R"("})"},
      {"an asset reference with ..",
       R"({"components": [{"type": "Everything", "fields": {"_tuning": {"asset": ")" + up + R"("}}}]})"},
      {"an asset reference ending in NUL",
       R"({"components": [{"type": "Everything", "fields": {"_tuning": {"asset": "secret\u0000"}}}]})"},
      {"a prefab path with NUL inside", R"({"prefab": "prefabs/Box\u0000.json"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string err = SceneError(R"({"objects": [)" + c.object + "]}");
    EXPECT_NE(err.find("expected a path inside the asset folder"), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), std::string::npos);
  }
  // For the same path Exists answers false, while LoadAsset throws.
  EXPECT_FALSE(db.Exists(up));
  EXPECT_THROW(db.LoadAsset(up), AssetError);
  // Stepping up from the scenes folder and back leads to the scene just written, yet the name is
  // refused for its form.
  EXPECT_THROW(w->LoadScene("../scenes/S"), AssetError);
  EXPECT_EQ(SceneError(R"({"objects": [{"prefab": "prefabs/Box"}]})"), "") << "paths inside still load";
}

// The keys "/:Holder" and "Holder" both name the component on the prefab's root. Their lists hold
// one and four entries, so reading the second would make the vector grow and move while references
// from the first still wait to be resolved. With a single key the same kind of list loads, and
// "B/Lid" finds the child of the new instance.
TEST_F(OutsideInput, TwoOverrideKeysReachingOneComponentAreRefused) {
  // The second reading of the list replaced the storage the first one's references pointed into.
  const std::string err = SceneError(R"({"objects": [{"name": "B", "prefab": "prefabs/Box", "overrides": {
      "/:Holder": {"_items": [{"object": "B/Lid"}]},
      "Holder": {"_items": [{"object": "B/Lid"}, {"object": "B"}, {"object": "B"}, {"object": "B"}]}}}]})");
  EXPECT_NE(err.find("already reaches this Holder"), std::string::npos) << err;
  EXPECT_EQ(SceneError(R"({"objects": [{"name": "B", "prefab": "prefabs/Box", "overrides": {
      "Holder": {"_items": [{"object": "B/Lid"}, {"object": "B"}]}}}]})"),
            "");
  auto* h = w->FindByName("B")->GetComponent<Holder>();
  ASSERT_EQ(h->_items.size(), 2u);
  EXPECT_EQ(h->_items[0]->name(), "Lid");
}

}  // namespace
