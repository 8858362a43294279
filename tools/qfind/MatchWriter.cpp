/*
 * Formats FoundFile matches either as fixed-width terminal lines or as CSV rows. The calls go in
 * order: begin once, write for each match, then finish. Each match line is built in line_ and sent
 * to the stream with one write. Catalogue fields are code page 437 and pass through
 * appendTerminalText. Library paths are already UTF-8 and go through appendUtf8Text or
 * appendCsvPath instead, so fromLibrary decides which conversion a path gets.
 */
#include "MatchWriter.h"

#include <cstdio>

#include "platform/Cp437.h"

namespace {

constexpr int kCatalogueWidth = 12;
constexpr int kSeenWidth = 11;  // "E: Disk 999"
constexpr int kSizeWidth = 8;
constexpr int kDateWidth = 10;

std::string padRight(std::string text, size_t width) {
  // Text already at or over the width is kept whole, so a longer value pushes the later columns of
  // that line to the right.
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string padLeft(const std::string& text, size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string stripBlanks(const std::string& text) {
  // Only the space character counts as a blank; text made only of blanks, or empty, gives "".
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

MatchWriter::MatchWriter(std::ostream& out, Form form, Charset charset)
    : out_(out), form_(form), charset_(charset) {}

std::string MatchWriter::terminalText(const std::string& cp437, Charset charset) {
  std::string text;
  appendTerminalText(text, cp437, charset);
  return text;
}

void MatchWriter::appendTerminalText(std::string& out, const std::string& cp437, Charset charset) {
  for (char c : cp437) {
    const auto byte = static_cast<uint8_t>(c);
    // Printable ASCII is copied as it is; control bytes, 0x7F and every byte from 0x80 up go
    // through the code page 437 mapping instead.
    if (byte >= 0x20 && byte < 0x7F)
      out += c;
    else if (charset == Charset::Utf8)
      appendUtf8(out, cp437ToUnicode(byte));
    else
      out += cp437ToAscii(byte);
  }
}

// Conversion never yields CR or LF (code page 437 shows those bytes as
// graphics), so only commas and quotes call for quoting.
void MatchWriter::appendCsvField(std::string& out, const std::string& cp437) {
  if (cp437.find_first_of(",\"") == std::string::npos) {
    // Without a comma or a quote the field is written unquoted, converted as a whole.
    appendTerminalText(out, cp437, Charset::Utf8);
    return;
  }
  out += '"';
  for (char c : cp437) {
    if (c == '"') out += '"';
    // Conversion works byte by byte, so converting one byte at a time gives the same text as
    // converting the field whole.
    appendTerminalText(out, std::string(1, c), Charset::Utf8);
  }
  out += '"';
}

void MatchWriter::appendUtf8Text(std::string& out, const std::string& utf8, Charset charset) {
  std::string_view rest(utf8);
  while (!rest.empty()) {
    const Utf8Char c = decodeUtf8(rest);
    // When decodeUtf8 reports no length, the rest of the text is taken as one character, so the
    // loop always moves on and ends.
    const size_t length = c.length > 0 ? static_cast<size_t>(c.length) : rest.size();
    // C0 controls, DEL and the C1 range all become "?", so no control character from a stored name
    // is written to the terminal.
    const bool control =
        c.codePoint < 0x20 || c.codePoint == 0x7F || (c.codePoint >= 0x80 && c.codePoint < 0xA0);
    if (control) {
      out += '?';
    } else if (charset == Charset::Ascii && c.codePoint >= 0x80) {
      // The look-alike the catalogue's own characters get, where there is one.
      const int cp437 = unicodeToCp437(c.codePoint);
      out += cp437 < 0 ? '?' : cp437ToAscii(static_cast<uint8_t>(cp437));
    } else {
      // In UTF-8 the character's own bytes are copied as they stand.
      out.append(rest.substr(0, length));
    }
    rest.remove_prefix(length);
  }
}

void MatchWriter::appendCsvPath(std::string& out, const FoundFile& file) {
  if (!file.fromLibrary) {
    appendCsvField(out, file.pathAndName);
    return;
  }
  // Full names may hold any character but "/" and NUL: a field with a comma,
  // a quote or a line end is quoted (RFC 4180 allows line ends inside quotes).
  if (file.pathAndName.find_first_of(",\"\r\n") == std::string::npos) {
    // The library path is already UTF-8, so it is copied raw rather than converted from code page
    // 437.
    out += file.pathAndName;
    return;
  }
  out += '"';
  for (const char c : file.pathAndName) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void MatchWriter::begin() {
  if (form_ == Form::Csv) {
    out_ << "catalogue,drive,disc,file,size,date,label\r\n";
    return;
  }
  // The header uses the same widths as the rows, so its titles line up with the columns below.
  out_ << padRight("Catalogue", kCatalogueWidth) << ' ' << padRight("Seen", kSeenWidth) << ' '
       << padLeft("Size", kSizeWidth) << ' ' << padRight("Date", kDateWidth) << ' ' << "Path and name\n";
}

void MatchWriter::write(const FoundFile& file) {
  line_.clear();
  if (form_ == Form::Csv) {
    writeCsv(file);
  } else {
    // Padding counts code-page-437 characters, each one cell on the terminal.
    const std::string cells = padRight(file.catalogue, kCatalogueWidth) + ' ' +
                              padRight(seenText(file.drive, file.disc), kSeenWidth) + ' ' +
                              padLeft(stripBlanks(file.size), kSizeWidth) + ' ' +
                              padRight(dateText(file.date), kDateWidth) + ' ';
    // The fixed columns are padded before conversion: in UTF-8 a character past ASCII takes
    // several bytes, so padding afterwards would count bytes, not cells.
    appendTerminalText(line_, cells, charset_);
    if (file.fromLibrary) {
      appendUtf8Text(line_, file.pathAndName, charset_);
    } else {
      appendTerminalText(line_, file.pathAndName, charset_);
    }
    // The label is joined and converted with its brackets, two blanks after the path.
    if (!file.label.empty()) appendTerminalText(line_, "  [" + file.label + "]", charset_);
    line_ += '\n';
  }
  out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
}

void MatchWriter::writeCsv(const FoundFile& file) {
  appendCsvField(line_, file.catalogue);
  line_ += ',';
  // With a drive, the disc field holds its number, and a plain drive (disc 0 or less) writes 0;
  // without a drive, both fields are left empty.
  if (file.drive != 0) {
    appendCsvField(line_, std::string(1, file.drive));
    line_ += ',' + std::to_string(file.disc > 0 ? file.disc : 0);
  } else {
    // This comma and the next one leave the drive and disc fields empty.
    line_ += ',';
  }
  line_ += ',';
  appendCsvPath(line_, file);
  line_ += ',';
  appendCsvField(line_, stripBlanks(file.size));
  line_ += ',';
  appendCsvField(line_, dateText(file.date));
  line_ += ',';
  appendCsvField(line_, file.label);
  line_ += "\r\n";
}

void MatchWriter::finish(long matches, long discs) {
  // CSV gets no closing line, so its output is only the header and one row per match.
  if (form_ == Form::Csv) return;
  out_ << matches << (matches == 1 ? " match" : " matches") << " on " << discs
       << (discs == 1 ? " disc" : " discs") << '\n';
}

std::string MatchWriter::dateText(const std::string& stored) {
  const std::string text = stripBlanks(stored);
  // "19940315" becomes "1994-03-15"; any other text, such as "********" or an all-blank date,
  // comes back only stripped of blanks.
  if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string::npos) return text;
  return text.substr(0, 4) + '-' + text.substr(4, 2) + '-' + text.substr(6, 2);
}

std::string MatchWriter::seenText(char drive, long disc) {
  if (drive == 0) return "-";
  std::string text = std::string(1, drive) + ':';
  // For example, drive 'E' with disc 3 gives "E: Disk 3", and with disc 0 gives "E:".
  if (disc > 0) text += " Disk " + std::to_string(disc);
  return text;
}
