// Opens an index file made of the input bytes and uses every tag: walk,
// seek, verify, a few changes, flush, and opens the result again. Damage
// must come back as an error; and a tag that verified before the changes
// and took them without error must verify after them, with its pairs in
// order.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/MemoryFile.h"
#include "tables/cdx/CdxIndex.h"

using namespace engine;

namespace {

const char kKeyTypes[] = {'C', 'N', 'D', 'L'};

bool walkInOrder(CdxTag& tag, EngineError& error) {
  CdxEntry entry;
  std::string previousKey;
  uint32_t previousRecNo = 0;
  bool any = false;
  for (bool more = tag.first(entry, error); more; more = tag.next(entry, error)) {
    bool after = entry.key > previousKey || (entry.key == previousKey && entry.recNo > previousRecNo);
    bool before = entry.key < previousKey || (entry.key == previousKey && entry.recNo < previousRecNo);
    if (any && !(tag.definition().descending ? before : after)) return false;
    previousKey = entry.key;
    previousRecNo = entry.recNo;
    any = true;
  }
  return true;
}

void change(CdxTag& tag, const uint8_t* data, size_t size, EngineError& error) {
  std::string key(tag.definition().keyLength, 'K');
  for (size_t i = 0; i < 24 && !error.failed(); ++i) {
    key[i % key.size()] = static_cast<char>(data[i % size]);
    uint32_t recNo = data[(i * 7) % size] + 1;
    if (data[(i * 3) % size] & 1) {
      tag.remove(key, recNo, error);
    } else {
      tag.insert(key, recNo, error);
    }
  }
}

void exercise(CdxIndex& index, const uint8_t* data, size_t size) {
  for (int t = 0; t < index.tagCount() && t < 12; ++t) {
    CdxTag& tag = index.tag(t);
    EngineError error;
    tag.setKeyType(kKeyTypes[data[t % size] % 4], error);
    bool sound = tag.verify(error);
    if (sound && !walkInOrder(tag, error)) std::abort();
    CdxEntry entry;
    tag.seek(std::string(reinterpret_cast<const char*>(data), size < 3 ? size : 3), entry, error);
    EngineError changeError;
    change(tag, data, size, changeError);
    EngineError after;
    if (sound && !changeError.failed() && !(tag.verify(after) && walkInOrder(tag, after))) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  EngineError error;
  auto file = std::make_unique<MemoryFile>(std::vector<uint8_t>(data, data + size));
  MemoryFile* bytes = file.get();
  std::unique_ptr<CdxIndex> index = CdxIndex::open(std::move(file), "FUZZ.CDX", error);
  if (!index) return 0;
  index->setCacheLimit(16);
  index->setNodeEntryLimit(data[0] % 8);
  exercise(*index, data, size);
  if (!index->flush(error)) return 0;
  EngineError again;
  std::unique_ptr<CdxIndex> reopened =
      CdxIndex::open(std::make_unique<MemoryFile>(bytes->bytes()), "FUZZ.CDX", again);
  if (reopened) {
    for (int t = 0; t < reopened->tagCount() && t < 12; ++t) reopened->tag(t).verify(again);
  }
  return 0;
}
