// A batch of what the scan found for the library: every name comes back as
// it went in, in order, across a batch filled to its end, a name longer than
// any a file system gives (a disc image may hold one), and a batch emptied
// and filled again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/ScanBatch.h"

using catalog::ScanBatch;
using catalog::ScanEvent;

namespace {

// An entry named `name`: by its host bytes, or (printable ASCII) by its name.
DirectoryEntry entryNamed(const std::string& name, bool printable) {
  DirectoryEntry entry;
  if (printable) {
    entry.name = name;
    entry.nameIsHostName = true;
  } else {
    entry.name = "not the host bytes";
    entry.hostName = name;
  }
  entry.size = name.size();
  entry.mtime = static_cast<int64_t>(name.size()) * 7;
  return entry;
}

// Adds `names` until the batch is full and checks every event it holds.
void fillAndCheck(ScanBatch& batch, const std::vector<std::string>& names) {
  std::vector<std::string> added;
  for (size_t i = 0; !batch.full() && i < names.size(); ++i) {
    if (i % 5 == 4) {
      batch.addDirectoryLeft();
      added.emplace_back();
    }
    batch.add(i % 3 == 0 ? ScanEvent::Kind::DirectoryEntered : ScanEvent::Kind::File,
              entryNamed(names[i], i % 2 == 0));
    added.push_back(names[i]);
  }
  ASSERT_EQ(batch.events().size(), added.size());
  for (size_t i = 0; i < added.size(); ++i) {
    const ScanEvent& event = batch.events()[i];
    EXPECT_EQ(batch.nameOf(event), added[i]) << "event " << i;
    if (event.kind != ScanEvent::Kind::DirectoryLeft) {
      EXPECT_EQ(event.size, added[i].size());
      EXPECT_EQ(event.mtime, static_cast<int64_t>(added[i].size()) * 7);
    }
  }
}

TEST(ScanBatch, EveryNameComesBackWholeAndInOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
  };
  std::vector<std::string> byName;  // filled up to its names' bound
  for (int i = 0; i < 400; ++i) byName.push_back(std::string(100 + i % 50, static_cast<char>('a' + i % 26)));
  std::vector<std::string> longOnes;  // past the room kept for the longest name
  for (size_t length : {10u, 0u, 5000u, 3u, 40000u, 7u}) longOnes.push_back(std::string(length, 'L'));
  const Case cases[] = {
      {"short names, to the bound on events", std::vector<std::string>(600, "F000001.DAT")},
      {"long names, to the bound on their bytes", byName},
      {"names longer than a file system gives", longOnes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScanBatch batch;
    fillAndCheck(batch, c.names);
    // Emptied and filled again, with the room it kept.
    batch.clear();
    EXPECT_TRUE(batch.empty());
    fillAndCheck(batch, c.names);
  }
}

}  // namespace
