#pragma once
// The record listings of the xBase fixtures (tests/fixtures/xbase): the
// "Records of NAME.DBF" sections of MANIFEST.txt, and CD000100.TXT, the
// listing of the big catalogue on its own. A record line is its number, then
// the stored texts quoted ('...', with \\ \' \r \n \xNN escapes; the deletion
// byte first where the listing has one), bare words (such as a memo length),
// and notes in brackets:
//
//       3 ' ' 'README.TXT  ' '\\VERY\\' '99999999' '20080417'  [note]

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/DecimalField.h"

namespace fixtures {

struct ListedRecord {
  uint32_t recNo = 0;
  std::vector<std::string> texts;  // the quoted texts, escapes decoded
  std::vector<std::string> words;  // the bare words
};

// The quoted text that starts at line[pos]; leaves `pos` after its closing quote.
inline std::string unquote(const std::string& line, size_t& pos) {
  std::string out;
  for (++pos; pos < line.size() && line[pos] != '\''; ++pos) {
    if (line[pos] != '\\' || pos + 1 == line.size()) {
      out += line[pos];
      continue;
    }
    const char next = line[++pos];
    if (next == 'x') {
      out += static_cast<char>(std::strtol(line.substr(pos + 1, 2).c_str(), nullptr, 16));
      pos += 2;
    } else {
      out += next == 'r' ? '\r' : next == 'n' ? '\n' : next;
    }
  }
  ++pos;
  return out;
}

// False for every line that is not a record line: one whose first word is
// not a record number.
inline bool parseListedRecord(const std::string& line, ListedRecord& out) {
  size_t pos = line.find_first_not_of(' ');
  if (pos == std::string::npos) return false;
  const size_t end = line.find(' ', pos);
  const core::DecimalField number = core::readDecimalField(
      std::string_view(line).substr(pos, end == std::string::npos ? std::string::npos : end - pos),
      UINT32_MAX, core::DecimalBlanks::Refused);
  if (!number.isNumber()) return false;
  out = ListedRecord();
  out.recNo = static_cast<uint32_t>(number.value);
  pos = end;
  while (pos < line.size()) {
    pos = line.find_first_not_of(' ', pos);
    if (pos == std::string::npos || line[pos] == '[') break;
    if (line[pos] == '\'') {
      out.texts.push_back(unquote(line, pos));
    } else {
      const size_t wordEnd = line.find(' ', pos);
      out.words.push_back(line.substr(pos, wordEnd - pos));
      pos = wordEnd;
    }
  }
  return true;
}

// The records listed for `table` ("CD000041.DBF"), in record order. The big
// catalogue's own listing names no deletion byte (none is deleted).
inline std::vector<ListedRecord> listedRecords(const std::string& table) {
  const std::string folder = std::string(QUENNET_FIXTURE_DIR) + "/xbase/";
  const bool ownListing = table == "CD000100.DBF";
  std::ifstream in(folder + (ownListing ? "CD000100.TXT" : "MANIFEST.txt"));
  std::vector<ListedRecord> records;
  std::string line;
  bool inside = ownListing;
  while (std::getline(in, line)) {
    if (line.rfind("Records of ", 0) == 0) inside = line == "Records of " + table;
    ListedRecord record;
    if (inside && parseListedRecord(line, record)) records.push_back(record);
  }
  return records;
}

}  // namespace fixtures
