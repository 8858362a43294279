/*
 * Damages catalogues, their indexes and the control tables after DataFolder has written them, then
 * checks how the find command reports each case. A broken catalogue must give one "quenfind:
 * DISKINFO\name: reason; skipped" line while good catalogues still list their matches, and the
 * status is kFindError. A missing data directory or a broken control table stops the search with
 * nothing on the output stream. The damage is made by overwriting or cutting bytes, removing
 * files, or copying one table over another.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "DataFolder.h"
#include "FindCommand.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kTagRootLeaf = 0x0A00;  // a fresh one-tag index: the tag's root leaf page
constexpr size_t kPageSize = 512;

// Opening for both reading and writing changes bytes in place without truncating the file.
void overwrite(const fs::path& file, uint64_t offset, const std::string& bytes) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(offset));
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Cuts the given number of bytes off the end of the file.
void shrinkBy(const fs::path& file, uintmax_t bytes) { fs::resize_file(file, fs::file_size(file) - bytes); }

const std::vector<CatalogueRow> kGood = {{"README.TXT", "\\", "1", "20200101"}};
// In tag order the keys are README.TXT (record 1), SETUP.EXE (record 2) and ZIP.ZIP (record 3).
const std::vector<CatalogueRow> kThree = {
    {"README.TXT", "\\A\\", "1", "20200101"}, {"SETUP.EXE", "\\", "2", ""}, {"ZIP.ZIP", "\\", "3", ""}};
// Same record count and same first name as kThree but other names, so kThree's index laid over
// these records names keys the records do not hold.
const std::vector<CatalogueRow> kOtherThree = {
    {"README.TXT", "\\B\\", "1", ""}, {"OTHER.TXT", "\\", "2", ""}, {"ZZZ.ZZZ", "\\", "3", ""}};

struct DamageCase {
  const char* catalogue;
  std::function<void(DataFolder&)> make;
  const char* message;  // what the error line says after the catalogue's name
};

// CD000011 is listed in the disc table but never written, and "../X.DBF" is refused by its name
// alone.
const DamageCase kDamage[] = {
    {"CD000011.DBF", [](DataFolder&) {}, "the catalogue is missing"},
    {"CD000012.DBF",
     [](DataFolder& d) {
       d.writeCatalogue("CD000012.DBF", kThree);
       // The expected message counts 2 whole records left of the 3 the header declares.
       shrinkBy(d.file("DISKINFO/CD000012.DBF"), 40);
     },
     "the catalogue is damaged (cut short: the header counts 3 records, the file holds 2)"},
    {"CD000013.DBF",
     [](DataFolder& d) {
       d.writeCatalogue("CD000013.DBF", kThree);
       overwrite(d.file("DISKINFO/CD000013.CDX"), kTagRootLeaf, std::string(kPageSize, '\xFF'));
     },
     "its index is damaged"},
    {"CD000014.DBF",
     [](DataFolder& d) {
       d.writeCatalogue("CD000014.DBF", kThree);
       fs::remove(d.file("DISKINFO/CD000014.CDX"));
     },
     "its index is missing"},
    {"CD000015.DBF",
     [](DataFolder& d) {
       d.writeCatalogue("CD000015.DBF", kThree);
       shrinkBy(d.file("DISKINFO/CD000015.CDX"), 100);
     },
     "its index is damaged"},
    {"CD000016.DBF",  // the records of another disc under this disc's index
     [](DataFolder& d) {
       d.writeCatalogue("CD000016.DBF", kThree);
       d.writeCatalogue("OTHER.DBF", kOtherThree);
       // Only the DBF is replaced; CD000016.CDX keeps kThree's keys. OTHER.DBF is never listed, so
       // it is not searched.
       fs::copy_file(d.file("DISKINFO/OTHER.DBF"), d.file("DISKINFO/CD000016.DBF"),
                     fs::copy_options::overwrite_existing);
     },
     "its index does not match record"},
    {"CD000017.DBF",  // an index of three records over a table of one
     [](DataFolder& d) {
       d.writeCatalogue("CD000017.DBF", kThree);
       d.writeCatalogue("ONE.DBF", {kThree[0]});
       // ONE.DBF holds only README.TXT. After record 1, the tag reaches SETUP.EXE at record 2, the
       // first record the table lacks, hence "record 2".
       fs::copy_file(d.file("DISKINFO/ONE.DBF"), d.file("DISKINFO/CD000017.DBF"),
                     fs::copy_options::overwrite_existing);
     },
     "its index names record 2, which the catalogue does not hold"},
    {"CD000019.DBF",
     [](DataFolder& d) { fs::copy_file(d.file("CTL/_MDC.DBF"), d.file("DISKINFO/CD000019.DBF")); },
     "not a catalogue (no field FILENAME)"},
    {"../X.DBF", [](DataFolder&) {}, "not a catalogue name"},
};

// The disc table lists the good CD000010 first, then the damaged catalogues in kDamage order, then
// the good CD000018. Error lines therefore come in kDamage order, and matches from both good ends
// still appear.
TEST(FindDamageTest, BrokenCataloguesAreNamedAndSkipped) {
  DataFolder folder;
  std::vector<std::string> names = {"CD000010.DBF"};
  for (const DamageCase& c : kDamage) names.push_back(c.catalogue);
  names.push_back("CD000018.DBF");
  folder.writeCatalogue("CD000010.DBF", kGood);
  folder.writeCatalogue("CD000018.DBF", kGood);
  folder.writeDiscTable(names);
  folder.writeChangerTable({});
  // Damage runs after the changer table is written because CD000019 is a copy of CTL\_MDC.DBF.
  for (const DamageCase& c : kDamage) c.make(folder);

  FindOptions options;
  options.pattern = "*";
  options.dataDirectory = folder.root();
  std::ostringstream out, err;
  // Something matched, yet catalogues were skipped: the status says the
  // search was incomplete, as grep's does; the matches are still written.
  EXPECT_EQ(runFind(options, out, err, MatchWriter::Charset::Utf8), kFindError);
  EXPECT_EQ(out.str(),
            "Catalogue    Seen            Size Date       Path and name\n"
            "CD000010.DBF -                  1 2020-01-01 \\README.TXT\n"
            "CD000018.DBF -                  1 2020-01-01 \\README.TXT\n"
            "2 matches on 2 discs\n");
  std::istringstream lines(err.str());
  for (const DamageCase& c : kDamage) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << c.catalogue << " not reported";
    const std::string lead = std::string("quenfind: DISKINFO\\") + c.catalogue + ": " + c.message;
    // Only the start of each line is compared, so detail may follow the message before ";
    // skipped", whose 9 characters are checked next.
    EXPECT_EQ(line.compare(0, lead.size(), lead), 0) << line;
    EXPECT_EQ(line.substr(line.size() - 9), "; skipped") << line;
  }
  std::string extra;
  // Exactly one error line per damaged catalogue.
  EXPECT_FALSE(std::getline(lines, extra)) << extra;
}

// The root leaf is overwritten as for CD000013, yet a path pattern reads the records, finds
// \A\README.TXT and reports nothing.
TEST(FindDamageTest, ByPathADamagedIndexDoesNotMatter) {
  DataFolder folder;
  folder.writeCatalogue("CD000013.DBF", kThree);
  overwrite(folder.file("DISKINFO/CD000013.CDX"), kTagRootLeaf, std::string(kPageSize, '\xFF'));
  folder.writeDiscTable({"CD000013.DBF"});
  folder.writeChangerTable({});
  FindOptions options;
  options.pattern = "\\A\\*";
  options.matchPath = true;  // by path the records are read, not the index
  options.dataDirectory = folder.root();
  std::ostringstream out, err;
  EXPECT_EQ(runFind(options, out, err, MatchWriter::Charset::Utf8), kFindMatched);
  EXPECT_EQ(err.str(), "");
}

struct FatalCase {
  const char* what;
  std::function<void(DataFolder&, FindOptions&)> make;
  const char* message;
};

// Only "no data directory" changes the options instead of the folder.
const FatalCase kFatal[] = {
    {"no data directory", [](DataFolder& d, FindOptions& o) { o.dataDirectory = d.root() + "/nothing"; },
     "does not exist"},
    {"no CTL", [](DataFolder& d, FindOptions&) { fs::remove_all(d.file("CTL")); },
     "the control directory CTL is missing"},
    {"no DISKINFO", [](DataFolder& d, FindOptions&) { fs::remove_all(d.file("DISKINFO")); },
     "the catalogue directory DISKINFO is missing"},
    {"no disc table", [](DataFolder& d, FindOptions&) { fs::remove(d.file("CTL/_CDNDX.DBF")); },
     "the control table CTL\\_CDNDX.DBF is missing"},
    {"no changer table", [](DataFolder& d, FindOptions&) { fs::remove(d.file("CTL/_MDC.DBF")); },
     "the control table CTL\\_MDC.DBF is missing"},
    {"disc table not a table",
     [](DataFolder& d, FindOptions&) { std::ofstream(d.file("CTL/_CDNDX.DBF"), std::ios::trunc) << "hello"; },
     "the control table CTL\\_CDNDX.DBF is damaged"},
    {"disc table without NDXFILE",
     [](DataFolder& d, FindOptions&) {
       // Copying a catalogue over the disc table leaves a readable table that lacks NDXFILE.
       fs::copy_file(d.file("DISKINFO/CD000001.DBF"), d.file("CTL/_CDNDX.DBF"),
                     fs::copy_options::overwrite_existing);
     },
     "the control table CTL\\_CDNDX.DBF is not as expected (no field NDXFILE)"},
};

TEST(FindDamageTest, MissingControlTablesStopTheSearch) {
  for (const FatalCase& c : kFatal) {
    // Each case needs a fresh folder because its damage removes or replaces control files.
    DataFolder folder;
    folder.writeCatalogue("CD000001.DBF", kGood);
    folder.writeDiscTable({"CD000001.DBF"});
    folder.writeChangerTable({});
    FindOptions options;
    options.pattern = "*";
    options.dataDirectory = folder.root();
    c.make(folder, options);
    std::ostringstream out, err;
    // A fatal error writes no listing at all. The message may sit anywhere in the error text,
    // which must start with the 10 characters "quenfind: ".
    EXPECT_EQ(runFind(options, out, err, MatchWriter::Charset::Utf8), kFindError) << c.what;
    EXPECT_EQ(out.str(), "") << c.what;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << c.what << ": " << err.str();
    EXPECT_EQ(err.str().compare(0, 10, "quenfind: "), 0) << c.what;
  }
}

}  // namespace
