// The compound index file: creation, the tag directory, tag headers, flush.
#include "tables/cdx/CdxIndex.h"

#include <algorithm>
#include <set>

#include "tables/cdx/CdxIndexImpl.h"
#include "tables/cdx/CdxKey.h"

namespace engine {

namespace {

// A tag takes one block: its 1024-byte header followed by its root leaf page. With the 512-byte
// pages of this format that is 1536 bytes, so a new file with n tags is (n+1)*1536 bytes. The
// directory takes the first block, and tag i (counted from 0) has its header at 1536*(i+1); for
// example, the second tag has its header at 3072 and its root leaf at 4096.
constexpr uint64_t kTagBlock = CdxHeader::kSize + CdxNode::kPageSize;  // header and root leaf of a new tag

// Only the four key types that CdxKey builds keys for are accepted; the type decides the pad byte
// that trailing compression removes.
bool validKeyType(char type) { return type == 'C' || type == 'N' || type == 'D' || type == 'L'; }

// Always returns false, so a caller can write `return createFailed(...)`.
bool createFailed(const std::string& name, const std::string& problem, EngineError& error) {
  error.set(kErrCreate, {"File Name:", name, problem});
  return false;
}

// Checks every definition before anything is written and stops at the first fault. A name must be
// 1 to 10 bytes (the directory key length) and not repeated, compared byte for byte, so "a" and
// "A" are different names. The key length must be 1 to kMaxKeyLength, the key type one of the
// four, and both expressions with their two closing 0x00 bytes must fit the pool, as
// CdxHeader::build requires.
bool checkSpecs(const std::string& name, const std::vector<CdxTagDefinition>& tags, EngineError& error) {
  std::set<std::string> seen;
  for (const CdxTagDefinition& definition : tags) {
    // The second member returned by insert is false for a name already seen, which is how a
    // repeated name is caught.
    if (definition.name.empty() || definition.name.size() > CdxHeader::kDirectoryKeyLength ||
        !seen.insert(definition.name).second) {
      return createFailed(name, "tag name \"" + definition.name + "\" is empty, too long or repeated", error);
    }
    if (definition.keyLength < 1 || definition.keyLength > CdxNode::kMaxKeyLength ||
        !validKeyType(definition.keyType)) {
      return createFailed(name,
                          "tag " + definition.name + " has key length " +
                              std::to_string(definition.keyLength) + " or key type '" +
                              std::string(1, definition.keyType) + "' out of range",
                          error);
    }
    // The 2 counts the 0x00 after each expression. For example, a 300-byte key expression with a
    // 211-byte filter needs 513 bytes, which is more than 512, so it fails.
    if (definition.expression.size() + definition.filter.size() + 2 > CdxHeader::kPoolSize) {
      return createFailed(name, "tag " + definition.name + ": expressions too long", error);
    }
  }
  return true;
}

// The whole new file: directory header and root leaf, then each tag's
// header and empty root leaf, in the order given.
bool layOut(const std::vector<CdxTagDefinition>& tags, std::vector<uint8_t>& bytes) {
  // The buffer is zero-filled, so reserved header areas and any unused page bytes come out as 0.
  bytes.assign(size_t(kTagBlock * (tags.size() + 1)), 0);
  CdxHeader directory;
  // The directory's root leaf follows its own header directly, at offset 1024.
  directory.root = CdxHeader::kSize;
  directory.keyLength = CdxHeader::kDirectoryKeyLength;
  directory.options = CdxHeader::kStructural | CdxHeader::kCompound | CdxHeader::kCompact;
  directory.build(bytes.data());
  // The directory is itself a tag. Its keys are tag names padded with blanks to 10 bytes, and each
  // record number is the header offset of that tag.
  CdxNode names(CdxHeader::kDirectoryKeyLength, ' ', true);
  names.setRoot(true);
  for (size_t i = 0; i < tags.size(); ++i) {
    const CdxTagDefinition& definition = tags[i];
    uint32_t headerOffset = static_cast<uint32_t>(kTagBlock * (i + 1));
    std::string key = definition.name;
    key.resize(CdxHeader::kDirectoryKeyLength, ' ');
    // Inserting at lowerBound keeps the names sorted within the leaf whatever order the tags were
    // given in, while the headers in the file still follow the given order.
    names.insert(names.lowerBound(key, headerOffset), key, headerOffset);
    CdxHeader header;
    header.root = headerOffset + static_cast<uint32_t>(CdxHeader::kSize);
    header.keyLength = definition.keyLength;
    // Only the directory carries kStructural; ordinary tags get compound and compact, plus unique
    // and FOR when they apply.
    header.options = CdxHeader::kCompound | CdxHeader::kCompact |
                     (definition.unique ? CdxHeader::kUnique : 0) |
                     (definition.filter.empty() ? 0 : CdxHeader::kHasFilter);
    header.descending = definition.descending;
    header.expression = definition.expression;
    header.filter = definition.filter;
    header.build(bytes.data() + headerOffset);
    // A new tag starts with an empty root leaf that uses the pad byte of its key type.
    CdxNode rootLeaf(definition.keyLength, CdxKey::padByte(definition.keyType), true);
    rootLeaf.setRoot(true);
    rootLeaf.encode(bytes.data() + header.root);
  }
  // The whole directory is a single root leaf. When fits(0) reports that the names do not fit,
  // create reports too many tags.
  if (!names.fits(0)) return false;
  names.encode(bytes.data() + directory.root);
  return true;
}

}  // namespace

// ---- CdxTag::State: small helpers used by every operation ----

char CdxTag::State::pad() const { return CdxKey::padByte(definition.keyType); }

// Records the damage through the page cache with the tag name in front. It returns false so
// callers can return its result directly.
bool CdxTag::State::damaged(EngineError& error, const std::string& problem) {
  cache().damaged(error, "tag " + definition.name + ": " + problem);
  return false;
}

CdxNode* CdxTag::State::load(uint32_t offset, EngineError& error) {
  return cache().node(offset, definition.keyLength, pad(), error);
}

// Cuts the key to the tag's length, then pads it with the tag's pad byte. For example, with key
// length 4 and type 'C', "AB" becomes "AB  " and "ABCDEF" becomes "ABCD".
std::string CdxTag::State::normalKey(const std::string& key) const {
  std::string normal = key.substr(0, definition.keyLength);
  normal.resize(definition.keyLength, pad());
  return normal;
}

// Patches the root in the cached header copy as well as in `root`. CdxIndex::flush writes that
// copy back later, because headerDirty is set.
void CdxTag::State::setRoot(uint32_t offset) {
  root = offset;
  CdxHeader::setRoot(header.data(), offset);
  headerDirty = true;
}

// trim runs even after a failed operation, so the cache is always cut back. The result is true
// only when both the operation and the trim succeeded.
bool CdxTag::State::finish(bool ok, EngineError& error) {
  bool trimmed = cache().trim(error);
  return ok && trimmed;
}

// ---- opening ----

std::unique_ptr<CdxTag> CdxIndex::makeTag(Impl* impl, const std::string& name, uint32_t headerOffset,
                                          const uint8_t* headerBytes, const CdxHeader& header) {
  // Keeps the raw header bytes so that setRoot can patch only the root, and the free list and
  // reserved areas are written back as found. keyType keeps its default 'C', because the header
  // does not record it.
  std::unique_ptr<CdxTag> tag(new CdxTag());
  tag->state_ = std::make_unique<CdxTag::State>();
  CdxTag::State* state = tag->state_.get();
  state->index = impl;
  state->definition.name = name;
  state->definition.expression = header.expression;
  state->definition.filter = header.filter;
  state->definition.keyLength = header.keyLength;
  state->definition.unique = (header.options & CdxHeader::kUnique) != 0;
  state->definition.descending = header.descending;
  state->headerOffset = headerOffset;
  std::copy(headerBytes, headerBytes + CdxHeader::kSize, state->header.begin());
  state->root = header.root;
  return tag;
}

// Before reading, the offset must be page-aligned, must not be below kFirstNodeOffset, and must
// leave a whole header inside the file.
std::unique_ptr<CdxTag> CdxIndex::readTag(Impl* impl, const std::string& name, uint32_t headerOffset,
                                          EngineError& error) {
  CdxPageCache& cache = impl->cache;
  if (headerOffset % CdxNode::kPageSize != 0 || headerOffset < CdxPageCache::kFirstNodeOffset ||
      uint64_t(headerOffset) + CdxHeader::kSize > cache.end()) {
    cache.damaged(error,
                  "tag " + name + ": header offset " + std::to_string(headerOffset) + " is not in the file");
    return nullptr;
  }
  uint8_t bytes[CdxHeader::kSize];
  if (!cache.readBytes(headerOffset, bytes, sizeof bytes, error)) return nullptr;
  CdxHeader header;
  std::string problem;
  if (!CdxHeader::parse(bytes, header, problem)) {
    cache.damaged(error, "tag " + name + ": " + problem);
    return nullptr;
  }
  // parse leaves the key length for the caller to check.
  if (header.keyLength < 1 || header.keyLength > CdxNode::kMaxKeyLength) {
    cache.damaged(error,
                  "tag " + name + ": key length " + std::to_string(header.keyLength) + " out of range");
    return nullptr;
  }
  return makeTag(impl, name, headerOffset, bytes, header);
}

bool CdxIndex::readDirectory(Impl* impl, EngineError& error) {
  uint8_t bytes[CdxHeader::kSize];
  if (!impl->cache.readBytes(0, bytes, sizeof bytes, error)) return false;
  CdxHeader header;
  std::string problem;
  if (!CdxHeader::parse(bytes, header, problem)) {
    impl->cache.damaged(error, "tag directory: " + problem);
    return false;
  }
  if (header.keyLength < 1 || header.keyLength > CdxNode::kMaxKeyLength) {
    impl->cache.damaged(error,
                        "tag directory: key length " + std::to_string(header.keyLength) + " out of range");
    return false;
  }
  // Wraps the directory header in a temporary tag so that first and next walk the directory B-tree
  // like any other tag. Its pad byte is a blank, since its keyType is 'C'.
  std::unique_ptr<CdxTag> directoryTag = makeTag(impl, "directory", 0, bytes, header);
  CdxTag& directory = *directoryTag;
  std::set<uint32_t> offsets;
  CdxEntry entry;
  for (bool more = directory.first(entry, error); more; more = directory.next(entry, error)) {
    // Strips the blank and 0x00 padding from the name; for example, "NAME      " gives "NAME", and
    // an all-blank key gives an empty name. The string is built with length 2 so that the 0x00 is
    // part of the set.
    size_t end = entry.key.find_last_not_of(std::string(" \0", 2));
    std::string name = end == std::string::npos ? std::string() : entry.key.substr(0, end + 1);
    // Two directory entries that point to one header would make two tags share one tree, so this
    // is reported as damage.
    if (!offsets.insert(entry.recNo).second) {
      impl->cache.damaged(error, "tag directory names header " + std::to_string(entry.recNo) + " twice");
      return false;
    }
    std::unique_ptr<CdxTag> tag = readTag(impl, name, entry.recNo, error);
    if (!tag) return false;
    impl->tags.push_back(std::move(tag));
  }
  // The loop also stops when first or next fails with `error` set, and that must not be taken as
  // the end of the directory.
  if (error.failed()) return false;
  // The directory is in name order. Sorting by header offset makes tag(i) follow the file order
  // instead, and create relies on that order to hand out key types.
  std::sort(impl->tags.begin(), impl->tags.end(),
            [](const auto& a, const auto& b) { return a->state_->headerOffset < b->state_->headerOffset; });
  return true;
}

std::unique_ptr<CdxIndex> CdxIndex::open(std::unique_ptr<File> file, const std::string& name,
                                         EngineError& error) {
  int64_t size = file->size();
  // A negative size means the size could not be read.
  if (size < 0) {
    error.set(kErrRead, {"File Name:", name, "cannot read the file size"});
    return nullptr;
  }
  // The file must hold at least the directory's header and root leaf, and be a whole number of
  // pages.
  if (uint64_t(size) < kTagBlock || size % int64_t(CdxNode::kPageSize) != 0) {
    error.set(kErrIndex,
              {"File Name:", name, "file size " + std::to_string(size) + " is not a whole number of pages"});
    return nullptr;
  }
  auto impl = std::make_unique<Impl>(std::move(file), name, uint64_t(size));
  if (!readDirectory(impl.get(), error)) return nullptr;
  impl->cache.forgetClean();
  return std::unique_ptr<CdxIndex>(new CdxIndex(std::move(impl)));
}

std::unique_ptr<CdxIndex> CdxIndex::open(const std::string& path, EngineError& error) {
  int err = 0;
  std::unique_ptr<File> file = File::open(path, File::Mode::ReadWrite, &err);
  if (!file) {
    error.set(kErrRead, {"File Name:", path, withReason("cannot open the file", err)}, err);
    return nullptr;
  }
  return open(std::move(file), path, error);
}

std::unique_ptr<CdxIndex> CdxIndex::create(std::unique_ptr<File> file, const std::string& name,
                                           const std::vector<CdxTagDefinition>& tags, EngineError& error) {
  if (!checkSpecs(name, tags, error)) return nullptr;
  std::vector<uint8_t> bytes;
  if (!layOut(tags, bytes)) {
    createFailed(name, "too many tags for the tag directory", error);
    return nullptr;
  }
  // Truncating first means a longer old file leaves no pages behind the new layout.
  if (!file->truncate(0) || !file->write(0, bytes.data(), bytes.size())) {
    error.set(kErrCreate, {"File Name:", name, withReason("cannot write the new file", file->lastError())},
              file->lastError());
    return nullptr;
  }
  // Opening the bytes just written puts the new file through the same checks as any opened file.
  std::unique_ptr<CdxIndex> index = open(std::move(file), name, error);
  if (!index) return nullptr;
  // The file does not record key types, so they are set by position. This relies on the sorted tag
  // order matching the order layOut wrote the headers in.
  for (size_t i = 0; i < tags.size(); ++i)
    index->impl_->tags[i]->state_->definition.keyType = tags[i].keyType;
  return index;
}

std::unique_ptr<CdxIndex> CdxIndex::create(const std::string& path, const std::vector<CdxTagDefinition>& tags,
                                           EngineError& error) {
  int err = 0;
  std::unique_ptr<File> file = File::open(path, File::Mode::CreateTruncate, &err);
  if (!file) {
    error.set(kErrCreate, {"File Name:", path, withReason("cannot create the file", err)}, err);
    return nullptr;
  }
  return create(std::move(file), path, tags, error);
}

// ---- the open index ----

CdxIndex::CdxIndex(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Errors are dropped here; a caller that needs them calls flush first.
CdxIndex::~CdxIndex() {
  EngineError ignored;
  flush(ignored);
}

int CdxIndex::tagCount() const { return static_cast<int>(impl_->tags.size()); }

// There is no bounds check, so i must be from 0 to tagCount()-1.
CdxTag& CdxIndex::tag(int i) { return *impl_->tags[size_t(i)]; }

// Matches the exact, case-sensitive name.
CdxTag* CdxIndex::findTag(const std::string& name) {
  for (auto& tag : impl_->tags) {
    if (tag->state_->definition.name == name) return tag.get();
  }
  return nullptr;
}

// Writes pages first, then only the headers whose root changed. It stops at the first failure and
// leaves headerDirty set, so a later flush tries again.
bool CdxIndex::flush(EngineError& error) {
  if (!impl_->cache.flush(error)) return false;
  for (auto& tag : impl_->tags) {
    CdxTag::State& state = *tag->state_;
    if (!state.headerDirty) continue;
    if (!impl_->cache.writeBytes(state.headerOffset, state.header.data(), state.header.size(), error))
      return false;
    state.headerDirty = false;
  }
  return true;
}

// flush only hands the bytes to the file; sync then asks for stable storage.
bool CdxIndex::sync(EngineError& error) { return flush(error) && impl_->cache.sync(error); }

// For example, 1 becomes 2, 5 stays 5, and 0 or any negative value becomes 0, which means no
// limit.
void CdxIndex::setNodeEntryLimit(int entries) {
  // A node must hold two entries, or a level would never narrow to a root.
  impl_->entryLimit = entries <= 0 ? 0 : std::max(entries, 2);
}

void CdxIndex::setCacheLimit(size_t nodes) { impl_->cache.setLimit(nodes); }

// ---- CdxTag basics ----

CdxTag::~CdxTag() = default;

const CdxTagDefinition& CdxTag::definition() const { return state_->definition; }

bool CdxTag::setKeyType(char keyType, EngineError& error) {
  if (!validKeyType(keyType)) {
    error.set(kErrExpression,
              {"File Name:", state_->cache().name(), "key type '" + std::string(1, keyType) + "'"});
    return false;
  }
  // Setting the same type returns at once, with no flush.
  if (keyType == state_->definition.keyType) return true;
  CdxIndex::Impl* impl = state_->index;
  if (!impl->cache.flush(error)) return false;
  // Cached nodes were decoded with the old pad byte, since load passes pad(). Changed ones are
  // written first, and clean ones are dropped before the pad byte changes. The cursor is reset, so
  // the next walk must begin with first or seek.
  impl->cache.forgetClean();
  state_->definition.keyType = keyType;
  state_->positioned = false;
  return true;
}

}  // namespace engine
