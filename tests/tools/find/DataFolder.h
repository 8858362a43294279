#pragma once
// DataFolder: a data directory in a fresh temporary folder, with CTL and
// DISKINFO, whose tables are written by the program's own table engine:
// the catalogued-disc and changer tables in the installer's least layouts,
// and catalogues with their FILENAME tag. Rows marked deleted carry the
// table format's deletion mark (their keys stay in the index).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "catalog/layout/TableLayouts.h"
#include "tables/engine/Code4.h"
#include "tables/engine/Data4.h"
#include "tables/engine/Field4.h"
#include "tables/engine/Field4info.h"
#include "tables/engine/Tag4info.h"

struct CatalogueRow {
  std::string name;  // FILENAME (cut to 12 by the engine)
  std::string path;  // PATH
  std::string size;  // SIZE as stored text ("1234", "********")
  std::string date;  // DATE "YYYYMMDD" or ""
  bool deleted = false;
};

struct ChangerRow {
  std::string drive;
  long disc;
  std::string catalogue;
  bool deleted = false;
};

class DataFolder {
 public:
  DataFolder() {
    std::filesystem::create_directory(root_ / "CTL");
    std::filesystem::create_directory(root_ / "DISKINFO");
    context_.setReportOpenFailure(false);
  }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

  std::string root() const { return root_.string(); }
  std::filesystem::path file(const std::string& relative) const { return root_ / relative; }

  // CTL\_CDNDX.DBF naming `catalogues` in this order (each with a root listing).
  void writeDiscTable(const std::vector<std::string>& catalogues) {
    Data4 table;
    Field4info fields(context_);
    catalog::addFields(fields, catalog::discLayout());
    ASSERT_EQ(table.create(context_, path("CTL\\_CDNDX.DBF").c_str(), fields, nullptr), 0);
    for (const std::string& name : catalogues) {
      table.appendStart(0);
      assign(table, "NDXFILE", name);
      assign(table, "ROOTDIR", "README.TXT123403/15/9412:34:56\r\n" + name);
      ASSERT_EQ(table.append(), 0);
    }
    ASSERT_EQ(table.close(), 0);
  }

  // CTL\_MDC.DBF with one record per row.
  void writeChangerTable(const std::vector<ChangerRow>& rows) {
    Data4 table;
    Field4info fields(context_);
    catalog::addFields(fields, catalog::changerLayout());
    ASSERT_EQ(table.create(context_, path("CTL\\_MDC.DBF").c_str(), fields, nullptr), 0);
    for (const ChangerRow& row : rows) {
      table.appendStart(0);
      assign(table, "DRIVELTR", row.drive);
      Field4 disc;
      disc.init(table, "DISKNUM");
      disc.assignInt(row.disc);
      assign(table, "NDXFILE", row.catalogue);
      ASSERT_EQ(table.append(), 0);
      if (row.deleted) table.deleteRec();
    }
    ASSERT_EQ(table.close(), 0);
  }

  // DISKINFO\<name> with its FILENAME tag, one record per row in this order.
  void writeCatalogue(const std::string& name, const std::vector<CatalogueRow>& rows) {
    Data4 table;
    Field4info fields(context_);
    catalog::addFields(fields, catalog::catalogueLayout());
    Tag4info tags(context_);
    catalog::addTags(tags, catalog::catalogueLayout());
    ASSERT_EQ(table.create(context_, path("DISKINFO\\" + name).c_str(), fields, &tags), 0);
    for (const CatalogueRow& row : rows) {
      table.appendStart(0);
      assign(table, "FILENAME", row.name);
      assign(table, "PATH", row.path);
      Field4 size;
      size.init(table, "SIZE");
      size.assign((std::string(8 - std::min<size_t>(8, row.size.size()), ' ') + row.size).c_str());
      assign(table, "DATE", row.date);
      ASSERT_EQ(table.append(), 0);
      if (row.deleted) table.deleteRec();
    }
    ASSERT_EQ(table.close(), 0);
  }

 private:
  // The engine takes a host directory followed by the program's form.
  std::string path(const std::string& programName) const { return root_.string() + "/" + programName; }

  static void assign(Data4& table, const char* field, const std::string& text) {
    Field4 f;
    ASSERT_EQ(f.init(table, field), 0) << field;
    f.assign(text.data(), text.size());
  }

  TempFolder temp_{"quennet-find"};
  std::filesystem::path root_ = temp_.path();
  Code4 context_;
};
