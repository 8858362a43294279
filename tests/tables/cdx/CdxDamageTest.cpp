// A good index file with one byte broken at a time: each fault is reported
// as a damaged index naming the file and what was wrong, never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "CdxTestSupport.h"
#include "core/ByteOrder.h"
#include "tables/cdx/CdxNode.h"

namespace engine {
namespace {

using namespace cdxtest;

constexpr size_t kTagHeader = 1536;  // the first tag's header in a new file

// `offset`, when the `width` bytes there are inside the file. A fault aimed
// outside the file is a mistake in the test, not damage to test: it throws,
// and the test fails.
size_t inside(const Bytes& b, size_t offset, size_t width) {
  // The test is written as width > size - offset, so that offset + width cannot overflow. An
  // offset at the very end with width 0 still passes.
  if (offset > b.size() || width > b.size() - offset)
    throw std::out_of_range("bytes " + std::to_string(offset) + "+" + std::to_string(width) +
                            " are not inside a file of " + std::to_string(b.size()));
  return offset;
}

// Node and header fields are little-endian. The child offset inside an interior entry is
// big-endian, which is why both readers and writers exist.
uint16_t readU16(const Bytes& b, size_t at) { return getLe16(&b[inside(b, at, 2)]); }
uint32_t readU32(const Bytes& b, size_t at) { return getLe32(&b[inside(b, at, 4)]); }
uint32_t readU32BE(const Bytes& b, size_t at) { return getBe32(&b[inside(b, at, 4)]); }
void writeU32(Bytes& b, size_t at, uint32_t v) { putLe32(&b[inside(b, at, 4)], v); }
void writeU32BE(Bytes& b, size_t at, uint32_t v) { putBe32(&b[inside(b, at, 4)], v); }

// The bytes are taken by value, so each fault starts from an unchanged copy of the good file. at()
// throws if the offset is outside the file.
Bytes breakByte(Bytes bytes, size_t offset, uint8_t value) {
  bytes.at(offset) = value;
  return bytes;
}

// The min keeps the size from wrapping below zero: shrinking by more than the size gives an empty
// file.
Bytes shrinkSize(Bytes bytes, size_t by) {
  bytes.resize(bytes.size() - std::min(by, bytes.size()));
  return bytes;
}

// Tag NAME, key length 8, three levels: 40 keys at most four a node.
struct GoodFile {
  Bytes bytes;
  uint32_t root;
  uint32_t firstInterior;  // leftmost child of the root
  uint32_t firstLeaf;
  uint32_t secondLeaf;
};

// Errors while building are not checked here; TheGoodFileIsGood checks the result instead.
GoodFile goodFile() {
  EngineError error;
  MemoryIndex m = createIndex({tagSpec("NAME", 8)}, error);
  m.index->setNodeEntryLimit(4);
  // The keys run K1000, K1007, up to K1273, for records 1 to 40.
  for (uint32_t i = 0; i < 40; ++i) m.index->tag(0).insert("K" + std::to_string(1000 + i * 7), i + 1, error);
  m.index->flush(error);
  GoodFile good;
  good.bytes = m.file->bytes();
  good.root = readU32(good.bytes, kTagHeader);
  // An interior node's first entry (after the 12-byte node header): the key,
  // the record number, then the child's offset, big-endian.
  auto firstChild = [&](uint32_t node) { return readU32BE(good.bytes, node + 12 + 8 + 4); };
  good.firstInterior = good.root;
  good.firstLeaf = firstChild(good.root);
  // Bit 2 of a node's attribute byte marks a leaf. The loop follows leftmost children down to a
  // leaf, leaving firstInterior as that leaf's parent.
  while ((good.bytes.at(good.firstLeaf) & 2) == 0) {
    good.firstInterior = good.firstLeaf;
    good.firstLeaf = firstChild(good.firstLeaf);
  }
  // Offset 8 of a node is its right link and offset 4 its left link; the loop and link faults
  // below write to the same places.
  good.secondLeaf = readU32(good.bytes, good.firstLeaf + 8);
  return good;
}

// The order in which the test runs operations on a file. failsAt names the first one that must
// fail.
enum class Step { Open, Walk, Verify, Insert };

// make builds the broken file from the good one. problem gives the last detail line the error must
// carry.
struct Fault {
  const char* name;
  std::function<Bytes(const GoodFile&)> make;
  Step failsAt;
  std::function<std::string(const GoodFile&)> problem;
};

std::string at(uint32_t offset) { return std::to_string(offset); }

const std::vector<Fault>& faults() {
  static const std::vector<Fault> kFaults = {
      {"size not whole pages", [](const GoodFile& g) { return shrinkSize(g.bytes, 1); }, Step::Open,
       [](const GoodFile& g) {
         // Dropping one byte leaves a size that is not a multiple of the page size.
         return "file size " + std::to_string(g.bytes.size() - 1) + " is not a whole number of pages";
       }},
      {"directory key length", [](const GoodFile& g) { return breakByte(g.bytes, 12, 0); }, Step::Open,
       [](const GoodFile&) { return std::string("tag directory: key length 0 out of range"); }},
      {"directory names a header off the page grid",
       [](const GoodFile& g) { return breakByte(g.bytes, 1024 + 24, 1); }, Step::Open,
       [](const GoodFile&) { return std::string("tag NAME: header offset 1537 is not in the file"); }},
      {"order neither way", [](const GoodFile& g) { return breakByte(g.bytes, kTagHeader + 502, 2); },
       Step::Open,
       [](const GoodFile&) { return std::string("tag NAME: order 2 is neither ascending nor descending"); }},
      {"root off the page grid",
       [](const GoodFile& g) { return breakByte(g.bytes, kTagHeader, g.bytes.at(kTagHeader) | 1); },
       Step::Walk,
       [](const GoodFile& g) { return "node offset " + at(g.root | 1) + " is not a page of the file"; }},
      {"root past the end",
       [](const GoodFile& g) {
         Bytes b = g.bytes;
         writeU32(b, kTagHeader, uint32_t(b.size()));
         return b;
       },
       Step::Walk,
       [](const GoodFile& g) {
         return "node offset " + at(uint32_t(g.bytes.size())) + " is not a page of the file";
       }},
      {"root attributes", [](const GoodFile& g) { return breakByte(g.bytes, g.root, 4); }, Step::Walk,
       [](const GoodFile& g) { return "node at " + at(g.root) + ": node attributes 4 are not 0 to 3"; }},
      {"leaf free count",
       [](const GoodFile& g) {
         // Flipping the low bit makes the stated free count differ by one from what the leaf's
         // entries leave. The message gives both numbers.
         return breakByte(g.bytes, g.firstLeaf + 12, g.bytes.at(g.firstLeaf + 12) ^ 1);
       },
       Step::Walk,
       [](const GoodFile& g) {
         const unsigned actual = readU16(g.bytes, g.firstLeaf + 12);
         const unsigned stated = actual ^ 1u;
         return "node at " + at(g.firstLeaf) + ": leaf free byte count " + std::to_string(stated) +
                " should be " + std::to_string(actual);
       }},
      {"child points at its parent",
       [](const GoodFile& g) {
         Bytes b = g.bytes;
         // The first interior node's first child now points back at itself, which the walk must
         // catch as a cycle instead of looping.
         writeU32BE(b, g.firstInterior + 12 + 8 + 4, g.firstInterior);
         return b;
       },
       Step::Walk,
       [](const GoodFile& g) {
         return "tag NAME: node at " + at(g.firstInterior) + " is its own descendant";
       }},
      {"leaf chain loops back",
       [](const GoodFile& g) {
         Bytes b = g.bytes;
         // The second leaf's right link leads back to the first leaf, so the walk meets keys going
         // backwards.
         writeU32(b, g.secondLeaf + 8, g.firstLeaf);
         return b;
       },
       Step::Walk,
       [](const GoodFile& g) { return "tag NAME: keys out of order in leaf " + at(g.firstLeaf); }},
      {"parent pair not the child's last",
       [](const GoodFile& g) { return breakByte(g.bytes, g.firstInterior + 12 + 1, '0'); }, Step::Verify,
       [](const GoodFile& g) {
         return "tag NAME: node " + at(g.firstLeaf) + ": parent entry is not its last pair";
       }},
      {"left link wrong",
       [](const GoodFile& g) {
         Bytes b = g.bytes;
         // The second leaf's left link points at itself instead of the first leaf; only verify
         // compares the links.
         writeU32(b, g.secondLeaf + 4, g.secondLeaf);
         return b;
       },
       Step::Verify,
       [](const GoodFile& g) { return "tag NAME: node " + at(g.secondLeaf) + ": sibling links wrong"; }},
  };
  return kFaults;
}

// Runs the steps in order up to the one that must fail; all before it pass.
TEST(CdxDamageTest, EachBrokenByteIsNamed) {
  const GoodFile good = goodFile();
  for (const Fault& f : faults()) {
    EngineError error;
    MemoryIndex m = openIndex(f.make(good), error, "BROKEN.CDX");
    bool failed = !m.index;
    Step reached = Step::Open;
    if (!failed) {
      CdxTag& tag = m.index->tag(0);
      reached = Step::Walk;
      walk(tag, error);
      failed = error.failed();
      if (!failed) {
        reached = Step::Verify;
        failed = !tag.verify(error);
      }
      if (!failed) {
        reached = Step::Insert;
        // No fault expects Insert, so reaching this step means the damage went unnoticed until the
        // end.
        failed = !tag.insert("K0000", 1, error);
      }
    }
    EXPECT_TRUE(failed) << f.name;
    EXPECT_EQ(int(reached), int(f.failsAt)) << f.name;
    EXPECT_EQ(error.code, kErrIndex) << f.name;
    EXPECT_EQ(error.details, (std::vector<std::string>{"File Name:", "BROKEN.CDX", f.problem(good)}))
        << f.name;
  }
}

TEST(CdxDamageTest, TheGoodFileIsGood) {
  const GoodFile good = goodFile();
  EngineError error;
  MemoryIndex m = openIndex(good.bytes, error);
  ASSERT_TRUE(m.index);
  EXPECT_TRUE(m.index->tag(0).verify(error));
  EXPECT_EQ(walk(m.index->tag(0), error).size(), 40u);
  // firstInterior differs from the root only when a level lies between the root and the leaves.
  EXPECT_NE(good.firstInterior, good.root);  // three levels
}

// Every byte of the file inverted in turn: whatever the operations meet is
// either sound (then the walk is in order) or reported as damage.
TEST(CdxDamageTest, AnyInvertedByteIsHandled) {
  const GoodFile good = goodFile();
  for (size_t i = 0; i < good.bytes.size(); ++i) {
    EngineError error;
    // Inverting every byte in turn includes header bytes, so open may refuse the file, but only as
    // a damaged index.
    MemoryIndex m = openIndex(breakByte(good.bytes, i, uint8_t(good.bytes[i] ^ 0xFF)), error);
    if (!m.index) {
      ASSERT_EQ(error.code, kErrIndex) << "byte " << i;
      continue;
    }
    for (int t = 0; t < m.index->tagCount(); ++t) {
      CdxTag& tag = m.index->tag(t);
      std::vector<Pair> pairs = walk(tag, error);
      if (!error.failed()) {
        // A walk that reports no error must give pairs in order; ASSERT stops at the first byte
        // for which it does not.
        ASSERT_TRUE(std::is_sorted(pairs.begin(), pairs.end())) << "byte " << i;
      }
      tag.verify(error);
      tag.insert("K1000", 77, error);
      tag.remove("K1007", 2, error);
      // The error carries over from the walk to verify, insert and remove, and it must end either
      // as no error or as index damage.
      EXPECT_TRUE(error.code == kNoError || error.code == kErrIndex) << "byte " << i;
    }
  }
}

}  // namespace
}  // namespace engine
