/*
 * These tests drive the drive lister with scripted keys over a changer table fixture, then check
 * the screen cells it drew or the records the fixture reads back. SetUp resets the console and
 * turns on upper-case input, so 'd' and 'D' act alike. A list run ends when Esc is pressed at the
 * list itself; an Esc inside the add or edit form only leaves the form. The editor cases share one
 * test: each resets the console again and closes the lister's scope before the fixture reopens the
 * table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChangerTableFixture.h"
#include "ScreenPicture.h"
#include "ScriptedKeys.h"
#include "console/Console.h"
#include "input/ConsoleInput.h"
#include "input/ReadKey.h"
#include "lists/DriveLister.h"

namespace {

// Screen row of the list's first line; a line reads: mark (col 6), marker
// (col 7), drive letter (col 8), blank, disc number (cols 10 to 12).
constexpr int kFirstLine = 6;

// Gives columns 6 to 12 of one list line, ending in a newline; for example, listRow 2 reads screen
// row 8.
std::string line(int listRow) { return picture(6, kFirstLine + listRow, 12, kFirstLine + listRow); }

class DriveListerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetConsoleForTest();
    theConsoleInput->setUpperCase(true);
  }
};

TEST_F(DriveListerTest, ShowsTitleKeyLineAndOneLinePerPosition) {
  ChangerTableFixture fixture(3);
  DriveLister lister(fixture.table());
  ScriptedKeys keys({kKeyEsc});
  lister.run();
  EXPECT_EQ(picture(5, 3, 31, 5),
            "\xC9\xCD\xB5 Disk Changer Config \xC6\xCD\xBB\n"
            "\xBA <A>dd, <E>dit, <D>elete \xBA\n"
            "\xC7" +
                std::string(25, '\xC4') + "\xB6\n");
  // The cursor starts on the first record, so only that line shows the marker.
  EXPECT_EQ(line(0),
            " \xAF"
            "A   1\n");
  EXPECT_EQ(line(1), "  B   2\n");
  EXPECT_EQ(line(2), "  C   3\n");
  // The row below the last record stays blank.
  EXPECT_EQ(line(3), "       \n");
  EXPECT_EQ(cellChar(5, 18), 0xC8);  // bottom edge on row 18
  EXPECT_EQ(cellAttr(8, 4), 0x1E);   // key letters yellow, descriptions white
  EXPECT_EQ(cellAttr(9, 4), 0x1F);
}

struct EditorCase {
  const char* name;
  int records;
  std::vector<KeyCode> keys;
  const char* tableAfter;  // drive letter and disc number per record, "*" for marked
};

// Each case gives the record count, the keys and the table read back. 'd' toggles a record's mark,
// and Esc drops the marked records. In the first case, A and B stay marked while C is marked and
// then unmarked, which leaves "C3 D4 E5". A record added and left empty reads back as "0".
const EditorCase kEditorCases[] = {
    {"mark two, unmark one, Esc packs", 5, {'d', kKeyDown, 'D', kKeyDown, 'd', 'D', kKeyEsc}, "C3 D4 E5 "},
    {"marks survive list moves", 5, {kKeyEnd, 'd', kKeyHome, 'd', kKeyEsc}, "B2 C3 D4 "},
    {"add, leave the form at once", 2, {'a', kKeyEsc, kKeyEsc}, "A1 B2 0 "},
    {"add and fill both fields", 2, {'A', 'f', kKeyEnter, '4', '2', kKeyEsc, kKeyEsc}, "A1 B2 F42 "},
    {"edit the drive letter", 3, {'E', 'f', kKeyEsc, kKeyEsc}, "F1 B2 C3 "},
    {"Up on the drive letter wraps to the number", 3, {'e', kKeyUp, '7', kKeyEsc, kKeyEsc}, "A7 B2 C3 "},
    {"PgUp on the drive letter wraps too", 3, {'e', kKeyPgUp, '8', kKeyEsc, kKeyEsc}, "A8 B2 C3 "},
    {"Enter on the number wraps to the letter",
     3,
     {'e', kKeyEnter, '5', kKeyEnter, 'q', kKeyEsc, kKeyEsc},
     "Q5 B2 C3 "},
    {"edit after moving",
     5,
     {kKeyDown, kKeyDown, 'E', 'x', kKeyDown, '9', '9', kKeyEsc, kKeyEsc},
     "A1 B2 X99 D4 E5 "},
    {"edit after a page down", 40, {kKeyPgDn, kKeyDown, 'e', 'z', kKeyEsc, kKeyEsc}, nullptr},
    {"other keys do nothing", 2, {'x', '1', kKeyF1, kKeyLeft, kKeyEnter, kKeyEsc}, "A1 B2 "},
};

TEST_F(DriveListerTest, AddEditMarkAndLeave) {
  for (const EditorCase& c : kEditorCases) {
    SCOPED_TRACE(c.name);
    resetConsoleForTest();
    ChangerTableFixture fixture(c.records);
    {
      DriveLister lister(fixture.table());
      std::vector<KeyCode> keys = c.keys;
      keys.push_back('k');  // must still be unread: the last Esc ended the list
      ScriptedKeys scripted(keys);
      lister.run();
      // Reading 'k' proves the lister took no key past the final Esc.
      EXPECT_EQ(readKey(), 'k');
    }
    const std::string after = fixture.reopenAndDescribe();
    if (c.tableAfter != nullptr) {
      EXPECT_EQ(after, c.tableAfter);
    } else {
      // Here the record with disc number 14, reached by PgDn and then Down, must carry the letter
      // Z.
      EXPECT_NE(after.find(" Z14 "), std::string::npos) << after;
    }
  }
}

TEST_F(DriveListerTest, MarkShowsRedDAndEditRedrawsTheLine) {
  ChangerTableFixture fixture(3);
  DriveLister lister(fixture.table());
  ScriptedKeys keys(
      {'d', kKeyDown, 'd', 'd', kKeyDown, 'e', 'g', kKeyEnter, '1', '2', '3', kKeyEsc, kKeyEsc});
  lister.run();
  EXPECT_EQ(line(0), "D A   1\n");
  EXPECT_EQ(cellAttr(6, kFirstLine), 0x14);  // red on blue
  EXPECT_EQ(line(1), "  B   2\n");
  EXPECT_EQ(line(2), " \xAFG 123\n");
  // After the edit, the whole line is back in the list colours and shows none of the form's
  // colours.
  EXPECT_EQ(attributePicture(8, kFirstLine + 2, 12, kFirstLine + 2), "1F1F1F1F1F\n");
}

TEST_F(DriveListerTest, FormEditsInPlaceInRedOnGrey) {
  ChangerTableFixture fixture(3);
  DriveLister lister(fixture.table());
  ScriptedKeys keys({kKeyDown, 'e', 'h'});  // then the keyboard is gone
  // The keys run out while the form is still open, so run() throws and the form stays on screen.
  EXPECT_THROW(lister.run(), EndMode);
  EXPECT_EQ(picture(8, kFirstLine + 1, 12, kFirstLine + 1), "H 2  \n");
  // The letter field and the number field are red on grey (0x74), and the blank between them keeps
  // the list colour. The number sits to the left in the form, while the list puts it on the right.
  EXPECT_EQ(attributePicture(8, kFirstLine + 1, 12, kFirstLine + 1), "741F747474\n");
}

}  // namespace
