/*
 * Prepares the benchmark's data directory: makeDriveEData wipes and rebuilds it through
 * createControlTables, and enterDriveEData then makes this process use it with the catalogued tree
 * as drive E.
 */
#include "DriveEData.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ControlTables.h"

namespace fs = std::filesystem;

namespace bench {

void makeDriveEData(const fs::path& data) {
  fs::remove_all(data);
  KorvettOptions options;
  options.directory = data.string();
  options.positions = {{'E', 0}};
  std::string error;
  // A failure here is only printed to stderr; the DISKINFO directory is still created afterwards.
  if (!createControlTables(options, error)) std::fprintf(stderr, "korvett: %s\n", error.c_str());
  fs::create_directories(data / "DISKINFO");
}

void enterDriveEData(const fs::path& data, const fs::path& tree) {
  fs::current_path(data);
  setenv("QUENNET_DRIVE_E", tree.c_str(), 1);
}

}  // namespace bench
