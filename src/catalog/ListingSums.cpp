#include "catalog/ListingSums.h"

#include <string>

#include "catalog/layout/TableLayouts.h"
#include "platform/File.h"
#include "platform/HostPath.h"

namespace catalog {

namespace {

struct SumsPlaces {
  std::string data, memo, sums, temporary;
};

std::optional<SumsPlaces> sumsPlaces() {
  const std::optional<std::string> data = hostPath(kDiscTable);
  const std::optional<std::string> sums = hostPath(kDiscSumsFile);
  const std::optional<std::string> temporary = hostPath(kDiscSumsTemporary);
  if (!data || !sums || !temporary || data->size() < 4) return std::nullopt;
  return SumsPlaces{*data, data->substr(0, data->size() - 4) + ".FPT", *sums, *temporary};
}

std::optional<std::string> wholeFile(const std::string& hostPath) {
  const std::unique_ptr<File> file = File::open(hostPath, File::Mode::ReadOnly);
  if (!file) return std::nullopt;
  const int64_t size = file->size();
  if (size < 0) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  if (file->read(0, bytes.data(), bytes.size()) != static_cast<long>(bytes.size())) return std::nullopt;
  return bytes;
}

// The racy-timestamp rule: written before the clock tick of `madeAt`.
bool settledBefore(const FileStamp& stamp, int64_t madeAt) {
  return stamp.modified < madeAt && stamp.changed < madeAt;
}

// Writes the sums under the temporary name opened as `temporary` and gives
// them the file's name; false (nothing under the file's name changed) on
// any failure.
bool keep(File& temporary, const ListingSumsContents& contents, const SumsPlaces& places) {
  const std::string bytes = encodeListingSums(contents);
  return temporary.write(0, bytes.data(), bytes.size()) && renameFile(places.temporary, places.sums);
}

std::optional<std::vector<ListingSum>> workedOut(DataFile& discs, const SumsPlaces& places, long records) {
  // The making is dated first, by the file system that dates the tables:
  // the temporary file's own modified time.
  std::unique_ptr<File> temporary = File::open(places.temporary, File::Mode::CreateTruncate);
  const bool created = temporary != nullptr;
  const std::optional<FileStamp> made = temporary ? fileStamp(places.temporary) : std::nullopt;
  const std::optional<FileStamp> data = fileStamp(places.data);
  const std::optional<FileStamp> memo = fileStamp(places.memo);
  ListingSumsContents contents;
  contents.sums.reserve(static_cast<size_t>(records));
  const int read = discs.visitMemos(kRootListingField, [&](long, std::string_view listing) {
    contents.sums.push_back(listingSum(listing));
  });
  if (read != 0 || contents.sums.size() != static_cast<size_t>(records)) {
    temporary.reset();
    if (created) removeFile(places.temporary);
    return std::nullopt;
  }
  // Kept only when nothing can have changed unseen: the tables were last
  // written before the making and were not written during the pass.
  bool kept = false;
  const int64_t madeAt = made ? made->modified : 0;
  if (made && data && memo && settledBefore(*data, madeAt) && settledBefore(*memo, madeAt) &&
      fileStamp(places.data) == data && fileStamp(places.memo) == memo) {
    contents.data = *data;
    contents.memo = *memo;
    contents.madeAt = madeAt;
    kept = keep(*temporary, contents, places);
  }
  temporary.reset();
  if (created && !kept) removeFile(places.temporary);
  return std::move(contents.sums);
}

}  // namespace

bool sumsBelongToTables(const ListingSumsContents& kept, const FileStamp& data, const FileStamp& memo,
                        long records) {
  return kept.data == data && kept.memo == memo && kept.sums.size() == static_cast<size_t>(records) &&
         settledBefore(data, kept.madeAt) && settledBefore(memo, kept.madeAt);
}

std::optional<std::vector<ListingSum>> listingSums(DataFile& discs) {
  const std::optional<SumsPlaces> places = sumsPlaces();
  const long records = discs.recCount();
  if (!places || records < 0) return std::nullopt;
  const std::optional<FileStamp> data = fileStamp(places->data);
  const std::optional<FileStamp> memo = fileStamp(places->memo);
  if (data && memo) {
    if (const std::optional<std::string> bytes = wholeFile(places->sums)) {
      std::optional<ListingSumsContents> kept = decodeListingSums(*bytes);
      if (kept && sumsBelongToTables(*kept, *data, *memo, records)) return std::move(kept->sums);
    }
  }
  return workedOut(discs, *places, records);
}

}  // namespace catalog
