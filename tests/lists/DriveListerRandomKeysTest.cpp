#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ChangerTableFixture.h"
#include "ScriptedKeys.h"
#include "console/Console.h"
#include "core/EndMode.h"
#include "input/ConsoleInput.h"
#include "lists/DriveLister.h"
#include "tables/DataFileHandler.h"

namespace {

// Keys that do something somewhere in the editor, and some that do nothing;
// Esc is rare so that a run lasts a while before it ends the list.
const KeyCode kKeyPool[] = {
    'A',       'a',       'E',           'e',      'D',        'd',        'f',      'Z',
    '0',       '7',       '-',           ' ',      '~',        1,          127,      200,
    255,       kKeyEnter, kKeyBackspace, kKeyTab,  kKeyHome,   kKeyUp,     kKeyPgUp, kKeyLeft,
    kKeyRight, kKeyEnd,   kKeyDown,      kKeyPgDn, kKeyInsert, kKeyDelete, kKeyF1,   kKeyF10,
};

std::vector<KeyCode> randomKeys(std::mt19937& random, size_t count) {
  std::uniform_int_distribution<size_t> pick(0, std::size(kKeyPool) - 1);
  std::uniform_int_distribution<int> percent(0, 99);
  std::vector<KeyCode> keys;
  for (size_t i = 0; i < count; ++i) keys.push_back(percent(random) < 2 ? kKeyEsc : kKeyPool[pick(random)]);
  return keys;
}

// The table opens again through a fresh handle, every record reads, and the
// engine has raised no error on the way.
void expectReadableTable(ChangerTableFixture& fixture) {
  ASSERT_NE(fixture.reopenAndDescribe(), "(does not open)");
  EXPECT_GE(theDataFileHandler.errorCode(), 0);
}

TEST(DriveListerRandomKeysTest, ThousandsOfRandomKeysLeaveAReadableTable) {
  theConsoleInput->setUpperCase(true);
  std::mt19937 random(20240605);
  ChangerTableFixture fixture(6);
  size_t keysRead = 0;
  int runs = 0, leftWithEsc = 0;
  while (keysRead < 6000) {
    SCOPED_TRACE("run " + std::to_string(runs++));
    resetConsoleForTest();
    const std::vector<KeyCode> keys = randomKeys(random, 400);
    DriveLister lister(fixture.table());
    ScriptedKeys scripted(keys);
    try {
      lister.run();  // ends on an Esc outside a form
      ++leftWithEsc;
    } catch (EndMode) {
      // The keys ran out: the keyboard is gone.
    }
    keysRead += keys.size() - scripted.remaining();
    expectReadableTable(fixture);
    if (HasFailure()) return;
  }
  EXPECT_GT(leftWithEsc, 0);
  EXPECT_LT(leftWithEsc, runs);
}

// The changer table as the editor should leave it, kept beside the editor and
// moved by the same keys: one row per record, in record order.
struct ModelRow {
  std::string drive;
  int disc;
  bool marked;
};

class ChangerModel {
 public:
  explicit ChangerModel(int records) {
    for (int i = 1; i <= records; ++i)
      rows_.push_back({std::string(1, static_cast<char>('A' + (i - 1) % 26)), i, false});
  }

  // A list run starts on record 1.
  void startRun() { current_ = 1; }
  long count() const { return static_cast<long>(rows_.size()); }
  void down() { current_ = std::min(current_ + 1, std::max(count(), 1L)); }
  void up() { current_ = std::max(current_ - 1, 1L); }
  void home() { current_ = 1; }
  void end() { current_ = std::max(count(), 1L); }
  void toggleMark() { rows_[current_ - 1].marked = !rows_[current_ - 1].marked; }
  ModelRow& currentRow() { return rows_[current_ - 1]; }
  void append() {
    rows_.push_back({"", 0, false});
    end();
  }
  void removeMarked() {
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [](const ModelRow& r) { return r.marked; }),
                rows_.end());
  }
  // In the form of ChangerTableFixture::reopenAndDescribe.
  std::string describe() const {
    std::string all;
    for (const ModelRow& r : rows_) all += (r.marked ? "*" : "") + r.drive + std::to_string(r.disc) + " ";
    return all;
  }

 private:
  std::vector<ModelRow> rows_;
  long current_ = 1;
};

