#pragma once
// A changer table "CTL\_MDC.DBF" in a fresh temporary data folder, which is
// the current directory while the fixture lives. Record i (from 1) holds the
// drive letter 'A' + (i - 1) % 26 and the disc number i.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TempFolder.h"
#include "catalog/layout/TableLayouts.h"
#include "tables/DataFile.h"
#include "tables/DataFileHandler.h"

constexpr char kChangerTableName[] = "CTL\\_MDC.DBF";

class ChangerTableFixture {
 public:
  explicit ChangerTableFixture(int records) {
    std::filesystem::create_directory(folder_ / "CTL");
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    catalog::defineTable(table_, catalog::changerLayout());
    EXPECT_EQ(table_.create(), 0);
    for (int i = 1; i <= records; ++i) {
      table_.appendStart(0);
      table_.field("DRIVELTR").putText(RWCString(1, static_cast<char>('A' + (i - 1) % 26)));
      table_.field("DISKNUM").putInt(i);
      table_.append();
    }
    table_.open();  // already open: back to the top, record 1 or end of file
    EXPECT_GE(theDataFileHandler.errorCode(), 0) << "the engine failed while the fixture was made";
  }
  ~ChangerTableFixture() {
    table_.close();
    std::filesystem::current_path(previous_);
  }
  ChangerTableFixture(const ChangerTableFixture&) = delete;
  ChangerTableFixture& operator=(const ChangerTableFixture&) = delete;

  DataFile& table() { return table_; }
  std::filesystem::path path() const { return folder_ / "CTL" / "_MDC.DBF"; }

  // The table's records as (drive letter, disc number, deleted) text, read
  // through a fresh handle after the fixture's own has been closed.
  std::string reopenAndDescribe() {
    table_.close();
    DataFile again(kChangerTableName);
    if (again.open() != 0) return "(does not open)";
    std::string all;
    for (long n = 1; n <= again.recCount(); ++n) {
      again.go(n);
      RWCString drive;
      int disc = 0;
      again.field("DRIVELTR").getText(drive);
      again.field("DISKNUM").getInt(disc);
      all += std::string(again.deleted() ? "*" : "") + drive.data() + std::to_string(disc) + " ";
    }
    again.close();
    table_.open();
    return all;
  }

 private:
  TempFolder temp_{"quennet-lists"};
  std::filesystem::path folder_ = temp_.path();
  std::filesystem::path previous_;
  DataFile table_{kChangerTableName};
};
