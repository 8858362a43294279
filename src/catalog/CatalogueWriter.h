#pragma once
// CatalogueWriter: creates the catalogue of one disc and fills it by a
// depth-first scan of the whole disc: one record per file (FILENAME, PATH,
// SIZE, DATE), none for directories, and one line "Indexing " + directory on
// theTextWin per directory scanned. Directories whose name begins with "."
// are not scanned; files whose name begins with "." are catalogued.
//
// A catalogue is written under its unfinished name (see unfinishedPath) and
// takes its own name only after the scan has finished and the table is
// closed: first the index, then the table. A catalogue whose scan was cut
// short (a stop signal, a crash, a power loss) is therefore never found under
// its own name; clearUnfinished removes what such a scan left.
//
// Record fields:
//   FILENAME  the name as the directory search gives it (cut to 12)
//   PATH      the directory without drive: "\" for the root, "\DOCS\" below (cut to 45)
//   SIZE      bytes, right-aligned; more than eight digits stored as "********"
//   DATE      YYYYMMDD of the last-write date; blank when the stamp has no date

#include "catalog/FileFinder.h"
#include "catalog/ScanFeed.h"
#include "catalog/ScanObserver.h"
#include "core/RWCString.h"
#include "core/RWLocaleSnapshot.h"
#include "tables/DataFile.h"

namespace catalog {

class CatalogueWriter {
 public:
  // Creates the catalogue `cataloguePath` ("DISKINFO\CD000041.DBF") with its
  // FILENAME tag, replacing any file of that name, and fills it from the root
  // of drive `driveLetter`.
  // Failures end the run, after a message, a pause of three seconds and
  // the run-abort KeepOutput; the unfinished files are removed, so the next
  // check catalogues the disc again:
  //   - a catalogue that cannot be created (the engine's report gives the
  //     reason): "Aborting: cannot create " + cataloguePath; one that cannot
  //     be given its name: the same + ": " + the system's reason;
  //   - a record, the index or the header that cannot be written (a full
  //     disc, a file size limit, a device error):
  //     "Aborting: cannot write " + cataloguePath + ": " + the system's reason;
  //   - a directory of the disc that cannot be opened or read to its end for
  //     any reason but a lack of permission (which skips the directory):
  //     "Aborting: cannot read " + directory ("E:\DOCS\") + ": " + reason.
  // A stop signal during the scan: the run-abort KeepOutput, no pause.
  void catalogueDisc(const RWCString& cataloguePath, char driveLetter);

  // Removes the unfinished catalogues ("DISKINFO\~*.DBF" and their indexes)
  // that an earlier check left behind.
  static void clearUnfinished();

  // Has `observer` (or none) told of every file and scanned directory, on
  // the thread that calls catalogueDisc, in the order of the records.
  void setObserver(ScanObserver* observer) { observer_ = observer; }

 private:
  // The catalogue's field accessors, bound once for the whole scan.
  struct Fields;
  // Writes "Indexing " + `directoryPath` ("E:\DOCS\") and one record per
  // file of `directory`, opened as `opening` tells, as `feed` hands its
  // entries over, scanning each subdirectory as it is met. A directory other
  // than the root that is not entered (a link cycle, no permission) gets no
  // line. `directoryPath` is extended for each subdirectory while it is
  // scanned, and is as it was when this returns normally.
  void scanDirectory(RWCString& directoryPath, ScanFeed& feed, ScanFeed::Directory& directory,
                     const ScanFeed::Opening& opening, bool isRoot, Fields& fields);
  // Ends the run because the catalogue `finalPath` cannot be written, with
  // the reason of the engine's last error.
  [[noreturn]] static void failWriting(const RWCString& finalPath);

  ScanObserver* observer_ = nullptr;
};

}  // namespace catalog
