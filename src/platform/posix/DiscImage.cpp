#include "platform/posix/DiscImage.h"

#include <blkid/blkid.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "platform/DirectorySearch.h"
#include "platform/posix/ArchiveLibrary.h"
#include "platform/posix/LocalTime.h"

namespace {

constexpr size_t kReadBlock = 64 * 1024;

// One entry as libarchive hands it out: in the order of the data on the
// disc, not in directory order.
struct RawEntry {
  std::string path;        // "DOCS/SUB/DEEP.DAT", no leading "./"
  std::string identifier;  // the name the disc's directory is sorted by
  bool directory = false;
  bool link = false;
  std::string target;  // of a link
  uint64_t size = 0;
  time_t mtime = 0;
  unsigned mode = 0;
};

std::string probeValue(blkid_probe probe, const char* name) {
  const char* value = nullptr;
  size_t length = 0;
  if (blkid_probe_lookup_value(probe, name, &value, &length) != 0 || !value) return {};
  return std::string(value, strnlen(value, length));
}

std::string withoutDotSlash(const char* path) {
  std::string text = path ? path : "";
  while (text.compare(0, 2, "./") == 0) text.erase(0, 2);
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text == "." ? std::string() : text;
}

std::string lastPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string parentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Reads every entry of the disc with libarchive's ISO 9660 reader; `options`
// may turn its extensions off. False with `problem` set when the disc's
// directories cannot be read whole.
bool readEntries(const std::string& path, const char* options, std::vector<RawEntry>& entries,
                 bool& rockRidge, std::string& problem) {
  const ArchiveLibrary* const la = archiveLibrary(problem);
  if (!la) return false;
  // libarchive turns Joliet's UTF-16 names into the current locale's
  // characters; the reading runs in a UTF-8 locale so every name survives.
  const locale_t utf8Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  const locale_t previous = utf8Locale ? uselocale(utf8Locale) : static_cast<locale_t>(nullptr);
  archive* reader = la->readNew();
  la->supportFormatIso9660(reader);
  if (options) la->setOptions(reader, options);
  bool done = false;
  if (la->openFilename(reader, path.c_str(), kReadBlock) != ARCHIVE_OK) {
    problem = la->errorString(reader) ? la->errorString(reader) : "cannot be opened";
  } else {
    archive_entry* entry = nullptr;
    int status;
    while ((status = la->nextHeader(reader, &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
      RawEntry raw;
      // Names in UTF-8 whatever the locale: Joliet names are UTF-16 on the disc.
      const char* utf8 = la->entryPathnameUtf8(entry);
      raw.path = withoutDotSlash(utf8 ? utf8 : la->entryPathname(entry));
      if (raw.path.empty()) continue;  // the root itself
      raw.directory = la->entryFiletype(entry) == AE_IFDIR;
      raw.link = la->entryFiletype(entry) == AE_IFLNK;
      const la_int64_t size = la->entrySize(entry);
      raw.size = size > 0 ? static_cast<uint64_t>(size) : 0;
      const char* target = la->entrySymlinkUtf8(entry);
      if (!target) target = la->entrySymlink(entry);
      if (raw.link && target) {
        raw.target = target;
        raw.size = raw.target.size();
      }
      raw.mtime = la->entryMtime(entry);
      raw.mode = la->entryMode(entry);
      entries.push_back(std::move(raw));
    }
    if (status == ARCHIVE_EOF) {
      done = true;
      const char* format = la->formatName(reader);
      rockRidge = format && std::strstr(format, "Rockridge") != nullptr;
    } else {
      problem = la->errorString(reader) ? la->errorString(reader) : "read error";
    }
  }
  la->readFree(reader);
  if (utf8Locale) {
    uselocale(previous);
    freelocale(utf8Locale);
  }
  return done;
}

// A plain ISO 9660 name as Linux shows it with default mount options: small
// letters, and a ";" that is not the dropped version written as ".".
std::string plainNameAsMounted(std::string name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == ';') c = '.';
  }
  return name;
}

// The path a relative link target names inside the disc; none when it
// climbs above the top.
std::optional<std::string> joinedPath(const std::string& directory, const std::string& target) {
  std::vector<std::string> parts;
  std::string whole = directory.empty() ? target : directory + "/" + target;
  size_t at = 0;
  while (at <= whole.size()) {
    const size_t slash = std::min(whole.find('/', at), whole.size());
    const std::string part = whole.substr(at, slash - at);
    at = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : "/") + part;
  return joined;
}

// A mounted disc's search describes a link by the file it leads to. A link
// to a file of the disc takes that file's size, time and mode; a link that
// leads nowhere on the disc is left out, as a dangling link is; a link to a
// directory, or out of the disc, keeps its own description and is never
// entered.
void followLinks(std::vector<RawEntry>& entries) {
  std::map<std::string, size_t> byPath;
  for (size_t i = 0; i < entries.size(); ++i) byPath.emplace(entries[i].path, i);
  std::vector<RawEntry> kept;
  for (RawEntry& entry : entries) {
    if (entry.link && !entry.target.empty() && entry.target[0] != '/') {
      const RawEntry* target = nullptr;
      std::optional<std::string> path = joinedPath(parentOf(entry.path), entry.target);
      for (int hops = 0; path && hops < 16; ++hops) {
        const auto found = byPath.find(*path);
        if (found == byPath.end()) {
          path.reset();
          break;
        }
        target = &entries[found->second];
        if (!target->link) break;
        path = target->target.empty() || target->target[0] == '/'
                   ? std::nullopt
                   : joinedPath(parentOf(*path), target->target);
      }
      if (!path) continue;  // dangling
      if (target && !target->link && !target->directory) {
        entry.size = target->size;
        entry.mtime = target->mtime;
        entry.mode = target->mode;
      }
    }
    kept.push_back(entry);
  }
  entries = std::move(kept);
}

struct BuildNode {
  DiscNode node;
  std::string identifier;
  std::vector<size_t> children;
};

DiscNode assemble(std::vector<BuildNode>& nodes, size_t index) {
  BuildNode& built = nodes[index];
  std::sort(built.children.begin(), built.children.end(),
            [&](size_t a, size_t b) { return nodes[a].identifier < nodes[b].identifier; });
  DiscNode node = std::move(built.node);
  for (size_t child : built.children) node.children.push_back(assemble(nodes, child));
  return node;
}

}  // namespace

