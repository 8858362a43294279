/*
 * Reads and rewrites the drive file. parseDriveFile turns LETTER=SOURCE and "LETTER images=FOLDER"
 * lines into an optional source and an optional image folder per letter, and lists a numbered
 * problem for each line it cannot use. withDriveLine returns the text with one such line set. Both
 * use linesOf, isBlankOrComment and parseKey, so the rewriter finds exactly the lines the parser
 * accepts.
 */
#include "platform/DriveFile.h"

namespace {

// The carriage return counts as a blank, so a file with CR LF line ends parses like one with LF
// alone.
constexpr std::string_view kBlanks = " \t\r";
constexpr std::string_view kImagesWord = "images";

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// A key is a letter, optionally followed by blanks and the word "images".
struct Key {
  int letter = -1;
  bool imageFolder = false;
};

std::optional<Key> parseKey(std::string_view key) {
  if (key.empty()) return std::nullopt;
  Key parsed;
  parsed.letter = driveLetterIndex(key[0]);
  if (parsed.letter < 0) return std::nullopt;
  std::string_view rest = key.substr(1);
  if (rest.empty()) return parsed;
  // The letter must be followed directly by a blank, so "EF" and "E1" are rejected. By contrast,
  // "e  images" gives letter 4 with imageFolder set; the word is compared case-sensitively.
  if (rest.find_first_not_of(kBlanks) == 0) return std::nullopt;  // "EF=" or "E1="
  rest = trimmed(rest);
  if (rest != kImagesWord) return std::nullopt;
  parsed.imageFolder = true;
  return parsed;
}

bool isBlankOrComment(std::string_view line) {
  const std::string_view text = trimmed(line);
  return text.empty() || text[0] == '#';
}

// Splits `text` into lines; a last line without its line feed counts too.
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    // Text ending in a line feed gives no empty last line: "A=x" plus a line feed is one line, and
    // empty text gives none.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string keyText(char letter, bool imageFolder) {
  std::string key(1, static_cast<char>('A' + driveLetterIndex(letter)));
  if (imageFolder) key += std::string(" ") + std::string(kImagesWord);
  return key;
}

}  // namespace

const char* const kDriveFileHeader =
    "# Where each drive finds its disc, one drive a line: LETTER=SOURCE\n"
    "# SOURCE: a directory, a block device (/dev/sr0) or an ISO 9660 image file;\n"
    "# nothing after \"=\" means no disc. \"LETTER images=FOLDER\" names the folder\n"
    "# of images that \"korvett --load LETTER:N\" puts in the drive (the Nth image\n"
    "# by name). QUENNET_DRIVE_LETTER in the environment wins over this file.\n";

int driveLetterIndex(char letter) {
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  return -1;
}

const std::optional<std::string>& DriveFile::source(char letter) const {
  // A static empty optional answers a non-letter, so the returned reference outlives the call.
  static const std::optional<std::string> none;
  const int index = driveLetterIndex(letter);
  return index < 0 ? none : sources[static_cast<size_t>(index)];
}

const std::optional<std::string>& DriveFile::imageFolder(char letter) const {
  static const std::optional<std::string> none;
  const int index = driveLetterIndex(letter);
  return index < 0 ? none : imageFolders[static_cast<size_t>(index)];
}

DriveFile parseDriveFile(std::string_view text) {
  DriveFile file;
  // Each slot holds the line that first set that letter's source or folder; 0 means unset, since
  // counting starts at 1.
  std::array<size_t, 26> sourceLine{}, folderLine{};
  size_t number = 0;
  for (std::string_view line : linesOf(text)) {
    ++number;
    if (isBlankOrComment(line)) continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      file.problems.push_back(where + "no \"=\"; a drive line is LETTER=SOURCE");
      continue;
    }
    // The key ends at the first '=', so the value may itself hold '='. Blanks around key and value
    // are dropped.
    const std::optional<Key> key = parseKey(trimmed(line.substr(0, equals)));
    if (!key) {
      file.problems.push_back(where + "\"" + std::string(trimmed(line.substr(0, equals))) +
                              "\" is not a drive letter A to Z (or LETTER images)");
      continue;
    }
    const size_t letter = static_cast<size_t>(key->letter);
    size_t& firstLine = key->imageFolder ? folderLine[letter] : sourceLine[letter];
    if (firstLine != 0) {
      file.problems.push_back(where + keyText(static_cast<char>('A' + letter), key->imageFolder) +
                              " is given already on line " + std::to_string(firstLine) +
                              "; this line is not used");
      continue;
    }
    firstLine = number;
    std::optional<std::string>& value = key->imageFolder ? file.imageFolders[letter] : file.sources[letter];
    // "E=" stores an empty string rather than nullopt, meaning the drive is named with no disc.
    value = std::string(trimmed(line.substr(equals + 1)));
  }
  return file;
}

std::string withDriveLine(std::string_view text, char letter, bool imageFolder, std::string_view value) {
  const std::string newLine = keyText(letter, imageFolder) + "=" + std::string(value);
  std::string result;
  bool replaced = false;
  for (std::string_view line : linesOf(text)) {
    // Only the first line with the same letter and kind is replaced, and later duplicates are
    // kept. Every line is written back with a line feed, so a CR stays in place and the result
    // ends in a line feed.
    if (!replaced && !isBlankOrComment(line)) {
      const size_t equals = line.find('=');
      const std::optional<Key> key =
          equals == std::string_view::npos ? std::nullopt : parseKey(trimmed(line.substr(0, equals)));
      if (key && key->letter == driveLetterIndex(letter) && key->imageFolder == imageFolder) {
        result += newLine + "\n";
        replaced = true;
        continue;
      }
    }
    result += std::string(line) + "\n";
  }
  if (!replaced) result += newLine + "\n";
  return result;
}
