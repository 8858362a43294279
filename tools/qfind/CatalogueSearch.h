#pragma once
// CatalogueSearch: finds the files of one disc catalogue that match a
// pattern. A catalogue is "DISKINFO\CDnnnnnn.DBF" in the catalogue layout
// (catalog/layout/TableLayouts.h), with its production index (same name,
// ".CDX") holding the tag FILENAME on the key FILENAME.
//
// By name, the search answers from the FILENAME tag: it seeks to the
// pattern's literal beginning (every spelling of it when case does not
// count), walks only the keys that begin with it, and reads a record only
// for a key that matches. The records of the matching keys are read in file
// order, neighbours sharing one read, and reported in tag order. By path and
// name it reads every record in record order, as no tag orders the paths.
//
// A catalogue that cannot be searched whole is not searched at all: it is
// missing, cut short, not a catalogue, its index is missing, damaged or left
// unfinished by an interrupted writer, or the index and the records disagree.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FindPattern.h"
#include "MatchWriter.h"
#include "TableReader.h"

namespace engine {
class CdxIndex;
class CdxTag;
}  // namespace engine

class CatalogueSearch {
 public:
  enum class Target { Name, PathAndName };

  CatalogueSearch(const FindPattern& pattern, Target target) : pattern_(pattern), target_(target) {}

  // Searches the catalogue `name` ("CD000041.DBF") whose data file is
  // `dbfHost` and index `cdxHost`. On success appends the matches, with the
  // catalogue name and without a drive, to `found` in tag order (by name) or
  // record order (by path) and returns true. Otherwise returns false, leaves
  // `found` as it was and sets problem().
  bool search(const std::string& name, const std::string& dbfHost, const std::string& cdxHost,
              std::vector<FoundFile>& found);
  const std::string& problem() const { return problem_; }

  // The stored path (blanks stripped) and name as one text. A path that
  // does not end in "\" was cut to its width: "...\" marks the cut.
  static std::string joinPath(const std::string& storedPath, const std::string& storedName);

 private:
  struct Fields {
    int name = -1, path = -1, size = -1, date = -1;
  };
  // A key that matched, with the record it names.
  struct Hit {
    uint32_t recNo;
    std::string key;
  };
  // What a record holds, as read for the hits.
  struct Record {
    std::string name;
    bool deleted = false;
    FoundFile file;
  };

  bool openCatalogue(const std::string& dbfHost, TableReader& table, Fields& fields);
  bool searchByName(const std::string& cdxHost, TableReader& table, const Fields& fields,
                    std::vector<FoundFile>& found);
  std::unique_ptr<engine::CdxIndex> openIndex(const std::string& cdxHost);
  bool checkTag(engine::CdxTag* tag, const Fields& fields, TableReader& table);
  bool collectHits(engine::CdxTag& tag, TableReader& table, std::vector<Hit>& hits);
  bool readHits(const std::vector<Hit>& hits, TableReader& table, const Fields& fields,
                std::vector<FoundFile>& found);
  bool searchByPath(TableReader& table, const Fields& fields, std::vector<FoundFile>& found);
  Record record(const TableReader& table, const Fields& fields) const;
  bool fail(const std::string& what);

  const FindPattern& pattern_;
  Target target_;
  std::string catalogue_;
  std::string problem_;
};
