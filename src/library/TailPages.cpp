#include "library/TailPages.h"

namespace library {

namespace {

// The last row of each table a disc appends to, which SQLite reaches from
// the table's root down its right edge; for the index of the packs by disc,
// the disc's last entry, after which its new ones go.
constexpr const char* kReadTails =
    "SELECT (SELECT max(id) FROM file), (SELECT max(first_id) FROM name_pack), "
    "(SELECT max(first_id) FROM name_pack WHERE disc = ?1), (SELECT max(run) FROM name_run), "
    "(SELECT max(key) FROM name_gram)";

}  // namespace

bool TailPages::begin(const std::string& disc) {
  sinceRead_ = 0;
  read_ = db_.prepare(kReadTails);
  read_.bind(1, disc);
  return read_.valid();
}

bool TailPages::wrote(size_t bytes) {
  sinceRead_ += bytes;
  if (sinceRead_ < kBytesBetweenReads || !read_.valid()) return true;
  sinceRead_ = 0;
  const bool read = read_.step();
  // Reset at once: a statement left open would keep its pages from being
  // written out at all.
  read_.rewind();
  return read;
}

void TailPages::discard() {
  read_ = Statement();
  sinceRead_ = 0;
}

}  // namespace library
