// A table held in memory (MemoryFileStore) and the same table on disc: the
// same steps give the same bytes in the data, memo and index files, and a
// file that fails brings the same error to the caller either way. The table
// is "X:\T.DBF" in both places (drive X: is the test's folder), so that the
// reports name it alike.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>

#include "FaultingFileStore.h"
#include "TableTestSupport.h"
#include "platform/FileFaults.h"
#include "platform/MemoryFileStore.h"
#include "tables/engine/Data4.h"
#include "tables/engine/Field4.h"
#include "tables/engine/Field4info.h"
#include "tables/engine/Tag4info.h"

using namespace tabletest;

namespace {

const char* const kTable = "X:\\T.DBF";
// The table's files, and the copy a pack writes before it takes the table's place.
const char* const kFileNames[] = {"X:\\T.DBF", "X:\\T.FPT", "X:\\T.CDX", "X:\\T.DBF~"};

// Drive X: is `folder` while the object lives.
class DriveX {
 public:
  explicit DriveX(const std::string& folder) { setenv("QUENNET_DRIVE_X", folder.c_str(), 1); }
  ~DriveX() { unsetenv("QUENNET_DRIVE_X"); }
  DriveX(const DriveX&) = delete;
  DriveX& operator=(const DriveX&) = delete;
};

using Script = std::function<void(Code4&)>;

// A table with a memo and two tags, as the program keeps one: made and
// filled, reopened, a record changed, one marked and packed away, a memo
// searched for, one more record after the pack. Stops at the first failure.
void madeChangedAndPacked(Code4& context) {
  Field4info fields(context);
  fields.add("NAME", 'C', 12, 0);
  fields.add("SIZE", 'N', 8, 0);
  fields.add("KEEP", 'L', 1, 0);
  fields.add("NOTE", 'M', 0, 0);
  Tag4info tags(context);
  tags.add("NAME", "UPPER(NAME)", nullptr, 0, 0);
  tags.add("SIZE", "SIZE", "KEEP", 0, 1);
  Data4 data;
  if (data.create(context, kTable, fields, &tags) != 0) return;
  Field4 name, size, keep;
  Field4memo note;
  name.init(data, "NAME");
  size.init(data, "SIZE");
  keep.init(data, "KEEP");
  note.init(data, "NOTE");
  const size_t memoLengths[] = {0, 1, 56, 57, 64, 600, 3};
  for (int i = 0; i < 7; ++i) {
    if (data.appendStart(0) != 0) return;
    name.assign(("file" + std::to_string(7 - i)).c_str());
    size.assignInt(i * 1000 - 2000);
    keep.assign(i % 2 == 0 ? "T" : "F");
    const std::string text(memoLengths[i], static_cast<char>('a' + i));
    note.assign(text.data(), text.size());
    if (data.append() != 0) return;
  }
  if (data.close() != 0 || data.open(context, kTable) != 0) return;
  name.init(data, "NAME");
  note.init(data, "NOTE");
  if (data.go(3) != 0) return;
  name.assign("CHANGED");
  note.assign("a memo written anew at the end of the memo file");
  if (data.go(5) != 0) return;
  data.deleteRec();
  if (data.pack() != 0) return;
  if (data.findMemo("NOTE", "ggg", 3) <= 0) return;
  if (data.appendBlank() != 0) return;
  name.assign("after pack");
  note.assign("after pack");
  data.close();
}

// A sample table of the fixtures with its memo and index files: opened,
// changed, marked and packed.
void sampleChanged(Code4& context) {
  Data4 data;
  if (data.open(context, kTable) != 0) return;
  Field4memo root;
  root.init(data, "ROOTDIR");
  if (data.go(1) != 0) return;
  root.assign("a new root listing");
  if (data.appendBlank() != 0) return;
  if (data.go(2) != 0) return;
  data.deleteRec();
  if (data.pack() != 0) return;
  data.close();
}

// What a run left: the context's error, its reports, the faults that did
// not fire, and the bytes of every file it left ("none" for a missing one).
struct Outcome {
  int faultsLeft = 0;
  int code = 0;
  int systemError = 0;
  std::vector<std::string> reports;
  std::map<std::string, std::string> files;
};

std::string contents(FileStore& files, const std::string& name) {
  std::unique_ptr<File> file = files.open(name, File::Mode::ReadOnly, nullptr);
  if (!file) return "none";
  std::string bytes(static_cast<size_t>(file->size()), '\0');
  if (file->read(0, bytes.data(), bytes.size()) != static_cast<long>(bytes.size())) return "unreadable";
  return bytes;
}

// Runs `script` on the files in `files`, the context's clock fixed; the
// faults still waiting are then dropped and the files read from `reader`
// (the store without faults).
Outcome run(FileStore& files, FileStore& reader, const Script& script) {
  Outcome outcome;
  {
    RecordingContext rc;
    rc.context.setFiles(files);
    rc.context.setToday([] { return CivilDate{2026, 12, 14}; });
    script(rc.context);
    rc.context.closeAll();
    outcome.code = rc.context.errorCode();
    outcome.systemError = rc.context.systemError();
    outcome.reports = rc.reporter.reports;
  }
  outcome.faultsLeft = waitingFileFaults();
  clearFileFaults();
  for (const char* name : kFileNames) outcome.files[name] = contents(reader, name);
  return outcome;
}

// Where two files first differ, or "" when they are the same.
std::string difference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
         std::to_string(at);
}

