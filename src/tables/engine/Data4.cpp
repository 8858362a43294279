/*
 * Implements the table handle over an engine Table shared by shared_ptr, so copies of a handle see
 * the same table and isOpen tells a copy whether it is still open. open and create build the Table
 * through the context's file store, today clock and settings, then register it with the context.
 * Most other operations go through run, which turns a pending context error or a missing table
 * into -1 and raises any error the Table reports. visitMemos repeats run's checks itself so that
 * its failures stay unraised.
 */
#include "tables/engine/Data4.h"

#include <cctype>
#include <string>

#include "core/UpperCase.h"
#include "tables/engine/Code4.h"
#include "tables/engine/Field4info.h"
#include "tables/engine/MemoField.h"
#include "tables/engine/Table.h"
#include "tables/engine/TableName.h"
#include "tables/engine/Tag4info.h"

using engine::EngineError;
using engine::Table;

namespace {

// Runs one table operation: -1 at once while the context holds an error or
// the handle has no open table; an error of the operation is raised.
template <class Operation>
int run(Code4* context, const std::shared_ptr<Table>& table, Operation operation) {
  // A handle never opened or created has no context, so every operation on it is -1.
  if (!context || context->errorCode() < 0 || !table || !table->isOpen()) return -1;
  EngineError error;
  int result = operation(*table, error);
  if (error.failed()) return context->raise(error);
  return result;
}

}  // namespace

int Data4::open(Code4& context, const char* name) {
  // The handle is emptied first, so a failed open leaves it none even if it referred to a table
  // before; that table stays registered with the context.
  table_.reset();
  context_ = &context;
  if (context.errorCode() < 0) return -1;
  // Clears a positive code left by an earlier unreported open failure, so each open starts from 0.
  context.setErrorCode(0);
  std::string fileName = engine::tableFileName(name ? name : "");
  EngineError error;
  bool cannotOpen = false;
  std::unique_ptr<Table> table = Table::open(context.files(), fileName, context.today(), error, cannotOpen);
  if (!table) {
    // Any failure other than a file that cannot be opened is raised whatever reportOpenFailure
    // says.
    if (!cannotOpen) return context.raise(error);
    if (context.reportOpenFailure()) {
      EngineError failure;
      failure.set(engine::kErrRead, {"File Name:", fileName}, error.systemError);
      // With the two details given to set, the system's reason becomes the third detail, the last
      // one a report can show.
      if (error.systemError != 0) failure.details.push_back(systemErrorText(error.systemError));
      return context.raise(failure);
    }
    // With the report off the code is stored directly, not through raise: nothing is shown and
    // systemError keeps its previous value.
    context.setErrorCode(-engine::kErrRead);
    return -1;
  }
  table_ = std::move(table);
  context.registerTable(table_);
  return 0;
}

int Data4::create(Code4& context, const char* name, const Field4info& fields, const Tag4info* tags) {
  table_.reset();
  context_ = &context;
  if (context.errorCode() < 0) return -1;
  context.setErrorCode(0);
  EngineError error;
  std::unique_ptr<Table> table = Table::create(context.files(), engine::tableFileName(name ? name : ""),
                                               fields.fields(), tags ? tags->tags() : std::vector<TagDef>(),
                                               context.refuseOverwrite(), context.today(), error);
  if (!table) return context.raise(error);
  table_ = std::move(table);
  context.registerTable(table_);
  return 0;
}

int Data4::close() {
  if (!table_ || !context_) return -1;
  // The handle gives up the table before closing, so it is none afterwards even when the close
  // fails.
  std::shared_ptr<Table> table = std::move(table_);
  context_->unregisterTable(table.get());
  // A table already closed through another copy gives -1 without a report.
  if (!table->isOpen()) return -1;
  EngineError error;
  bool closed = table->close(error);
  // While the context holds a negative code the result is -1, even when this close succeeded, and
  // a close failure is not raised.
  if (context_->errorCode() < 0) return -1;
  return closed ? 0 : context_->raise(error);
}

std::shared_ptr<Table> Data4::table() const { return table_ && table_->isOpen() ? table_ : nullptr; }

bool Data4::isValid() const { return table() != nullptr; }

long Data4::recCount() const {
  return run(context_, table_, [](Table& t, EngineError&) { return static_cast<int>(t.recordCount()); });
}

