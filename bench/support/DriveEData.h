#pragma once
// A data directory for the benchmarks: its control tables with one plain
// drive E, the tree being catalogued.

#include <filesystem>

namespace bench {

// Makes `data` afresh (what was there is removed): control tables with drive
// E at position 0, and an empty DISKINFO.
void makeDriveEData(const std::filesystem::path& data);

// Makes `data` current and shows `tree` as its drive E, for a catalogue
// written in this process.
void enterDriveEData(const std::filesystem::path& data, const std::filesystem::path& tree);

}  // namespace bench
