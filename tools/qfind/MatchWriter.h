#pragma once
// MatchWriter: writes the matches of a search, either aligned for reading in
// a terminal (in the terminal's character set) or as CSV for other programs.
//
// Readable form, one header line, one line per match, a closing count:
//   Catalogue    Seen            Size Date       Path and name
//   CD000041.DBF E: Disk 3       1234 1994-03-15 \DOCS\README.TXT
//   CD000042.DBF -           ******** 1999-12-31 \BIG.ISO  [OFFICE_2003]
//   2 matches on 2 discs
// The path and name come last: it is the only column without a fixed width,
// so every line aligns while matches are written as they are found. The
// disc's volume label, when the library knows it, follows in brackets: the
// name on the physical disc.
//
// CSV form (RFC 4180, UTF-8, CRLF line ends, header line first):
//   catalogue,drive,disc,file,size,date,label
//   CD000041.DBF,E,3,\DOCS\README.TXT,1234,1994-03-15,OFFICE_2003
// drive and disc are empty when no changer position names the catalogue,
// label when the disc's label is unknown; a
// field holding a comma or a quote is quoted, its quotes doubled (CR and LF
// never occur: code page 437 shows those bytes as graphics).

#include <ostream>
#include <string>

struct FoundFile {
  std::string catalogue;    // catalogue file name, code page 437
  char drive = 0;           // drive letter where the disc was last seen; 0: none
  long disc = 0;            // disc number in the changer; 0 or less: a plain drive
  std::string pathAndName;  // code page 437, or UTF-8 when fromLibrary
  std::string size;         // the stored text, blanks removed ("1234", "********")
  std::string date;         // the stored text "YYYYMMDD", or blanks when empty
  std::string label;        // the disc's volume label, code page 437; empty when unknown
  // From the library: the full path and name in UTF-8 (U+FFFD for bytes that
  // were not UTF-8), the full size.
  bool fromLibrary = false;
};

class MatchWriter {
 public:
  enum class Form { Readable, Csv };
  enum class Charset { Utf8, Ascii };  // of the readable form; CSV is always UTF-8

  MatchWriter(std::ostream& out, Form form, Charset charset);

  // Writes the header line.
  void begin();
  // Writes one match.
  void write(const FoundFile& file);
  // Readable form: the closing count ("1 match on 1 disc"). CSV: nothing.
  void finish(long matches, long discs);

  // "YYYYMMDD" as "YYYY-MM-DD"; blanks as ""; any other text without blanks.
  static std::string dateText(const std::string& stored);
  // "E:", "E: Disk 3", or "-" when the drive is 0.
  static std::string seenText(char drive, long disc);
  // Code page 437 text in `charset`: UTF-8, or ASCII look-alikes. Control
  // bytes come out as their graphic forms (or "*"), never as controls.
  static std::string terminalText(const std::string& cp437, Charset charset);

 private:
  static void appendTerminalText(std::string& out, const std::string& cp437, Charset charset);
  // UTF-8 text for the terminal: as it stands, or in ASCII look-alikes ("?"
  // for a character without one); control characters as "?" either way.
  static void appendUtf8Text(std::string& out, const std::string& utf8, Charset charset);
  // The path and name of `file` as one CSV field.
  static void appendCsvPath(std::string& out, const FoundFile& file);
  // One CSV field in UTF-8, quoted when it holds a comma or a quote.
  static void appendCsvField(std::string& out, const std::string& cp437);
  void writeCsv(const FoundFile& file);

  std::ostream& out_;
  Form form_;
  Charset charset_;
  std::string line_;  // the line being built, kept for its capacity
};
