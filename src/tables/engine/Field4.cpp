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

// Writes `value` in decimal digits with `decimals` zeros after a point,
// right-aligned in the `width` bytes at `out` with blanks before it; all "*"
// when it is wider. Digits go straight into place: this runs for every
// record a catalogue gets.
void writeInteger(long value, int width, int decimals, char* out) {
  char digits[24];  // least significant first
  size_t count = 0;
  unsigned long magnitude =
      value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  const size_t fraction = decimals > 0 ? 1 + static_cast<size_t>(decimals) : 0;
  const size_t length = (value < 0 ? 1 : 0) + count + fraction;
  if (length > static_cast<size_t>(width)) {
    std::memset(out, '*', static_cast<size_t>(width));
    return;
  }
  char* at = out + width;  // filled from the right
  for (int d = 0; d < decimals; ++d) *--at = '0';
  if (decimals > 0) *--at = '.';
  for (size_t i = 0; i < count; ++i) *--at = digits[i];
  if (value < 0) *--at = '-';
  std::memset(out, ' ', static_cast<size_t>(at - out));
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
  const engine::DbfField& f = table->field(index_);
  if (engine::isMemoType(f.type)) return;
  char text[256];  // a field is at most 255 bytes wide
  writeInteger(value, f.length, f.type == 'N' || f.type == 'F' ? f.decimals : 0, text);
  table->assignField(index_, text, f.length);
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
