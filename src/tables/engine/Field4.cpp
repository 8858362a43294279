#include "tables/engine/Field4.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/UpperCase.h"
#include "tables/engine/Code4.h"
#include "tables/engine/Data4.h"
#include "tables/engine/MemoField.h"
#include "tables/engine/Table.h"

namespace {

constexpr size_t kTextLimit = 256;

// The buffer shared by every text read of an ordinary field, and the one of
// memo reads (memos may be longer than 256 characters).
char sharedText[kTextLimit + 1];
std::string sharedMemo;

const std::string& noName() {
  static const std::string empty;
  return empty;
}

}  // namespace

// A field is used on the thread that owns its table, and no call of a field
// ends the table's life: seeing that it still lives is enough, without
// holding it for the call (a lock of the weak pointer costs two atomic
// operations a call once the process has other threads).
engine::Table* Field4::boundTable() const {
  if (index_ < 0 || table_.expired() || !tableInUse_->isOpen()) return nullptr;
  return tableInUse_;
}

int Field4::init(Data4& data, const char* name) {
  unbind();
  context_ = data.context();
  std::shared_ptr<engine::Table> table = data.table();
  if (!context_ || context_->errorCode() < 0 || !table) return -1;
  const std::string wanted = core::upperCased(name ? name : "");
  int index = table->fieldIndex(wanted);
  if (index < 0) return context_->raise(engine::kErrFieldName, {wanted});
  table_ = table;
  tableInUse_ = table.get();
  index_ = index;
  return 0;
}

void Field4::unbind() {
  table_.reset();
  tableInUse_ = nullptr;
  index_ = -1;
}

bool Field4::isBound() const { return boundTable() != nullptr; }

const std::string& Field4::name() const {
  engine::Table* table = boundTable();
  return table ? table->field(index_).name : noName();
}

char Field4::type() const {
  engine::Table* table = boundTable();
  if (!table) return 0;
  char t = table->field(index_).type;
  return t == 'F' ? 'N' : t;
}

int Field4::length() const {
  engine::Table* table = boundTable();
  return table ? table->field(index_).length : 0;
}

int Field4::decimals() const {
  engine::Table* table = boundTable();
  return table ? table->field(index_).decimals : 0;
}

const char* Field4::text() const {
  engine::Table* table = boundTable();
  sharedText[0] = 0;
  if (!table) return sharedText;
  if (engine::isMemoType(table->field(index_).type)) {
    engine::EngineError error;
    if (!table->memoText(index_, sharedMemo, error)) {
      sharedMemo.clear();
      context_->raise(error);
    }
    return sharedMemo.c_str();
  }
  std::string contents = table->fieldText(index_);
  size_t n = std::min(contents.size(), kTextLimit);
  std::memcpy(sharedText, contents.data(), n);
  sharedText[n] = 0;
  return sharedText;
}

char Field4::firstChar() const {
  engine::Table* table = boundTable();
  if (!table || table->field(index_).length == 0) return 0;
  return table->fieldText(index_)[0];
}

long Field4::intValue() const {
  engine::Table* table = boundTable();
  if (!table) return 0;
  std::string contents =
      engine::isMemoType(table->field(index_).type) ? std::string() : table->fieldText(index_);
  return std::strtol(contents.c_str(), nullptr, 10);
}

void Field4::assign(const char* text) { assign(text ? text : "", text ? std::strlen(text) : 0); }

void Field4::assign(const char* data, size_t length) {
  engine::Table* table = boundTable();
  if (!table || context_->errorCode() < 0) return;
  if (engine::isMemoType(table->field(index_).type))
    table->assignMemo(index_, data, length);
  else
    table->assignField(index_, data, length);
}

void Field4::assignInt(long value) {
  engine::Table* table = boundTable();
  if (!table || context_->errorCode() < 0) return;
  table->assignInteger(index_, value);
}

size_t Field4memo::textLength() const {
  engine::Table* table = boundTable();
  if (!table) return 0;
  if (!engine::isMemoType(table->field(index_).type)) return std::strlen(text());
  engine::EngineError error;
  size_t length = 0;
  if (!table->memoLength(index_, length, error)) {
    context_->raise(error);
    return 0;
  }
  return length;
}
