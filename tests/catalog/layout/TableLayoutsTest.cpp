// The layouts against tables written by another xBase program: a catalogue
// and a catalogued-disc table from the sample set must have exactly the
// fields (and, for the catalogue, the tag) that the layouts define, so that
// a width changed by mistake in the one home of the layouts fails here.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "catalog/layout/TableLayouts.h"
#include "tables/cdx/CdxIndex.h"
#include "tables/engine/DbfFile.h"

namespace {

const std::string kSamples = std::string(QUENNET_FIXTURE_DIR) + "/xbase/";

// Dates are defined with width 1 and stored with the fixed width 8.
int storedLength(const catalog::FieldLayout& field) { return field.type == 'D' ? 8 : field.length; }

struct Sample {
  const char* file;
  const catalog::TableLayout& layout;
};

TEST(TableLayoutsTest, FieldsMatchTablesWrittenElsewhere) {
  const Sample kSamplesToCompare[] = {{"CD000041", catalog::catalogueLayout()},
                                      {"CTL_CDNDX", catalog::discLayout()}};
  for (const Sample& sample : kSamplesToCompare) {
    SCOPED_TRACE(sample.file);
    engine::EngineError error;
    int errnoValue = 0;
    std::unique_ptr<engine::DbfFile> dbf = engine::DbfFile::open(kSamples + sample.file + ".DBF", sample.file,
                                                                 error, &errnoValue, File::Mode::ReadOnly);
    ASSERT_TRUE(dbf);
    ASSERT_EQ(dbf->fields().size(), sample.layout.fields.size());
    for (size_t i = 0; i < dbf->fields().size(); ++i) {
      const engine::DbfField& stored = dbf->fields()[i];
      const catalog::FieldLayout& defined = sample.layout.fields[i];
      EXPECT_EQ(stored.name, defined.name) << "field " << i;
      EXPECT_EQ(stored.type, defined.type) << defined.name;
      EXPECT_EQ(stored.length, storedLength(defined)) << defined.name;
      EXPECT_EQ(stored.decimals, defined.decimals) << defined.name;
    }
  }
}

TEST(TableLayoutsTest, CatalogueTagMatchesTheSampleIndex) {
  engine::EngineError error;
  std::unique_ptr<engine::CdxIndex> index = engine::CdxIndex::open(kSamples + "CD000041.CDX", error);
  ASSERT_TRUE(index);
  ASSERT_EQ(catalog::catalogueLayout().tags.size(), 1u);
  const catalog::TagLayout& tag = catalog::catalogueLayout().tags[0];
  engine::CdxTag* stored = index->findTag(tag.name);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->definition().expression, tag.expression);
  EXPECT_TRUE(stored->definition().filter.empty());
  EXPECT_FALSE(stored->definition().unique);
  EXPECT_FALSE(stored->definition().descending);
}

// The least widths the program's own use needs: a catalogue name of twelve
// characters, six digits of HIGHNDX, three of DISKNUM, one drive letter.
TEST(TableLayoutsTest, ControlFieldsHoldWhatTheProgramStores) {
  struct Row {
    const catalog::TableLayout& layout;
    const char* field;
    char type;
    int leastLength;
  };
  const Row kRows[] = {{catalog::settingsLayout(), catalog::kCommandField, 'C', 1},
                       {catalog::settingsLayout(), catalog::kHighNumberField, 'N', 6},
                       {catalog::changerLayout(), catalog::kDriveLetterField, 'C', 1},
                       {catalog::changerLayout(), catalog::kDiscNumberField, 'N', 3},
                       {catalog::changerLayout(), catalog::kCatalogueNameField, 'C', 12},
                       {catalog::discLayout(), catalog::kCatalogueNameField, 'C', 12}};
  for (const Row& row : kRows) {
    const catalog::FieldLayout* field = row.layout.field(row.field);
    ASSERT_NE(field, nullptr) << row.field;
    EXPECT_EQ(field->type, row.type) << row.field;
    EXPECT_GE(field->length, row.leastLength) << row.field;
  }
  EXPECT_EQ(catalog::settingsLayout().field("NOSUCH"), nullptr);
  EXPECT_EQ(catalog::settingsLayout().length("NOSUCH"), 0);
}

}  // namespace
