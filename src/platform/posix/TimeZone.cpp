/*
 * Finds, checks, sets and stores the process's time zone, as either an IANA name or a POSIX rule.
 * currentTimeZone tries TZ, then the target of the /etc/localtime link, then /etc/timezone, then
 * the rule at the end of /etc/localtime's contents, and falls back to UTC0. isKnownTimeZone
 * accepts a POSIX rule, or a name whose file under the zone directory begins with TZif.
 * useTimeZone sets or clears TZ and then calls tzset and forgetLocalOffsets. readTimeZoneFile and
 * writeTimeZoneFile keep one zone as the first line of a file that is neither blank nor a comment.
 */
#include "platform/TimeZone.h"

#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "platform/File.h"
#include "platform/posix/LocalTime.h"

namespace {

constexpr const char* kSystemZoneLink = "/etc/localtime";
constexpr const char* kSystemZoneName = "/etc/timezone";
constexpr const char* kZoneDirectoryMarker = "zoneinfo/";
constexpr size_t kMaxZoneFile = 64 * 1024;

std::string stripped(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

std::string fileText(const std::string& hostPath) {
  std::unique_ptr<File> file = File::open(hostPath, File::Mode::ReadOnly);
  if (!file) return std::string();
  // Reads at most 64 KiB, so a longer file is cut short; a failed or empty read gives empty text.
  std::string text(kMaxZoneFile, '\0');
  const long got = file->read(0, &text[0], text.size());
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

std::string zoneDirectory() {
  const char* directory = std::getenv("TZDIR");
  return directory && *directory ? directory : "/usr/share/zoneinfo";
}

// The IANA name that a link into the zone directory names.
std::string linkedZoneName() {
  char target[PATH_MAX];
  // One byte is left spare, and the returned length bounds the string, so no terminator is needed.
  const ssize_t length = readlink(kSystemZoneLink, target, sizeof target - 1);
  if (length <= 0) return std::string();
  const std::string path(target, static_cast<size_t>(length));
  // rfind takes the last marker: a target of /usr/share/zoneinfo/Europe/Paris gives Europe/Paris.
  const size_t marker = path.rfind(kZoneDirectoryMarker);
  return marker == std::string::npos ? std::string()
                                     : path.substr(marker + std::string(kZoneDirectoryMarker).size());
}

// A zone file of version 2 or later ends with the zone's POSIX rule between
// two line breaks.
std::string trailingRule(const std::string& zoneFile) {
  if (zoneFile.size() < 2 || zoneFile.back() != '\n') return std::string();
  // Searches back from before the final newline: contents ending in
  // "\nCET-1CEST,M3.5.0,M10.5.0/3\n" give the text between those two newlines.
  const size_t start = zoneFile.rfind('\n', zoneFile.size() - 2);
  if (start == std::string::npos) return std::string();
  return zoneFile.substr(start + 1, zoneFile.size() - start - 2);
}

bool isPosixRule(const std::string& zone) {
  size_t i = 0;
  if (!zone.empty() && zone[0] == '<') {
    i = zone.find('>');
    if (i == std::string::npos) return false;
    ++i;
  } else {
    while (i < zone.size() && std::isalpha(static_cast<unsigned char>(zone[i]))) ++i;
    // An unquoted name needs at least three letters, so EST5 passes and ES5 fails.
    if (i < 3) return false;
  }
  if (i < zone.size() && (zone[i] == '+' || zone[i] == '-')) ++i;
  // A digit must follow the name and its optional sign; for example, <+03>-3 passes.
  return i < zone.size() && std::isdigit(static_cast<unsigned char>(zone[i]));
}

}  // namespace

std::string currentTimeZone() {
  if (const char* tz = std::getenv("TZ")) {
    // A leading colon is dropped, as in TZ=:Europe/Paris.
    const std::string zone = stripped(tz[0] == ':' ? tz + 1 : tz);
    if (!zone.empty()) return zone;
  }
  std::string zone = linkedZoneName();
  if (zone.empty()) zone = stripped(fileText(kSystemZoneName));
  if (zone.empty()) zone = trailingRule(fileText(kSystemZoneLink));
  return zone.empty() ? "UTC0" : zone;
}

bool isKnownTimeZone(const std::string& zone) {
  if (zone.empty()) return false;
  if (isPosixRule(zone)) return true;
  // A name, not a way out of the zone directory.
  if (zone[0] == '/' || zone.find("..") != std::string::npos) return false;
  // A missing or short file gives text that does not compare equal, so the zone counts as unknown.
  return fileText(zoneDirectory() + "/" + zone).compare(0, 4, "TZif") == 0;
}

void useTimeZone(const std::string& zone) {
  if (zone.empty()) {
    unsetenv("TZ");
  } else {
    setenv("TZ", zone.c_str(), 1);
  }
  tzset();
  forgetLocalOffsets();
}

std::string readTimeZoneFile(const std::string& hostPath) {
  const std::string text = fileText(hostPath);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = stripped(text.substr(start, end - start));
    // Blank lines and lines starting with # are skipped, which includes the header that
    // writeTimeZoneFile writes first.
    if (!line.empty() && line[0] != '#') return line;
    start = end + 1;
  }
  return std::string();
}

bool writeTimeZoneFile(const std::string& hostPath, const std::string& zone) {
  const std::string text =
      "# The time zone of this data directory's listings and dates (IANA name or POSIX rule).\n" + zone +
      "\n";
  std::unique_ptr<File> file = File::open(hostPath, File::Mode::CreateTruncate);
  // The truncating open keeps the old zone from outliving the new one; the result is false when
  // the file cannot be opened.
  return file && file->write(0, text.data(), text.size());
}
