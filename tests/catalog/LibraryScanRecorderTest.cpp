// The library's recorder fed as a scan feeds it: every row of the disc gets
// the path of the directory the scan was in, whether it is the first row,
// comes after a directory entered or left (empty ones, siblings whose paths
// are as long as each other, names that are not UTF-8) or lies in a
// directory that runs on across the recorder's batches and the name packs;
// every name is the entry's own bytes, also where its code page 437 form is
// as long but not the same; and each name pack shows every row with the
// path its file row has.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "catalog/LibraryScanRecorder.h"
#include "catalog/ScanBatch.h"
#include "library/HostText.h"
#include "library/Library.h"
#include "library/NamePack.h"
#include "library/Sqlite.h"
#include "platform/Cp437.h"

namespace {

// One step of a scan: a directory entered (its name), a file found (its
// name) or the directory left (an empty name).
struct Step {
  enum Kind { Enter, File, Leave } kind;
  std::string name;
};

Step enter(std::string name) { return {Step::Enter, std::move(name)}; }
Step file(std::string name) { return {Step::File, std::move(name)}; }
Step leave() { return {Step::Leave, {}}; }

// A host text as the file table keeps it: its UTF-8 form, "|", and its own
// bytes when those are not UTF-8.
std::string stored(const std::string& host) {
  return library::isValidUtf8(host) ? host + "|" : library::displayForm(host) + "|" + host;
}

// The rows the steps make, one a line: "path|name|d" (directory) or
// "path|name|f", each text as stored(), worked out apart from the recorder.
std::string expectedRows(const std::vector<Step>& steps) {
  std::vector<std::string> directories;
  std::string rows;
  for (const Step& step : steps) {
    if (step.kind == Step::Leave) {
      directories.pop_back();
      continue;
    }
    std::string path;
    for (const std::string& directory : directories) path += "/" + directory;
    if (path.empty()) path = "/";
    rows += stored(path) + "|" + stored(step.name) + (step.kind == Step::Enter ? "|d\n" : "|f\n");
    if (step.kind == Step::Enter) directories.push_back(step.name);
  }
  return rows;
}

// The disc's rows as they read back, in id order, in the same form.
std::string recordedRows(library::Library& lib) {
  library::Statement rows =
      lib.database().prepare("SELECT path, path_bytes, name, name_bytes, is_dir FROM file ORDER BY id");
  std::string out;
  while (rows.step()) {
    for (int column = 0; column < 4; ++column) out += std::string(rows.blob(column)) + "|";
    out += rows.integer(4) ? "d\n" : "f\n";
  }
  return out;
}

// Each row of every name pack whose path is not its file row's, one a line.
std::string packPathsDiffering(library::Library& lib) {
  library::Statement packs =
      lib.database().prepare("SELECT first_id, rows, pack FROM name_pack ORDER BY first_id");
  library::Statement paths = lib.database().prepare("SELECT path FROM file WHERE id = ?1");
  std::string out;
  int64_t packsRead = 0;
  while (packs.step()) {
    ++packsRead;
    library::NamePackReader reader;
    if (!reader.open(packs.blob(2), packs.integer(1))) {
      out += "pack " + std::to_string(packs.integer(0)) + " does not open\n";
      continue;
    }
    for (uint32_t i = 0; i < reader.rows(); ++i) {
      library::PackRow row;
      const int64_t id = packs.integer(0) + i;
      paths.bind(1, id);
      if (!reader.row(i, row) || !paths.step() || row.path != paths.text(0))
        out += "row " + std::to_string(id) + ": " + std::string(row.path) + "\n";
      paths.reset();
    }
  }
  if (packsRead == 0) out += "no packs\n";
  return out;
}

// Feeds the steps to the recorder in entries filled as a directory search
// fills them, one entry reused: the name in code page 437 beside the host
// name, and whether the two are the same bytes.
void scan(catalog::LibraryScanRecorder& recorder, const std::vector<Step>& steps) {
  DirectoryEntry entry;
  entry.size = 7;
  entry.mtime = 1500000000;
  for (const Step& step : steps) {
    entry.hostName = step.name;
    entry.nameIsHostName = fileNameToCp437(entry.hostName, entry.name);
    if (step.kind == Step::Enter) recorder.directoryEntered(entry);
    if (step.kind == Step::File) recorder.fileFound(entry);
    if (step.kind == Step::Leave) recorder.directoryLeft();
  }
}

// `count` files named long enough that a pack holds a hundred or so.
std::vector<Step> manyFiles(int count) {
  std::vector<Step> steps;
  for (int i = 0; i < count; ++i)
    steps.push_back(
        file("File " + std::to_string(i) + " of a directory that runs on " + std::string(200, 'x')));
  return steps;
}

std::vector<Step> joined(std::vector<std::vector<Step>> parts) {
  std::vector<Step> steps;
  for (const auto& part : parts) steps.insert(steps.end(), part.begin(), part.end());
  return steps;
}

}  // namespace

TEST(LibraryScanRecorder, EveryRowHasThePathTheScanWasIn) {
  const int kLong = static_cast<int>(catalog::ScanBatch::kEvents) * 3 + 5;
  const struct {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"files of the root, a directory's, the root's again",
       {file("first"), file("second"), enter("Docs"), file("a"), file("b"), leave(), file("third")}},
      {"a directory first, then deeper and back out by two",
       {enter("A"), enter("B"), file("in B"), leave(), leave(), file("in the root")}},
      {"empty directories, one in another, then siblings of one length",
       {enter("Empty"), leave(), enter("Outer"), enter("Inner"), leave(), leave(), enter("Same"),
        enter("AAA"), file("x"), leave(), enter("BBB"), file("y"), leave(), enter("CCC"), leave(),
        file("after CCC"), leave(), file("last")}},
      {"paths and names that are not UTF-8 beside siblings of their length",
       {enter("Bad \xFE"), file("Caf\xE9"), file("ok"), leave(), enter("Bad x"), file("Caf\xE9"), leave(),
        enter("Caf\xC3\xA9"), file("\xFF"), leave()}},
      {"names whose code page 437 form differs though it is as long, among plain ones",
       {file("tab\tname"), file("plain"), file("ctl\x01"), file("DEL\x7F"), file("Caf\xC3\xA9"),
        file("~ 20 !"), enter("dir\x1F"), file("Caf\xE9"), leave()}},
      {"a directory running on across batches and packs, ending the scan empty",
       joined({{enter("Long")},
               manyFiles(kLong),
               {leave(), enter("Long2")},
               manyFiles(3),
               {leave(), enter("End")}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder("quennet-recorder");
    library::Library lib;
    ASSERT_TRUE(lib.openForWriting(folder.file("LIBRARY.DB")).ok);
    {
      catalog::LibraryScanRecorder recorder(lib, "CD000001.DBF");
      scan(recorder, c.steps);
      ASSERT_TRUE(recorder.commit(library::DiscPlace{"E", 0}, true, {})) << recorder.problem();
    }
    EXPECT_EQ(recordedRows(lib), expectedRows(c.steps));
    EXPECT_EQ(packPathsDiffering(lib), "");
  }
}
