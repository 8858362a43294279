/*
 * Drives the first-run changer dialog with scripted keys and checks what it draws and what it
 * leaves in an empty changer table. Each test resets the console, draws the title bar and builds a
 * fixture table with no records. firstRunSetup either returns after storing one record or throws
 * EndMode, when the answer is no or the scripted keys run out. Fixed answer scripts check the
 * stored record, and screen pictures check the box's text and colours. A seeded random run checks
 * that every ending leaves a table that still opens.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ChangerTableFixture.h"
#include "ScreenPicture.h"
#include "ScriptedKeys.h"
#include "catalog/FirstRunSetup.h"
#include "console/Console.h"
#include "core/EndMode.h"
#include "input/ConsoleInput.h"
#include "screen/TitleBar.h"
#include "tables/DataFileHandler.h"

namespace {

// Columns 16 to 64 of a screen row: the dialog's text window.
std::string dialogRow(int row) { return picture(16, row, 64, row); }
// Pads to 49 characters, the width of columns 16 to 64 inclusive, and adds the newline that ends
// each picture row; longer text would be cut to 49.
std::string padded(std::string text) {
  text.resize(49, ' ');
  return text + "\n";
}

class FirstRunSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetConsoleForTest();
    // Lower-case keys reach the dialog as capitals, so the keys 'e', 'k' and 'c' come back as
    // drive letters E, K and C in the table.
    theConsoleInput->setUpperCase(true);
    drawTitleBar("Quennet");
  }
};

struct AnswerCase {
  std::vector<KeyCode> keys;
  const char* tableAfter;  // nullptr: the dialog ends the run with ClearScreen
};

// In the first case 'x', '1', Enter and Down come before the 'n' that ends the dialog; "C-5" shows
// that a minus sign is taken into the disc number.
const AnswerCase kAnswers[] = {
    {{'x', '1', kKeyEnter, kKeyDown, 'n'}, nullptr},
    {{'N'}, nullptr},
    {{'y', kKeyEnter, 'e', kKeyEnter, kKeyEnter}, "E0 "},  // Enter on no letter asks again
    {{'Y', 'k', kKeyEnter, '1', '2', kKeyEnter}, "K12 "},
    {{'y', 'c', kKeyEnter, '-', '5', kKeyEnter}, "C-5 "},
};

TEST_F(FirstRunSetupTest, AnswersAndWhatTheTableHoldsAfterwards) {
  for (const AnswerCase& c : kAnswers) {
    SCOPED_TRACE(c.tableAfter ? c.tableAfter : "declined");
    // Resets the screen for each case, so that the picture taken next is the screen before the
    // box, which the stored cases compare against afterwards.
    SetUp();
    const std::string screenBefore = picture(1, 1, 80, 25);
    ChangerTableFixture fixture(0);
    ScriptedKeys keys(c.keys);
    if (c.tableAfter == nullptr) {
      try {
        firstRunSetup(fixture.table());
        ADD_FAILURE() << "the dialog did not end the run";
      } catch (EndMode mode) {
        EXPECT_EQ(mode, EndMode::ClearScreen);
      }
      EXPECT_EQ(fixture.table().recCount(), 0);
      // The prompt row shows the script's last key, the answer that ended the dialog, after the
      // question.
      EXPECT_EQ(dialogRow(13),
                padded(" Add disk now (Y/N)? " + std::string(1, static_cast<char>(c.keys.back()))));
    } else {
      firstRunSetup(fixture.table());
      EXPECT_EQ(picture(1, 1, 80, 25), screenBefore);  // the box is gone
      EXPECT_EQ(fixture.reopenAndDescribe(), c.tableAfter);
    }
  }
}

TEST_F(FirstRunSetupTest, IntroductionInTheBox) {
  ChangerTableFixture fixture(0);
  ScriptedKeys keys({'n'});
  EXPECT_THROW(firstRunSetup(fixture.table()), EndMode);
  EXPECT_EQ(picture(22, 6, 57, 6), "\xB5 Multi-Disk Changer Configuration \xC6\n");
  EXPECT_EQ(dialogRow(7), padded(""));
  EXPECT_EQ(dialogRow(8), padded(" If you do not wish to index CDROMs at this"));
  EXPECT_EQ(dialogRow(9), padded(" time, you should abort now."));
  EXPECT_EQ(dialogRow(10), padded(" If you have multi-disk changers, you"));
  EXPECT_EQ(dialogRow(11), padded(" should define each disk using this program"));
  EXPECT_EQ(dialogRow(12), padded(" before using Tamsel."));
  EXPECT_EQ(dialogRow(13), padded(" Add disk now (Y/N)? n"));
  EXPECT_EQ(cellAttr(20, 8), 0x1E);  // yellow on blue
}

TEST_F(FirstRunSetupTest, DriveLetterAndDiscNumberFields) {
  ChangerTableFixture fixture(0);
  ScriptedKeys keys({'y', 'e', kKeyEnter});  // then the keyboard is gone
  EXPECT_THROW(firstRunSetup(fixture.table()), EndMode);
  EXPECT_EQ(dialogRow(7), padded(""));
  EXPECT_EQ(dialogRow(8), padded(" Enter the drive letter of the first CDROM: "));
  EXPECT_EQ(dialogRow(9), padded(" Drive Letter: E"));
  EXPECT_EQ(dialogRow(10), padded(""));
  EXPECT_EQ(dialogRow(11), padded(" If this drive letter corresponds to more"));
  EXPECT_EQ(dialogRow(12), padded(" than one disk, enter the disk number;"));
  EXPECT_EQ(dialogRow(13), padded(" otherwise, enter zero."));
  EXPECT_EQ(dialogRow(14), padded("  Disk Number: 0"));
  EXPECT_EQ(attributePicture(30, 9, 32, 9), "1E741E\n");  // entry area: red on grey
  EXPECT_EQ(attributePicture(30, 14, 34, 14), "1E7474741E\n");
  EXPECT_EQ(fixture.table().recCount(), 0);
}

// Y and N are rarer than the rest so that runs reach the fields.
const KeyCode kKeyPool[] = {
    'e',      'Z',       'q',       '0',       '7',           '-',        ' ',        '~',    1,
    127,      255,       kKeyEnter, kKeyEnter, kKeyBackspace, kKeyEsc,    kKeyHome,   kKeyUp, kKeyPgUp,
    kKeyLeft, kKeyRight, kKeyEnd,   kKeyDown,  kKeyPgDn,      kKeyInsert, kKeyDelete,
};

TEST_F(FirstRunSetupTest, RandomKeysEndInOneOfThreeWaysWithAReadableTable) {
  // A fixed seed presses the same keys on every run, so a failing round can be repeated.
  std::mt19937 random(7031);
  std::uniform_int_distribution<size_t> pick(0, std::size(kKeyPool) - 1);
  std::uniform_int_distribution<int> percent(0, 99);
  const KeyCode answers[] = {'y', 'Y', 'n', 'N'};
  size_t keysRead = 0;
  int stored = 0, ended = 0;
  // Rounds go on until 6000 keys have been consumed in all, counted from what each script has
  // left, so a round that ends early on a no adds only the keys it read.
  for (int round = 0; keysRead < 6000; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    resetConsoleForTest();
    ChangerTableFixture fixture(0);
    std::vector<KeyCode> keys;
    for (int i = 0; i < 60; ++i)
      keys.push_back(percent(random) < 8 ? answers[percent(random) % 4] : kKeyPool[pick(random)]);
    ScriptedKeys scripted(keys);
    long wantRecords = 1;
    try {
      firstRunSetup(fixture.table());
      ++stored;
    } catch (EndMode) {
      wantRecords = 0;  // declined, or the keys ran out
      ++ended;
    }
    keysRead += keys.size() - scripted.remaining();
    EXPECT_EQ(fixture.table().recCount(), wantRecords);
    // Whatever the ending, the table must still reopen and the data file handler must report no
    // negative error code.
    ASSERT_NE(fixture.reopenAndDescribe(), "(does not open)");
    ASSERT_GE(theDataFileHandler.errorCode(), 0);
  }
  // Both endings must occur at least once, so the key mix reaches the fields and also ends the
  // run.
  EXPECT_GT(stored, 0);
  EXPECT_GT(ended, 0);
}

}  // namespace
