/*
 * Each layout function builds its table's fields and tags once, in a function-local static, and
 * returns that same object on every call. field and length look a field up by name, and addFields
 * and addTags copy a layout's entries into the engine's create definitions in their stored order.
 */
#include "catalog/layout/TableLayouts.h"

#include <cstring>

#include "tables/engine/Field4info.h"
#include "tables/engine/Tag4info.h"

namespace catalog {

// A linear search with exact, case-sensitive comparison; the first field of that name wins.
const FieldLayout* TableLayout::field(const char* name) const {
  for (const FieldLayout& f : fields) {
    if (std::strcmp(f.name, name) == 0) return &f;
  }
  return nullptr;
}

int TableLayout::length(const char* name) const {
  const FieldLayout* f = field(name);
  return f ? f->length : 0;
}

const TableLayout& settingsLayout() {
  // Built on the first call (a local static's initialisation is thread-safe since C++11) and kept
  // until exit, so the returned reference never dangles.
  static const TableLayout layout{{{kCommandField, 'C', 120, 0}, {kHighNumberField, 'N', 6, 0}}, {}};
  return layout;
}

const TableLayout& changerLayout() {
  static const TableLayout layout{
      {{kDriveLetterField, 'C', 1, 0}, {kDiscNumberField, 'N', 3, 0}, {kCatalogueNameField, 'C', 12, 0}}, {}};
  return layout;
}

const TableLayout& discLayout() {
  static const TableLayout layout{{{kCatalogueNameField, 'C', 12, 0}, {kRootListingField, 'M', 10, 0}}, {}};
  return layout;
}

// The date field is defined with width 1; the engine stores every date with
// the fixed width 8, which is what the file holds.
const TableLayout& catalogueLayout() {
  static const TableLayout layout{{{kFileNameField, 'C', 12, 0},
                                   {kPathField, 'C', 45, 0},
                                   {kSizeField, 'N', 8, 0},
                                   {kDateField, 'D', 1, 0}},
                                  {{kFileNameTag, kFileNameField}}};
  return layout;
}

void addFields(Field4info& fields, const TableLayout& layout) {
  for (const FieldLayout& f : layout.fields) fields.add(f.name, f.type, f.length, f.decimals);
}

void addTags(Tag4info& tags, const TableLayout& layout) {
  for (const TagLayout& t : layout.tags) tags.add(t.name, t.expression, nullptr, 0, 0);
}

}  // namespace catalog
