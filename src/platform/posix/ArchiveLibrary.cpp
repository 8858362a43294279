/*
 * Loads the shared library named by kSoname at run time and looks up each function it needs into
 * an ArchiveLibrary table; archiveLibrary returns that table, or nullptr with the reason, from one
 * load attempt made on the first call.
 */
#include "platform/posix/ArchiveLibrary.h"

#include <dlfcn.h>

namespace {

// The library's name as the dynamic loader knows it (its SONAME), taken by
// the build from the libarchive it found.
constexpr const char* kSoname = QUENNET_LIBARCHIVE_SONAME;

// The outcome of the one load: the function table, or the text saying why it failed.
struct Loaded {
  ArchiveLibrary functions{};
  std::string problem;  // empty when loaded
};

// Each function by its name, into `slot`; false when one is missing.
template <typename Function>
bool take(void* handle, const char* name, Function& slot, std::string& problem) {
  // dlsym's address is cast to the slot's own function pointer type; a name it cannot find leaves
  // the slot null.
  slot = reinterpret_cast<Function>(dlsym(handle, name));
  if (!slot) problem = std::string(kSoname) + " has no " + name;
  return slot != nullptr;
}

Loaded load() {
  Loaded loaded;
  // Kept open for the process: the functions are used from then on.
  void* handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    // dlerror's text is appended only when it gives one.
    loaded.problem = std::string(kSoname) + " cannot be loaded" + (why ? std::string(": ") + why : "");
    return loaded;
  }
  ArchiveLibrary& f = loaded.functions;
  std::string& problem = loaded.problem;
  // The && chain stops at the first missing function, so `problem` names that one and the later
  // slots stay null.
  const bool all = take(handle, "archive_read_new", f.readNew, problem) &&
                   take(handle, "archive_read_support_format_iso9660", f.supportFormatIso9660, problem) &&
                   take(handle, "archive_read_set_options", f.setOptions, problem) &&
                   take(handle, "archive_read_open_filename", f.openFilename, problem) &&
                   take(handle, "archive_read_next_header", f.nextHeader, problem) &&
                   take(handle, "archive_read_free", f.readFree, problem) &&
                   take(handle, "archive_error_string", f.errorString, problem) &&
                   take(handle, "archive_format_name", f.formatName, problem) &&
                   take(handle, "archive_entry_pathname", f.entryPathname, problem) &&
                   take(handle, "archive_entry_pathname_utf8", f.entryPathnameUtf8, problem) &&
                   take(handle, "archive_entry_filetype", f.entryFiletype, problem) &&
                   take(handle, "archive_entry_size", f.entrySize, problem) &&
                   take(handle, "archive_entry_symlink", f.entrySymlink, problem) &&
                   take(handle, "archive_entry_symlink_utf8", f.entrySymlinkUtf8, problem) &&
                   take(handle, "archive_entry_mtime", f.entryMtime, problem) &&
                   take(handle, "archive_entry_mode", f.entryMode, problem);
  // The handle is closed when any function is missing; the table is then never handed out, because
  // `problem` is not empty.
  if (!all) dlclose(handle);
  return loaded;
}

}  // namespace

const ArchiveLibrary* archiveLibrary(std::string& problem) {
  // A function-local static: load runs once, on the first call, even when first calls race, and
  // later calls reuse its outcome, a failure included, without trying again.
  static const Loaded loaded = load();
  // On failure the caller gets the reason and nullptr, on every call.
  if (!loaded.problem.empty()) {
    problem = loaded.problem;
    return nullptr;
  }
  return &loaded.functions;
}
