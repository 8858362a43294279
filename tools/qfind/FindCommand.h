#pragma once
// FindCommand: one run of the search command over a data directory.
//
// It reads the control tables, then searches every catalogue that the
// catalogued-disc table names, in that table's order, and writes each
// catalogue's matches as soon as that catalogue is done. A catalogue that
// cannot be searched is named on the error stream and skipped. A catalogue
// name that is not a plain file name (it holds "\", "/" or ":", or is "." or
// "..") is not opened: the tables could otherwise lead the search outside
// DISKINFO.

#include <ostream>

#include "FindOptions.h"
#include "MatchWriter.h"

// Exit statuses, as grep has them.
constexpr int kFindMatched = 0;
constexpr int kFindNoMatch = 1;
constexpr int kFindError = 2;

// Runs the search that `options` describe (the pattern in the terminal's
// characters: UTF-8, or bytes that are not, which match nothing but "?" and
// "*"). Matches go to `out` in the readable form in `charset`, or as CSV;
// problems to `err`, each line starting "quenfind: ". Returns kFindMatched,
// kFindNoMatch, or kFindError when the data directory, its control tables or
// DISKINFO are missing or unreadable, the output cannot be written, or any
// catalogue was skipped (the matches found in the others are still written).
int runFind(const FindOptions& options, std::ostream& out, std::ostream& err, MatchWriter::Charset charset);