long Data4::recNo() const {
  std::shared_ptr<Table> t = table();
  // A position past the last record counts as no current record: with 5 records and the position
  // at 6, the result is 0.
  return t && t->recNo() <= t->recordCount() ? static_cast<long>(t->recNo()) : 0;
}

int Data4::eof() const {
  return run(context_, table_, [](Table& t, EngineError&) { return t.eof() ? 1 : 0; });
}

int Data4::bof() const {
  return run(context_, table_, [](Table& t, EngineError&) { return t.bof() ? 1 : 0; });
}

int Data4::top() {
  return run(context_, table_, [](Table& t, EngineError& e) { return t.top(e); });
}

int Data4::go(long recNo) {
  return run(context_, table_, [recNo](Table& t, EngineError& e) { return t.go(recNo, e); });
}

int Data4::skip(long n) {
  return run(context_, table_, [n](Table& t, EngineError& e) { return t.skip(n, e); });
}

int Data4::appendStart(int useMemo) {
  return run(context_, table_,
             [useMemo](Table& t, EngineError& e) { return t.appendStart(useMemo != 0, e); });
}

int Data4::append() {
  return run(context_, table_, [](Table& t, EngineError& e) { return t.append(e); });
}

int Data4::appendBlank() {
  return run(context_, table_, [](Table& t, EngineError& e) { return t.appendBlank(e); });
}

int Data4::flush() {
  return run(context_, table_, [](Table& t, EngineError& e) { return t.flush(e); });
}

void Data4::gatherAppends(bool on) {
  run(context_, table_, [on](Table& t, EngineError&) {
    t.gatherAppends(on);
    return 0;
  });
}

void Data4::deleteRec() {
  run(context_, table_, [](Table& t, EngineError&) {
    t.setDeleted(true);
    return 0;
  });
}

void Data4::recall() {
  run(context_, table_, [](Table& t, EngineError&) {
    t.setDeleted(false);
    return 0;
  });
}

int Data4::deleted() const {
  return run(context_, table_, [](Table& t, EngineError&) { return t.deleted() ? 1 : 0; });
}

// The Table's refusal becomes -1 with nothing set in the error, so run raises nothing.
int Data4::buildTagsAtClose() {
  return run(context_, table_, [](Table& t, EngineError&) { return t.buildTagsAtClose() ? 0 : -1; });
}

long Data4::findMemo(const char* fieldName, const char* text, size_t length) {
  long found = 0;
  // run returns an int status, so the found record number is passed out through the captured
  // variable.
  int result = run(context_, table_, [&](Table& t, EngineError& e) {
    const std::string wanted = core::upperCased(fieldName ? fieldName : "");
    const int i = t.fieldIndex(wanted);
    const char type = i < 0 ? 0 : t.field(i).type;
    if (!engine::isMemoType(type)) {
      e.set(engine::kErrFieldName,
            {"File Name:", t.name(), std::string("memo field ") + (fieldName ? fieldName : "")});
      return -1;
    }
    uint32_t recNo = 0;
    // At end of file the search starts past the last record (6 with 5 records), so it finds
    // nothing.
    const uint32_t from = t.eof() ? t.recordCount() + 1 : t.recNo();
    // A null text is searched as the empty string, whatever length says.
    if (!t.findMemo(i, std::string_view(text ? text : "", text ? length : 0), from, recNo, e)) return -1;
    found = recNo;
    return 0;
  });
  // 0 means no record matched; both a blocked run and a failed search become -1.
  return result < 0 ? -1 : found;
}

int Data4::visitMemos(const char* fieldName,
                      const std::function<void(long recNo, std::string_view text)>& visit) {
  // The same guards as run, but the failures below return -1 without raising; walk errors land in
  // a local EngineError that is dropped.
  if (!context_ || context_->errorCode() < 0 || !table_ || !table_->isOpen()) return -1;
  Table& t = *table_;
  const int i = t.fieldIndex(core::upperCased(fieldName ? fieldName : ""));
  // A field missing from the table and a field that is not a memo field both give -1.
  if (i < 0 || !engine::isMemoType(t.field(i).type)) return -1;
  EngineError unraised;
  return t.visitMemos(
             i, [&](uint32_t recNo, std::string_view text) { visit(long(recNo), text); }, unraised)
             ? 0
             : -1;
}

int Data4::pack() {
  return run(context_, table_, [](Table& t, EngineError& e) { return t.pack(e); });
}