void expectSame(const Outcome& memory, const Outcome& disc) {
  EXPECT_EQ(memory.code, disc.code);
  EXPECT_EQ(memory.systemError, disc.systemError);
  EXPECT_EQ(memory.reports, disc.reports);
  for (const auto& [name, bytes] : disc.files)
    EXPECT_EQ(difference(memory.files.at(name), bytes), "") << name;
}

// A memory store and a folder as drive X:, with the same files in both.
struct BothPlaces {
  void put(const std::string& name, const std::string& bytes) {
    memory.put(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    writeFile(dir.file(name.substr(3)), bytes);
  }
  Outcome inMemory(const Script& script) { return run(faultingMemory, memory, script); }
  Outcome onDisc(const Script& script) { return run(hostFileStore(), hostFileStore(), script); }

  TempDir dir;
  DriveX drive{dir.path()};
  MemoryFileStore memory;
  FaultingFileStore faultingMemory{memory};
};

TEST(MemoryTableTest, AMadeTableHasTheSameBytesInMemoryAsOnDisc) {
  BothPlaces places;
  const Outcome disc = places.onDisc(madeChangedAndPacked);
  const Outcome memory = places.inMemory(madeChangedAndPacked);
  ASSERT_EQ(disc.code, 0) << (disc.reports.empty() ? "" : disc.reports[0]);
  for (const char* name : {"X:\\T.DBF", "X:\\T.FPT", "X:\\T.CDX"}) EXPECT_NE(disc.files.at(name), "none");
  EXPECT_EQ(disc.files.at("X:\\T.DBF~"), "none");
  expectSame(memory, disc);
}

TEST(MemoryTableTest, ASampleTableChangesToTheSameBytesInMemoryAsOnDisc) {
  BothPlaces places;
  for (const char* extension : {".DBF", ".FPT", ".CDX"})
    places.put(std::string("X:\\T") + extension, readFile(fixturePath(std::string("CTL_CDNDX") + extension)));
  const Outcome disc = places.onDisc(sampleChanged);
  const Outcome memory = places.inMemory(sampleChanged);
  ASSERT_EQ(disc.code, 0) << (disc.reports.empty() ? "" : disc.reports[0]);
  EXPECT_NE(disc.files.at("X:\\T.DBF"), readFile(fixturePath("CTL_CDNDX.DBF")));
  expectSame(memory, disc);
}

// Each fault fails one operation of one file on its way; whichever it is,
// the caller gets the error it gets from the files of this machine.
TEST(MemoryTableTest, AFailingFileReachesTheCallerAsOnDisc) {
  struct Case {
    const char* what;
    FileOperation operation;
    int nth;
    int errorNumber;
    const char* pathPart;
    int code;
  };
  const Case cases[] = {
      {"the index cannot be made", FileOperation::Open, 1, EACCES, "T.CDX", -20},
      {"the memo file cannot be made", FileOperation::Write, 1, EROFS, "T.FPT", -20},
      {"the data file cannot be made", FileOperation::Write, 1, ENOSPC, "T.DBF", -20},
      {"an append", FileOperation::Write, 4, ENOSPC, "T.DBF", -80},
      {"an appended memo", FileOperation::Write, 5, EFBIG, "T.FPT", -80},
      {"the index at close", FileOperation::Write, 2, EIO, "T.CDX", -80},
      {"the header at reopening", FileOperation::Read, 1, EIO, "T.DBF", -70},
      {"the memo file at reopening", FileOperation::Open, 2, EMFILE, "T.FPT", -70},
      {"the packed copy", FileOperation::Open, 1, EACCES, "T.DBF~", -20},
      {"writing the packed copy", FileOperation::Write, 2, ENOSPC, "T.DBF~", -80},
      {"the packed copy taking the table's place", FileOperation::Rename, 1, EACCES, "T.DBF~", -80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BothPlaces places;
    injectFileFault(c.operation, c.nth, c.errorNumber, c.pathPart);
    const Outcome disc = places.onDisc(madeChangedAndPacked);
    injectFileFault(c.operation, c.nth, c.errorNumber, c.pathPart);
    const Outcome memory = places.inMemory(madeChangedAndPacked);
    EXPECT_EQ(disc.faultsLeft, 0);
    EXPECT_EQ(memory.faultsLeft, 0);
    EXPECT_EQ(disc.code, c.code);
    EXPECT_EQ(disc.systemError, c.errorNumber);
    expectSame(memory, disc);
  }
}

}  // namespace
