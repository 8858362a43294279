#pragma once
// Runs the independent readers on a table and reads the same table through
// the engine, into one comparable form: every field's bytes (memo texts for
// memo fields), every deletion mark, every tag's keys and record numbers.

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tables/cdx/CdxKey.h"
#include "tables/engine/Data4.h"
#include "tables/engine/Field4.h"
#include "tables/engine/Table.h"

namespace tabletest {

struct DumpedRecord {
  bool deleted = false;
  std::vector<std::string> values;
  bool operator==(const DumpedRecord& o) const { return deleted == o.deleted && values == o.values; }
};

struct TableDump {
  std::vector<std::string> fields;  // "NAME C 10 0"
  std::vector<DumpedRecord> records;
  std::vector<std::string> secondMemos;  // python3-dbf's memo texts, record by record, field by field
};

inline std::string runCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  pclose(pipe);
  return output;
}

inline std::string unhex(const std::string& text) {
  std::string out;
  if (text == "-") return out;
  for (size_t i = 0; i + 1 < text.size(); i += 2)
    out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  return out;
}

inline TableDump readerDump(const std::string& path) {
  TableDump dump;
  std::istringstream lines(
      runCommand("/usr/bin/python3 " TABLE_READERS_DIR "/dump_table.py '" + path + "' 2>&1"));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "FIELD") {
      dump.fields.push_back(line.substr(6));
    } else if (kind == "REC") {
      DumpedRecord record;
      std::string recNo, mark, value;
      words >> recNo >> mark;
      record.deleted = mark == "*";
      while (words >> value) record.values.push_back(unhex(value));
      dump.records.push_back(record);
    } else if (kind == "DBFMEMO") {
      std::string recNo, name, value;
      words >> recNo >> name >> value;
      dump.secondMemos.push_back(unhex(value));
    } else if (kind != "COUNT") {
      dump.fields.push_back("reader said: " + line);
    }
  }
  return dump;
}

inline TableDump engineDump(Data4& data) {
  TableDump dump;
  std::shared_ptr<engine::Table> table = data.table();
  std::vector<Field4memo> fields(static_cast<size_t>(table->fieldCount()));
  for (int i = 0; i < table->fieldCount(); ++i) {
    const engine::DbfField& f = table->field(i);
    dump.fields.push_back(f.name + " " + f.type + " " + std::to_string(f.length) + " " +
                          std::to_string(f.decimals));
    fields[static_cast<size_t>(i)].init(data, f.name.c_str());
  }
  for (long recNo = 1; recNo <= data.recCount(); ++recNo) {
    data.go(recNo);
    DumpedRecord record;
    record.deleted = data.deleted() != 0;
    for (Field4memo& field : fields) {
      const char* text = field.text();
      record.values.emplace_back(text, field.textLength());
      if (field.type() == 'M') dump.secondMemos.push_back(record.values.back());
    }
    dump.records.push_back(record);
  }
  return dump;
}

// A tag as XBase::Index's index_dump gives it: "key recno" lines; character
// keys without trailing blanks, numeric and date keys as numbers.
using TagLines = std::vector<std::string>;

inline TagLines indexDump(const std::string& cdxPath, const std::string& tag, bool numeric) {
  std::istringstream lines(runCommand(std::string("index_dump -type=") + (numeric ? "num" : "char") + " '" +
                                      cdxPath + "' " + tag + " 2>&1"));
  TagLines result;
  std::string line;
  // index_dump shows some blanks inside a key as NUL bytes, for the sample
  // indexes written elsewhere just as for ours ("A B C.DOC" in CD000041).
  while (std::getline(lines, line)) {
    std::replace(line.begin(), line.end(), '\0', ' ');
    result.push_back(line);
  }
  return result;
}

inline std::string numberText(double value) {
  std::ostringstream out;
  out.precision(15);
  out << value;
  return out.str();
}

// The same lines from the engine's own walk of the tag.
inline TagLines engineTagLines(engine::CdxTag& tag, bool numeric) {
  TagLines result;
  engine::EngineError error;
  engine::CdxEntry entry;
  for (bool more = tag.first(entry, error); more; more = tag.next(entry, error)) {
    std::string key = numeric ? numberText(engine::CdxKey::value(entry.key))
                              : entry.key.substr(0, entry.key.find_last_not_of(' ') + 1);
    result.push_back(key + " " + std::to_string(entry.recNo));
  }
  return result;
}

}  // namespace tabletest
