#pragma once
// "--help" and "--version": the two first arguments that quennet answers on
// standard output before anything else, with no screen, keyboard or table.
// They count only when spelled exactly so; any other first argument chooses
// the run mode as the entry function's rule says ("/C" or not).

#include <ostream>

enum class InfoRequest { None, Help, Version };

// What the first argument asks for; None when there is no argument or it is
// not one of the two words.
InfoRequest infoRequest(int argc, char** argv);

// Writes the help text or the version line to `out`. Requires a request
// other than None.
void answerInfoRequest(InfoRequest request, std::ostream& out);
