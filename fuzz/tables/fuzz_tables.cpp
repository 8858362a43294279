// Fuzz target: a table's three files from one input, then every read and a
// few writes through the engine. Input layout: two 32-bit little-endian
// lengths (data file, memo file), then the data file bytes, the memo file
// bytes and, in the rest, the compound index bytes (no index file when the
// rest is empty). Every failure must end in the engine's error, never a
// crash, a hang or a read out of bounds. The files are held in memory: the
// engine reads and writes them as it would files of this machine.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/MemoryFileStore.h"
#include "tables/engine/Code4.h"
#include "tables/engine/Data4.h"
#include "tables/engine/Field4.h"
#include "tables/engine/Table.h"

namespace {

class SilentReporter : public engine::ErrorReporter {
 public:
  void show(const std::string&) override {}
  void waitForKey() override {}
};

void putFile(MemoryFileStore& files, const std::string& name, const uint8_t* data, size_t size,
             bool present) {
  if (present) files.put(name, std::vector<uint8_t>(data, data + size));
}

uint32_t le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void readEverything(Data4& data) {
  std::shared_ptr<engine::Table> table = data.table();
  if (!table) return;
  // Bound once, not at every record: a binding is a search by name.
  std::vector<Field4memo> fields(static_cast<size_t>(table->fieldCount()));
  for (size_t i = 0; i < fields.size(); ++i)
    fields[i].init(data, table->field(static_cast<int>(i)).name.c_str());
  long count = data.recCount();
  for (long recNo = 1; recNo <= count && recNo <= 2000; ++recNo) {
    if (data.go(recNo) != 0) return;
    data.deleted();
    for (Field4memo& field : fields) {
      field.text();
      field.intValue();
    }
  }
  engine::TableIndex* index = table->index();
  for (int t = 0; index && t < index->tagCount(); ++t) {
    engine::EngineError error;
    engine::CdxEntry entry;
    int steps = 0;
    for (bool more = index->tag(t).first(entry, error); more && steps < 5000;
         more = index->tag(t).next(entry, error))
      ++steps;
    index->tag(t).verify(error);
  }
}

void changeSomething(Data4& data) {
  std::shared_ptr<engine::Table> table = data.table();
  if (!table) return;
  data.appendBlank();
  Field4 first;
  first.init(data, table->field(0).name.c_str());
  first.assign("FUZZ");
  data.top();
  data.deleteRec();
  if (data.recCount() <= 2000) data.pack();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size < 8) return 0;
  size_t dbfSize = le32(bytes), fptSize = le32(bytes + 4);
  bytes += 8;
  size -= 8;
  if (dbfSize > size) dbfSize = size;
  if (fptSize > size - dbfSize) fptSize = size - dbfSize;
  size_t cdxSize = size - dbfSize - fptSize;
  MemoryFileStore files;
  putFile(files, "T.DBF", bytes, dbfSize, true);
  putFile(files, "T.FPT", bytes + dbfSize, fptSize, fptSize > 0);
  putFile(files, "T.CDX", bytes + dbfSize + fptSize, cdxSize, cdxSize > 0);

  SilentReporter reporter;
  Code4 context;
  context.setReporter(&reporter);
  context.setFiles(files);
  Data4 data;
  if (data.open(context, "T.DBF") == 0) {
    readEverything(data);
    if (context.errorCode() == 0) changeSomething(data);
    data.close();
  }
  return 0;
}