std::string keyName(KeyCode key) {
  switch (key) {
    case kKeyEsc:
      return "Esc";
    case kKeyEnter:
      return "Enter";
    case kKeyUp:
      return "Up";
    case kKeyDown:
      return "Down";
    case kKeyHome:
      return "Home";
    case kKeyEnd:
      return "End";
    default:
      return std::string(1, static_cast<char>(key));
  }
}

// One list run of random steps, written into keys and played on the model at
// the same time. Each step leaves the editor in the list, not in a form.
// Cursor moves, D, E and A with typed field input; the run ends with Esc
// (which packs) or, when leaveWithEsc is false, with the keyboard gone.
std::vector<KeyCode> modelledRun(std::mt19937& random, ChangerModel& model, bool leaveWithEsc) {
  std::uniform_int_distribution<int> step(0, 9), coin(0, 1), digitCount(1, 3), letter(0, 25), digit(0, 9);
  std::vector<KeyCode> keys;
  auto typedLetter = [&](std::string& drive) {
    const int l = letter(random);
    keys.push_back(coin(random) ? 'A' + l : 'a' + l);  // the reader upper-cases it
    drive = std::string(1, static_cast<char>('A' + l));
  };
  auto typedNumber = [&](int& disc) {
    disc = 1 + digit(random) % 9;
    keys.push_back('0' + disc);
    for (int n = digitCount(random); n > 1; --n) {
      const int d = digit(random);
      keys.push_back('0' + d);
      disc = disc * 10 + d;
    }
  };
  auto command = [&](char upper) { keys.push_back(coin(random) ? upper : upper - 'A' + 'a'); };
  model.startRun();
  for (int steps = 0; steps < 30; ++steps) {
    const int kind = step(random);
    if (kind <= 3) {
      const KeyCode moves[] = {kKeyDown, kKeyUp, kKeyHome, kKeyEnd};
      keys.push_back(moves[kind]);
      if (kind == 0) model.down();
      if (kind == 1) model.up();
      if (kind == 2) model.home();
      if (kind == 3) model.end();
    } else if (kind <= 5) {
      if (model.count() == 0) continue;
      command('D');
      model.toggleMark();
    } else if (kind <= 8) {
      if (model.count() == 0) continue;
      command('E');
      ModelRow& row = model.currentRow();
      const int form = digit(random) % 4;
      if (form == 1 || form == 2) typedLetter(row.drive);
      if (form >= 2) {
        keys.push_back(kKeyEnter);
        typedNumber(row.disc);
      }
      keys.push_back(kKeyEsc);
    } else {
      command('A');
      model.append();
      if (coin(random)) {
        ModelRow& row = model.currentRow();
        typedLetter(row.drive);
        keys.push_back(kKeyEnter);
        typedNumber(row.disc);
      }
      keys.push_back(kKeyEsc);
    }
  }
  if (leaveWithEsc) {
    keys.push_back(kKeyEsc);
    model.removeMarked();
  }
  return keys;
}

// Random edits, marks, additions and cursor moves, checked after every run
// against the model: an edit or mark that lands on another record, a lost
// addition or a pack that removes the wrong records shows as a difference.
TEST(DriveListerRandomKeysTest, RandomEditsMatchAModelOfTheRows) {
  theConsoleInput->setUpperCase(true);
  std::mt19937 random(20261214);
  ChangerTableFixture fixture(6);
  ChangerModel model(6);
  std::uniform_int_distribution<int> percent(0, 99);
  for (int run = 0; run < 60; ++run) {
    resetConsoleForTest();
    const bool leaveWithEsc = percent(random) < 70;
    const std::vector<KeyCode> keys = modelledRun(random, model, leaveWithEsc);
    std::string script;
    for (KeyCode k : keys) script += keyName(k) + " ";
    SCOPED_TRACE("run " + std::to_string(run) + ": " + script);
    {
      DriveLister lister(fixture.table());
      ScriptedKeys scripted(keys);
      try {
        lister.run();
        EXPECT_TRUE(leaveWithEsc) << "the list ended before the keys ran out";
      } catch (EndMode) {
        EXPECT_FALSE(leaveWithEsc) << "the list did not end on its last Esc";
      }
    }
    EXPECT_EQ(fixture.reopenAndDescribe(), model.describe());
    if (HasFailure()) return;
  }
}

}  // namespace
