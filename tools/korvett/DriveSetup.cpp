/*
 * Works out changer commands and edits the drive file for korvett. changerCommandFor picks one
 * command from the kinds of the changer sources, and recordDriveSources writes each source's lines
 * into the drive file text. loadChangerSlot is what the folder command runs: it reads the folder
 * back from the drive file and writes the chosen image as the drive's disc. Each edit reads the
 * whole text, changes lines with withDriveLine and writes it back with replaceDriveFileText.
 */
#include "DriveSetup.h"

#include <optional>

#include "platform/DriveFile.h"
#include "platform/DriveFileStore.h"

namespace {

constexpr size_t kCommandWidth = 120;  // XDISK_CMD C(120)

// The changer reruns this same program with --load, so the folder case needs no other tool; the
// path is quoted because it may hold blanks.
std::string folderChangerCommand() { return shellQuoted(runningProgramPath()) + " --load %DRIVE%:%DISKNUM%"; }

// "eject -c" counts a changer's slots from 0; the changer table from 1.
std::string deviceChangerCommand(const std::string& device) {
  // $((...)) is shell arithmetic: DISKNUM 3 becomes slot 2.
  return "eject -c $((%DISKNUM% - 1)) " + shellQuoted(device);
}

}  // namespace

std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  // Example: a'b becomes 'a'\''b', closing the quotes, adding an escaped quote and reopening them.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

bool changerCommandFor(const KorvettOptions& options, std::string& command, std::string& error) {
  command.clear();
  for (const DriveSourceSetting& setting : options.sources) {
    if (!setting.changer) continue;
    const std::string source = absolutePath(setting.source);
    std::string wanted;
    // The source's kind is checked even when --command was given, so a bad source is reported
    // either way.
    switch (sourceKind(source)) {
      case SourceKind::Directory:
        wanted = folderChangerCommand();
        break;
      case SourceKind::BlockDevice:
        wanted = deviceChangerCommand(source);
        break;
      default:
        error = "the changer of drive " + std::string(1, setting.letter) + " needs a folder of images or a " +
                "changer's block device, and \"" + setting.source + "\" is neither";
        return false;
    }
    if (options.commandGiven) continue;
    // Two changers needing the same command, such as two folders, are accepted; a folder and a
    // device are not.
    if (!command.empty() && command != wanted) {
      error = "these changers need different changer commands; give one of your own with --command";
      return false;
    }
    command = wanted;
  }
  // With --command the command stays empty here; commandFits has already checked the given one.
  if (command.size() > kCommandWidth) {
    error = "the changer command would be longer than " + std::to_string(kCommandWidth) +
            " characters; give a shorter one with --command:\n  " + command;
    return false;
  }
  return true;
}

bool recordDriveSources(const KorvettOptions& options, std::string& error) {
  if (options.sources.empty()) return true;
  // A missing drive file starts from its header alone.
  std::string text = readDriveFileText(options.directory).value_or(kDriveFileHeader);
  for (const DriveSourceSetting& setting : options.sources) {
    const std::string source = absolutePath(setting.source);
    if (setting.changer && sourceKind(source) == SourceKind::Directory) {
      // A changer folder gets two lines: the folder itself, which loadChangerSlot reads back, and
      // as the drive's disc its first image, or none when the folder holds no image.
      text = withDriveLine(text, setting.letter, true, source);
      const std::vector<std::string> images = imagesInFolder(source);
      text = withDriveLine(text, setting.letter, false, images.empty() ? std::string() : images.front());
    } else {
      text = withDriveLine(text, setting.letter, false, source);
    }
  }
  return replaceDriveFileText(options.directory, text, error);
}

bool loadChangerSlot(const std::string& directory, char letter, int slot, std::string& error) {
  const std::optional<std::string> text = readDriveFileText(directory);
  if (!text) {
    error = directory + "/" + kDriveFilePath + " does not exist";
    return false;
  }
  const DriveFile file = parseDriveFile(*text);
  const std::optional<std::string>& folder = file.imageFolder(letter);
  if (!folder || folder->empty()) {
    error = std::string("drive ") + letter + " has no folder of images (no \"" + letter +
            " images=\" line in " + kDriveFilePath + ")";
    return false;
  }
  const std::vector<std::string> images = imagesInFolder(*folder);
  // Slots count from 1: with two images slot 2 takes the second, and slot 3 gives an empty disc.
  const std::string image = slot >= 1 && static_cast<size_t>(slot) <= images.size() ? images[slot - 1] : "";
  return replaceDriveFileText(directory, withDriveLine(*text, letter, false, image), error);
}
