#!/bin/sh
# The demo's disc changer. "changer.sh F 2" makes drive F show the sample disc
# of slot 2: drives/F, drive F's directory in CTL/DRIVES, becomes a link to
# discs/SLOT2. Run in the data directory, as quennet runs its changer command.
drive=$1
slot=$2
case "$drive" in
  [A-Z]) ;;
  *) echo "changer: no drive '$drive'" >&2; exit 1 ;;
esac
case "$slot" in
  '' | *[!0-9]*) echo "changer: no slot '$slot'" >&2; exit 1 ;;
esac
if [ ! -d "discs/SLOT$slot" ]; then
  echo "changer: slot $slot is empty" >&2
  exit 1
fi
mkdir -p drives
ln -sfn "../discs/SLOT$slot" "drives/$drive"
echo "changer: drive $drive shows slot $slot"
