// Files written by this engine, read back by an independent reader: the
// XBase::Index module of Perl's DBD::XBase, run as a separate program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

#include "CdxTestSupport.h"
#include "TempFolder.h"
#include "tables/cdx/CdxKey.h"

namespace engine {
namespace {

using namespace cdxtest;

// The tests assert this instead of skipping, so a machine without the Perl module fails them.
bool readerInstalled() { return std::system("perl -MXBase::Index -e 1 >/dev/null 2>&1") == 0; }

// Collects all of the command's standard output; if popen fails the result is empty, which then
// fails the comparison.
std::string runCommand(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  size_t n = 0;
  while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  if (pipe) pclose(pipe);
  return out;
}

// Standard error is discarded so that only the listing is compared; only the script and file paths
// are quoted.
std::string runReader(const std::string& file, const std::string& tag, const std::string& type) {
  return runCommand("perl '" CDX_TEST_DIR "/cdx_dump.pl' '" + file + "' " + tag + " " + type +
                    " 2>/dev/null");
}

// Removes trailing blanks; an all-blank text becomes empty because npos + 1 wraps to 0.
std::string rstrip(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// path_ is initialised after folder_ because members initialise in declaration order.
class TempDir {
 public:
  const std::string& path() const { return path_; }

 private:
  TempFolder folder_{"quennet-cdx"};
  std::string path_ = folder_.string();
};

// Stems with optional numbers and extensions, cut and padded to 12 bytes, give many repeated
// names.
std::string randomName(std::mt19937& random) {
  static const char* kStems[] = {"README", "SETUP", "DATA", "IMG_", "CHAP", "X", "INSTALL"};
  static const char* kExtensions[] = {".TXT", ".EXE", ".DAT", ".JPG", ""};
  std::string name = kStems[random() % 7];
  if (random() % 2) name += std::to_string(random() % 300);
  name += kExtensions[random() % 5];
  return padded(name.substr(0, 12), 12);
}

// 5000 random names (many repeated) appended with growing record numbers,
// then 1000 of them removed; the second tag holds the same pairs with
// record numbers past 65535, which need four-byte leaf entries.
TEST(CdxReaderTest, IndependentReaderListsWhatWeWrote) {
  ASSERT_TRUE(readerInstalled()) << "perl's XBase::Index is not installed (scripts/setup.sh installs it)";
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string path = dir.path() + "/CD000001.CDX";
  const uint32_t kBig = 100000;
  TagModel model(false, false);
  TagModel bigModel(false, false);
  {
    EngineError error;
    std::unique_ptr<CdxIndex> index =
        CdxIndex::create(path, {tagSpec("FILENAME", 12), tagSpec("BIGREC", 12)}, error);
    ASSERT_TRUE(index);
    std::mt19937 random(11);
    std::vector<Pair> added;
    for (uint32_t r = 1; r <= 5000; ++r) {
      std::string name = randomName(random);
      ASSERT_TRUE(index->tag(0).insert(name, r, error));
      ASSERT_TRUE(index->tag(1).insert(name, kBig + r, error));
      model.insert(name, r);
      bigModel.insert(name, kBig + r);
      added.emplace_back(name, r);
    }
    // Shuffling makes the 1000 removals fall across the whole key range.
    std::shuffle(added.begin(), added.end(), random);
    for (size_t i = 0; i < 1000; ++i) {
      ASSERT_TRUE(index->tag(0).remove(added[i].first, added[i].second, error));
      ASSERT_TRUE(index->tag(1).remove(added[i].first, kBig + added[i].second, error));
      model.remove(added[i].first, added[i].second);
      bigModel.remove(added[i].first, kBig + added[i].second);
    }
    ASSERT_TRUE(index->flush(error));
  }
  const std::pair<const char*, const TagModel*> kTags[] = {{"FILENAME", &model}, {"BIGREC", &bigModel}};
  for (const auto& tag : kTags) {
    std::string want;
    // Each expected line holds the key without trailing blanks, a tab and the record number.
    for (const Pair& p : tag.second->inTagOrder())
      want += rstrip(p.first) + "\t" + std::to_string(p.second) + "\n";
    EXPECT_EQ(runReader(path, tag.first, "char"), want) << tag.first;
  }
}

// A numeric tag, read as numbers by the reader's own listing program
// (index_dump prints "value record" lines).
TEST(CdxReaderTest, IndependentReaderReadsNumericKeys) {
  ASSERT_TRUE(readerInstalled() && std::system("command -v index_dump >/dev/null 2>&1") == 0)
      << "perl's XBase::Index or its index_dump is not installed (scripts/setup.sh installs them)";
  TempDir dir;
  const std::string path = dir.path() + "/NUM.CDX";
  const double kValues[] = {42, -1, 0, 1234567.89, -999999.99, 7.5, 1, 99999999};
  {
    EngineError error;
    std::unique_ptr<CdxIndex> index = CdxIndex::create(path, {tagSpec("SIZE", 8, 'N')}, error);
    ASSERT_TRUE(index);
    uint32_t r = 0;
    for (double v : kValues) ASSERT_TRUE(index->tag(0).insert(CdxKey::numeric(v), ++r, error));
  }
  std::string out = runCommand("index_dump -type=num '" + path + "' SIZE 2>/dev/null");
  std::vector<double> got;
  std::vector<double> want(std::begin(kValues), std::end(kValues));
  // The values are sorted ascending, the order the tag should list them in.
  std::sort(want.begin(), want.end());
  std::istringstream lines(out);
  double value = 0;
  uint32_t recNo = 0;
  while (lines >> value >> recNo) got.push_back(value);
  EXPECT_EQ(got, want) << out;
}

}  // namespace
}  // namespace engine
