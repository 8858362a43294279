/*
 * Splits the mountinfo text into lines and each line into blank-separated fields; parseLine takes
 * the device number, top, mount point and source from them, and eachMount hands each line that
 * parses to a visitor until the visitor returns false. Lines that do not parse are skipped.
 */
#include "platform/MountInfo.h"

#include <vector>

#include "core/DecimalField.h"

namespace {

// One parsed line; the paths are already unescaped, and source is empty when the line has none.
struct MountLine {
  unsigned major = 0;
  unsigned minor = 0;
  std::string top;
  std::string mountPoint;
  std::string source;
};

// A backslash followed by three octal digits becomes that one byte ("a\040b" gives "a b"); any
// other backslash is kept as it stands.
std::string unescaped(std::string_view text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size()) {
      const std::string_view digits = text.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string_view::npos) {
        result += static_cast<char>(((digits[0] - '0') << 6) | ((digits[1] - '0') << 3) | (digits[2] - '0'));
        i += 3;
        continue;
      }
    }
    result += text[i];
  }
  return result;
}

// Only spaces separate fields, a run of them counting as one, so no field is ever empty.
std::vector<std::string_view> fieldsOf(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t at = 0;
  while (at < line.size()) {
    const size_t start = line.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const size_t stop = line.find(' ', start);
    fields.push_back(
        line.substr(start, stop == std::string_view::npos ? std::string_view::npos : stop - start));
    at = stop == std::string_view::npos ? line.size() : stop;
  }
  return fields;
}

// A device number: digits alone, at most nine of them (Linux's majors and
// minors have at most 12 and 20 bits).
bool parseNumber(std::string_view text, unsigned& value) {
  const core::DecimalField number = core::readDecimalField(text, 999999999, core::DecimalBlanks::Refused);
  if (!number.isNumber()) return false;
  value = static_cast<unsigned>(number.value);
  return true;
}

std::optional<MountLine> parseLine(std::string_view line) {
  const std::vector<std::string_view> fields = fieldsOf(line);
  // Fewer than seven fields cannot reach the optional fields, so the line is not taken as a mount.
  if (fields.size() < 7) return std::nullopt;
  MountLine mount;
  const std::string_view device = fields[2];
  const size_t colon = device.find(':');
  // "11:0" gives major 11 and minor 0; a missing colon or a bad number on either side drops the
  // line.
  if (colon == std::string_view::npos || !parseNumber(device.substr(0, colon), mount.major) ||
      !parseNumber(device.substr(colon + 1), mount.minor)) {
    return std::nullopt;
  }
  mount.top = unescaped(fields[3]);
  mount.mountPoint = unescaped(fields[4]);
  // The optional fields start at index 6 and end at "-"; the source lies two past it, after the
  // file system type (index 8 in the header's example). Without "-" or enough fields after it,
  // source stays empty.
  size_t separator = 6;
  while (separator < fields.size() && fields[separator] != "-") ++separator;
  if (separator + 2 < fields.size()) mount.source = unescaped(fields[separator + 2]);
  return mount;
}

template <typename Visit>
void eachMount(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // A last line without a line feed is still parsed: find gives npos and substr takes the rest.
    if (const std::optional<MountLine> mount = parseLine(text.substr(0, end))) {
      if (!visit(*mount)) return;
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

std::optional<std::string> mountPointOf(std::string_view mountinfo, unsigned major, unsigned minor) {
  std::optional<std::string> found;
  eachMount(mountinfo, [&](const MountLine& mount) {
    // True goes on to the next line; the first match whose top is "/" stops the walk.
    if (mount.major != major || mount.minor != minor || mount.top != "/") return true;
    found = mount.mountPoint;
    return false;
  });
  return found;
}

std::optional<MountedDevice> deviceMountedAt(std::string_view mountinfo, std::string_view mountPoint) {
  std::optional<MountedDevice> found;
  eachMount(mountinfo, [&](const MountLine& mount) {
    // Every line is visited and each match overwrites the one before, so the last mount at that
    // point wins.
    if (mount.mountPoint == mountPoint) found = MountedDevice{mount.major, mount.minor, mount.source};
    return true;
  });
  return found;
}
