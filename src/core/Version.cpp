/*
 * Returns the build's QUENNET_VERSION and wraps it into the version line.
 */
#include "core/Version.h"

const char* quennetVersion() { return QUENNET_VERSION; }

std::string versionLine(const char* program) {
  return std::string(program) + " (Quennet) " + quennetVersion() + "\n";
}
