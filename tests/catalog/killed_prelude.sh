# The set-up of the tests that kill "quennet /C" (killed_scan.sh,
# killed_library.sh), sourced with their arguments QUENNET KORVETT ...: sets
# $quennet and $korvett (absolute paths), $work (a temporary folder, removed
# at exit) and $files, and defines make_data_folder.
set -euo pipefail
quennet=$(realpath "$1")
korvett=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files=30000

# make_data_folder FOLDER_FORMAT FILE_FORMAT: a disc $work/disc of $files
# small files, a hundred to a folder spread over three subfolders, the names
# made by the Python formats from the folder's number and the file's; then a
# data folder $work/data with drive E on the disc, as the current directory.
make_data_folder() {
  /usr/bin/python3 - "$work/disc" "$files" "$1" "$2" <<'PY'
import os, sys
root, count, folder_format, file_format = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
for i in range(count):
    d = os.path.join(root, folder_format % (i // 100), "S%d" % (i % 3))
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, file_format % i), "w") as f:
        f.write("x" * (i % 50))
PY
  "$korvett" --drive E "$work/data" > /dev/null
  cd "$work/data"
  export QUENNET_DRIVE_E="$work/disc"
}