DiscProbe probeDisc(const std::string& path) {
  DiscProbe result;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    result.openError = errno;
    return result;
  }
  result.opened = true;
  if (blkid_probe probe = blkid_new_probe()) {
    if (blkid_probe_set_device(probe, fd, 0, 0) == 0) {
      blkid_probe_enable_superblocks(probe, 1);
      blkid_probe_set_superblocks_flags(
          probe, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID | BLKID_SUBLKS_TYPE | BLKID_SUBLKS_VERSION);
      if (blkid_do_safeprobe(probe) == 0) {
        result.type = probeValue(probe, "TYPE");
        result.label = probeValue(probe, "LABEL");
        result.uuid = probeValue(probe, "UUID");
        result.joliet = probeValue(probe, "VERSION").find("Joliet") != std::string::npos;
      }
    }
    blkid_free_probe(probe);
  }
  close(fd);
  return result;
}

DiscReading readDisc(const std::string& path, const DiscProbe& probe) {
  DiscReading reading;
  if (probe.type == "udf") {
    reading.problem = path + ": a UDF disc; only ISO 9660 discs are read without mounting";
    return reading;
  }
  std::vector<RawEntry> entries;
  bool rockRidge = false;
  std::string why;
  if (!readEntries(path, nullptr, entries, rockRidge, why)) {
    reading.problem = path + ": not a readable ISO 9660 disc (" + why + ")";
    return reading;
  }
  // A directory of the disc lists its entries sorted by their ISO 9660
  // names (the Joliet names in a Joliet tree). Rock Ridge names differ from
  // those, so a second pass without the extensions gives the ISO names; it
  // meets the same directory records in the same order.
  if (rockRidge) {
    std::vector<RawEntry> plain;
    bool ignored = false;
    if (readEntries(path, "iso9660:!rockridge,iso9660:!joliet", plain, ignored, why)) {
      // The second pass also shows what Rock Ridge hides (a relocated
      // directory's placeholder, the relocation directory): its entries are
      // skipped until one agrees with the next entry of the first pass.
      size_t j = 0;
      for (RawEntry& entry : entries) {
        size_t k = j;
        while (k < plain.size() && (plain[k].directory != entry.directory || plain[k].mtime != entry.mtime ||
                                    (!entry.directory && !entry.link && plain[k].size != entry.size))) {
          ++k;
        }
        if (k == plain.size()) break;
        entry.identifier = lastPart(plain[k].path);
        j = k + 1;
      }
    }
  }
  for (RawEntry& entry : entries) {
    if (entry.identifier.empty()) entry.identifier = lastPart(entry.path);
  }
  followLinks(entries);
  const bool plainNames = !rockRidge && !probe.joliet;

  std::vector<BuildNode> nodes(1);
  std::map<std::string, size_t> byPath{{std::string(), 0}};
  nodes[0].node.attributes = kAttrDirectory;
  // Finds or makes the node of `path`; a directory met only as the parent of
  // an entry gets a node of its own.
  auto nodeFor = [&](const std::string& entryPath, auto& self) -> size_t {
    const auto found = byPath.find(entryPath);
    if (found != byPath.end()) return found->second;
    const size_t parent = self(parentOf(entryPath), self);
    const size_t index = nodes.size();
    nodes.emplace_back();
    nodes[index].node.attributes = kAttrDirectory;
    nodes[index].identifier = lastPart(entryPath);
    nodes[index].node.name = plainNames ? plainNameAsMounted(lastPart(entryPath)) : lastPart(entryPath);
    nodes[parent].children.push_back(index);
    byPath.emplace(entryPath, index);
    return index;
  };
  for (const RawEntry& entry : entries) {
    const size_t index = nodeFor(entry.path, nodeFor);
    BuildNode& built = nodes[index];
    built.identifier = entry.identifier;
    DiscNode& node = built.node;
    node.attributes = entry.directory ? kAttrDirectory : 0;
    if (!(entry.mode & S_IWUSR)) node.attributes |= kAttrReadOnly;
    node.size = entry.directory ? 0 : entry.size;
    const PackedDateTime packed = packedLocalTime(entry.mtime);
    node.date = packed.date;
    node.time = packed.time;
    node.mtime = static_cast<int64_t>(entry.mtime);
  }
  reading.tree = std::make_shared<DiscTree>();
  reading.tree->root = assemble(nodes, 0);
  reading.tree->label = probe.label;
  return reading;
}
