#pragma once
// libarchive, loaded the first time a disc image or an unmounted disc is
// read rather than with the program. Linked in, it and the libraries it
// needs (its compressors, nettle, libxml2 and ICU: eleven shared objects)
// are mapped and bound at every start, about a millisecond of each run,
// though most runs read no image. Internal to the posix disc reading.

#include <archive.h>
#include <archive_entry.h>

#include <string>

// The functions of libarchive the disc reading calls.
struct ArchiveLibrary {
  decltype(&archive_read_new) readNew;
  decltype(&archive_read_support_format_iso9660) supportFormatIso9660;
  decltype(&archive_read_set_options) setOptions;
  decltype(&archive_read_open_filename) openFilename;
  decltype(&archive_read_next_header) nextHeader;
  decltype(&archive_read_free) readFree;
  decltype(&archive_error_string) errorString;
  decltype(&archive_format_name) formatName;
  decltype(&archive_entry_pathname) entryPathname;
  decltype(&archive_entry_pathname_utf8) entryPathnameUtf8;
  decltype(&archive_entry_filetype) entryFiletype;
  decltype(&archive_entry_size) entrySize;
  decltype(&archive_entry_symlink) entrySymlink;
  decltype(&archive_entry_symlink_utf8) entrySymlinkUtf8;
  decltype(&archive_entry_mtime) entryMtime;
  decltype(&archive_entry_mode) entryMode;
};

// The library, loaded once for the process and kept; null when it cannot
// be loaded, with `problem` saying why ("libarchive.so.13 cannot be
// loaded: ..."). Safe to call from any thread.
const ArchiveLibrary* archiveLibrary(std::string& problem);
