// The menu's level strip and the play panel's level label.
#include <gtest/gtest.h>

#include "game/ui/level_panels.h"
#include "game/ui/levels_progress.h"
#include "tests/game/ui/screens_fixture.h"

using game::ui::LevelInfoUI;
using game::ui::LevelsProgress;

namespace {

// A player's level, a strip length and the strip they should give. The size of numbers is also the
// expected count of cells.
struct StripCase {
  int playerLevel;
  int length;
  std::vector<std::string> numbers;
  int passed;   // cells with the passed mark, from the first
  int current;  // index of the cell with the current mark, -1 for none
  float fill;
};

class Strip : public screens_test::ScreensTest, public ::testing::WithParamInterface<StripCase> {
 protected:
  // Only wires the strip and does not step. The tests call Initialize themselves, which leaves
  // room to change the template or the level first.
  LevelsProgress* Build(int playerLevel, int length) {
    progress->_data.playerLevel = playerLevel;
    // A cell template with its number and both marks, switched off as templates are.
    platform::SceneObject* cell = Inactive("Cell");
    auto* info = cell->AddComponent<LevelInfoUI>();
    info->levelText = platform::Ref<platform::Text>(Label("Number", cell->transform()));
    platform::SceneObject* passed = tw.Create("Passed", cell->transform());
    // Both marks start off, so one that is lit later was switched on by the strip.
    passed->SetActive(false);
    platform::SceneObject* current = tw.Create("Current", cell->transform());
    current->SetActive(false);
    info->previousObject = platform::Ref<platform::SceneObject>(passed);
    info->currentObject = platform::Ref<platform::SceneObject>(current);
    platform::SceneObject* stripObj = tw.Create("Strip", canvasObj->transform());
    stripObj->AddComponent<platform::UIRect>();
    platform::SceneObject* contents = tw.Create("Cells", stripObj->transform());
    contents->AddComponent<platform::UIRect>()->_size = {900, 150};
    contents->AddComponent<platform::HorizontalLayoutGroup>();
    auto* line = tw.Create("Line", stripObj->transform())->AddComponent<platform::Image>();
    // Starts empty, so the amount checked later must have been set by Initialize.
    line->setFillAmount(0);
    auto* strip = stripObj->AddComponent<LevelsProgress>();
    strip->_levelsData = platform::Ref<game::level::LevelsData>(progress);
    strip->_levelsImagesTemplate = platform::Ref<platform::SceneObject>(cell);
    strip->_contents = platform::Ref<platform::Transform>(contents->transform());
    strip->_progressImage = platform::Ref<platform::Image>(line);
    strip->_levelsLenght = length;
    return strip;
  }
};

TEST_P(Strip, ShowsTheBlockThatHoldsThePlayersLevel) {
  const StripCase& c = GetParam();
  LevelsProgress* strip = Build(c.playerLevel, c.length);
  strip->Initialize();
  ASSERT_EQ(strip->cells().size(), c.numbers.size());
  for (size_t i = 0; i < c.numbers.size(); ++i) {
    LevelInfoUI* cell = strip->cells()[i];
    EXPECT_EQ(cell->levelText->text(), c.numbers[i]) << "cell " << i;
    // Cells before the player's level are passed. The current cell is not, so a strip at its first
    // level has no passed mark at all.
    EXPECT_EQ(cell->previousObject->activeSelf(), static_cast<int>(i) < c.passed) << "cell " << i;
    EXPECT_EQ(cell->currentObject->activeSelf(), static_cast<int>(i) == c.current) << "cell " << i;
    // Cells are live copies under the contents, in order.
    EXPECT_EQ(cell->transform()->parent(), strip->_contents.get());
    EXPECT_TRUE(cell->sceneObject()->activeInHierarchy());
  }
  // The expected fill is the current cell's index divided by the length, plus 0.1. Level 7 of 5
  // gives 1 / 5 + 0.1 = 0.3, and level 12 of 4 gives 3 / 4 + 0.1 = 0.85.
  EXPECT_NEAR(strip->_progressImage->fillAmount(), c.fill, 1e-5f);
}

// Blocks follow each other without overlap. For level 12 and length 4, (12 - 1) / 4 is 2 whole
// blocks, so the strip starts at 2 * 4 + 1 = 9 and the player stands at index 3. Levels 5 and 6
// check both sides of a block's edge.
INSTANTIATE_TEST_SUITE_P(Cases, Strip,
                         ::testing::Values(StripCase{1, 5, {"1", "2", "3", "4", "5"}, 0, 0, 0.1f},
                                           StripCase{5, 5, {"1", "2", "3", "4", "5"}, 4, 4, 0.9f},
                                           StripCase{6, 5, {"6", "7", "8", "9", "10"}, 0, 0, 0.1f},
                                           StripCase{7, 5, {"6", "7", "8", "9", "10"}, 1, 1, 0.3f},
                                           StripCase{12, 4, {"9", "10", "11", "12"}, 3, 3, 0.85f}),
                         [](const auto& i) {
                           return "Level" + std::to_string(i.param.playerLevel) + "Of" + std::to_string(i.param.length);
                         });

// A plain test on a parameterised fixture has no parameter, so it must pass its values to Build
// and not call GetParam.
TEST_F(Strip, BuildsOnlyOnce) {
  LevelsProgress* strip = Build(7, 5);
  strip->Initialize();
  // Level 12 belongs to the block from 11 to 15, so a rebuild would change the first number, and a
  // second set of cells would raise the child count to 10.
  progress->_data.playerLevel = 12;
  strip->Initialize();
  EXPECT_EQ(strip->_contents->childCount(), 5u);
  EXPECT_EQ(strip->cells().front()->levelText->text(), "6");
}

TEST_F(Strip, CellsWithoutMarksStillGetTheirNumbers) {
  LevelsProgress* strip = Build(2, 5);
  // A template without marks.
  strip->_levelsImagesTemplate->GetComponent<LevelInfoUI>()->previousObject.reset();
  // Cleared on the template before Initialize, because the cells are copied from it there.
  strip->_levelsImagesTemplate->GetComponent<LevelInfoUI>()->currentObject.reset();
  strip->Initialize();
  // At level 2 the first cell would be marked passed and the second current, so both missing marks
  // are met while the numbers are still written.
  EXPECT_EQ(strip->cells()[1]->levelText->text(), "2");
}

// Needs no fixture, as the label is made by a static function. 9 and 10 sit on either side of the
// change, and 105 shows that longer numbers are not cut to two digits.
TEST(LevelLabel, HasALeadingZeroBelowTen) {
  const std::pair<int, const char*> cases[] = {{1, "LEVEL 01"}, {7, "LEVEL 07"}, {9, "LEVEL 09"},
                                               {10, "LEVEL 10"}, {12, "LEVEL 12"}, {105, "LEVEL 105"}};
  for (auto [n, text] : cases) EXPECT_EQ(game::ui::PanelPlay::LevelLabel(n), text) << n;
}

}  // namespace
