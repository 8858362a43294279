#include "MatchWriter.h"

#include <cstdio>

#include "platform/Cp437.h"

namespace {

constexpr int kCatalogueWidth = 12;
constexpr int kSeenWidth = 11;  // "E: Disk 999"
constexpr int kSizeWidth = 8;
constexpr int kDateWidth = 10;

std::string padRight(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string padLeft(const std::string& text, size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string stripBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

MatchWriter::MatchWriter(std::ostream& out, Form form, Charset charset)
    : out_(out), form_(form), charset_(charset) {}

std::string MatchWriter::terminalText(const std::string& cp437, Charset charset) {
  std::string text;
  text.reserve(cp437.size());
  for (char c : cp437) {
    const auto byte = static_cast<uint8_t>(c);
    if (charset == Charset::Utf8)
      appendUtf8(text, cp437ToUnicode(byte));
    else
      text += cp437ToAscii(byte);
  }
  return text;
}

void MatchWriter::begin() {
  if (form_ == Form::Csv) {
    out_ << "catalogue,drive,disc,file,size,date\r\n";
    return;
  }
  out_ << padRight("Catalogue", kCatalogueWidth) << ' ' << padRight("Seen", kSeenWidth) << ' '
       << padLeft("Size", kSizeWidth) << ' ' << padRight("Date", kDateWidth) << ' ' << "Path and name\n";
}

void MatchWriter::write(const FoundFile& file) {
  if (form_ == Form::Csv) {
    writeCsv(file);
    return;
  }
  // Padding counts code-page-437 characters, each one cell on the terminal.
  std::string line = padRight(file.catalogue, kCatalogueWidth) + ' ' +
                     padRight(seenText(file.drive, file.disc), kSeenWidth) + ' ' +
                     padLeft(stripBlanks(file.size), kSizeWidth) + ' ' +
                     padRight(dateText(file.date), kDateWidth) + ' ' + file.pathAndName;
  out_ << terminalText(line, charset_) << '\n';
}

void MatchWriter::writeCsv(const FoundFile& file) {
  const bool seen = file.drive != 0;
  const std::string drive = seen ? terminalText(std::string(1, file.drive), Charset::Utf8) : "";
  const std::string disc = seen ? std::to_string(file.disc > 0 ? file.disc : 0) : "";
  out_ << csvField(terminalText(file.catalogue, Charset::Utf8)) << ',' << csvField(drive) << ',' << disc
       << ',' << csvField(terminalText(file.pathAndName, Charset::Utf8)) << ','
       << csvField(terminalText(stripBlanks(file.size), Charset::Utf8)) << ','
       << csvField(terminalText(dateText(file.date), Charset::Utf8)) << "\r\n";
}

void MatchWriter::finish(long matches, long discs) {
  if (form_ == Form::Csv) return;
  out_ << matches << (matches == 1 ? " match" : " matches") << " on " << discs
       << (discs == 1 ? " disc" : " discs") << '\n';
}

std::string MatchWriter::dateText(const std::string& stored) {
  const std::string text = stripBlanks(stored);
  if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string::npos) return text;
  return text.substr(0, 4) + '-' + text.substr(4, 2) + '-' + text.substr(6, 2);
}

std::string MatchWriter::seenText(char drive, long disc) {
  if (drive == 0) return "-";
  std::string text = std::string(1, drive) + ':';
  if (disc > 0) text += " Disk " + std::to_string(disc);
  return text;
}

std::string MatchWriter::csvField(const std::string& utf8) {
  if (utf8.find_first_of(",\"\r\n") == std::string::npos) return utf8;
  std::string quoted = "\"";
  for (char c : utf8) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}
