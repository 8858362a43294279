#pragma once
// The drive file part of korvett: records where each drive finds its disc
// (CTL/DRIVES, see platform/DriveFile.h), makes the changer command of a
// folder of images or of a changer device, and loads a slot of a folder of
// images into its drive (--load).

#include <string>

#include "KorvettOptions.h"

// The changer command that the "=SOURCE" changers of `options` need, when no
// --command was given: for a folder of images this program's --load, for a
// changer device "eject -c" with the slot counted from 0. Empty when none is
// needed; false with `error` when the changers need different commands, the
// command would not fit XDISK_CMD, or a changer's source is neither.
bool changerCommandFor(const KorvettOptions& options, std::string& command, std::string& error);

// Writes the "=SOURCE" settings of `options` into the drive file of
// `options.directory` (made when missing), keeping every other line.
bool recordDriveSources(const KorvettOptions& options, std::string& error);

// Puts the `slot`th image of drive `letter`'s folder of images into drive
// `letter`; a slot past the last image leaves the drive without a disc.
bool loadChangerSlot(const std::string& directory, char letter, int slot, std::string& error);

// `text` quoted for sh: in single quotes, each single quote written '\''.
std::string shellQuoted(const std::string& text);
