#!/usr/bin/python3
# Dumps a table through two independent xBase readers, for the engine's
# tests. Field values and memos come from dbfread, deletion marks and a
# second reading of the memos from python3-dbf. Bytes are written in hex
# ("-" for none), so that every byte is compared.
#
#   COUNT <records>
#   FIELD <name> <type> <length> <decimals>
#   REC <recno> <* or -> <field 1> <field 2> ...
#   DBFMEMO <recno> <field> <memo text>
import sys

import dbf
import dbfread


def hexed(value):
    return value.hex() if value else "-"


def main(path):
    raw = dbfread.DBF(path, raw=True, encoding="cp437")
    cooked = dbfread.DBF(path, encoding="cp437")
    memo_names = [f.name for f in raw.fields if f.type in "MGP"]
    table = dbf.Table(path, codepage="cp437")
    table.open(mode=dbf.READ_ONLY)
    marks = [dbf.is_deleted(r) for r in table]
    dbf_memos = [[r[n.lower()] for n in memo_names] for r in table]
    table.close()

    print("COUNT", len(marks))
    for f in raw.fields:
        print("FIELD", f.name, f.type, f.length, f.decimal_count)
    live_raw, dead_raw = iter(raw), iter(raw.deleted)
    live_cooked, dead_cooked = iter(cooked), iter(cooked.deleted)
    for recno, deleted in enumerate(marks, 1):
        r = next(dead_raw if deleted else live_raw)
        c = next(dead_cooked if deleted else live_cooked)
        parts = []
        for f in raw.fields:
            if f.type in "MGP":
                parts.append(hexed((c[f.name] or "").encode("cp437")))
            else:
                parts.append(hexed(r[f.name]))
        print("REC", recno, "*" if deleted else "-", *parts)
        for name, memo in zip(memo_names, dbf_memos[recno - 1]):
            print("DBFMEMO", recno, name, hexed((memo or "").encode("cp437")))


if __name__ == "__main__":
    main(sys.argv[1])
