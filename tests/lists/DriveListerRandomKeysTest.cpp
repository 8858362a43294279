#include <gtest/gtest.h>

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

}  // namespace
