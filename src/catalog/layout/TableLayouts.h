#pragma once
// The one home of every table layout: the file names as passed to the engine,
// the fields (name, type, width, decimals, in file order) and the index tags.
// Everything that reads, writes, creates or checks these tables (the program,
// korvett, quenfind, the tests' fixtures and the benchmarks) takes them from
// here, so a width is stated once.
//
// Control tables, in CTL (made by the companion product's installer; korvett
// makes them in these least layouts for building and testing):
//   settings         CTL\_GSET.DBF    XDISK_CMD C(120)  changer command template
//                                    HIGHNDX   N(6,0)  number of the next new catalogue
//                                    first record only
//   changer          CTL\_MDC.DBF     DRIVELTR  C(1)    drive letter
//                                    DISKNUM   N(3,0)  slot in the changer; 0 = plain drive
//                                    NDXFILE   C(12)   catalogue of the disc last seen there
//   catalogued discs CTL\_CDNDX.DBF   NDXFILE   C(12)   catalogue name
//                                    ROOTDIR   M       root listing, in _CDNDX.FPT
// Catalogues, in DISKINFO: CD + six digits + .DBF
//                                    FILENAME  C(12), PATH C(45), SIZE N(8,0), DATE D
//                                    production index (.CDX), tag FILENAME on FILENAME
// No control table has an index.

#include <vector>

class Field4info;
class Tag4info;

namespace catalog {

constexpr const char* kSettingsTable = "CTL\\_GSET.DBF";
constexpr const char* kChangerTable = "CTL\\_MDC.DBF";
constexpr const char* kDiscTable = "CTL\\_CDNDX.DBF";
// Beside the disc table: the sums of its root listings, kept by the check
// alone (ListingSums.h); no table.
constexpr const char* kDiscSumsFile = "CTL\\_CDNDX.SUM";
constexpr const char* kDiscSumsTemporary = "CTL\\_CDNDX.SU~";
constexpr const char* kControlDirectory = "CTL";
constexpr const char* kCatalogueDirectory = "DISKINFO";

constexpr const char* kCommandField = "XDISK_CMD";
constexpr const char* kHighNumberField = "HIGHNDX";
constexpr const char* kDriveLetterField = "DRIVELTR";
constexpr const char* kDiscNumberField = "DISKNUM";
constexpr const char* kCatalogueNameField = "NDXFILE";
constexpr const char* kRootListingField = "ROOTDIR";

constexpr const char* kFileNameField = "FILENAME";
constexpr const char* kPathField = "PATH";
constexpr const char* kSizeField = "SIZE";
constexpr const char* kDateField = "DATE";
constexpr const char* kFileNameTag = "FILENAME";

struct FieldLayout {
  const char* name;
  char type;  // C, N, D, L or a memo type
  int length;
  int decimals;
};

struct TagLayout {
  const char* name;
  const char* expression;  // no filter, not unique, ascending
};

struct TableLayout {
  std::vector<FieldLayout> fields;
  std::vector<TagLayout> tags;  // empty: no production index

  // The field called `name`; null when the table has none.
  const FieldLayout* field(const char* name) const;
  // The width of the field called `name` (0 when the table has none).
  int length(const char* name) const;
};

const TableLayout& settingsLayout();
const TableLayout& changerLayout();
const TableLayout& discLayout();
const TableLayout& catalogueLayout();

// Adds the layout's fields (tags) to the engine's definitions for create.
void addFields(Field4info& fields, const TableLayout& layout);
void addTags(Tag4info& tags, const TableLayout& layout);

// The same for a table handle that gathers its definitions itself
// (addField, addTag), such as DataFile.
template <typename Table>
void defineTable(Table& table, const TableLayout& layout) {
  for (const FieldLayout& f : layout.fields) table.addField(f.name, f.type, f.length, f.decimals);
  for (const TagLayout& t : layout.tags) table.addTag(t.name, t.expression, nullptr, 0, 0);
}

}  // namespace catalog
