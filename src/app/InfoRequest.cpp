/*
 * Recognises the two informational first arguments and prints their answers. infoRequest looks
 * only at argv[1] and compares it exactly, case included, so "--HELP" or "--help" in a later
 * position gives None. answerInfoRequest writes either the fixed help text or the version line and
 * then flushes the stream.
 */
#include "app/InfoRequest.h"

#include <cstring>

#include "core/Version.h"

namespace {

const char kHelp[] =
    "Usage: quennet [/C]\n"
    "Keep one catalogue table for every CD-ROM the machine has seen, with the name,\n"
    "directory, size and date of each file. Run it in the data directory, the one\n"
    "that holds CTL and DISKINFO (korvett makes one).\n"
    "\n"
    "  (no argument)  edit the changer table full-screen: the drives and changer\n"
    "                 slots that the check visits\n"
    "  /C             check every drive and changer slot of the changer table without\n"
    "                 a user (\"/c\" as well), and catalogue each disc not seen before\n"
    "      --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Drive X: finds its disc through its line of the drive file CTL/DRIVES (korvett\n"
    "writes it) or the environment variable QUENNET_DRIVE_X, which wins.\n"
    "Without a terminal the check writes plain lines, for a log or the journal.\n"
    "The exit status is 0.\n";

}  // namespace

InfoRequest infoRequest(int argc, char** argv) {
  // With no arguments, argc is 1 and argv[1] must not be read.
  if (argc < 2) return InfoRequest::None;
  if (std::strcmp(argv[1], "--help") == 0) return InfoRequest::Help;
  if (std::strcmp(argv[1], "--version") == 0) return InfoRequest::Version;
  return InfoRequest::None;
}

void answerInfoRequest(InfoRequest request, std::ostream& out) {
  if (request == InfoRequest::Help) {
    out << kHelp;
  } else {
    out << versionLine("quennet");
  }
  // Flushing here means the text has left the stream buffer by the time this call returns.
  out.flush();
}
