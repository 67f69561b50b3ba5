#!/usr/bin/env python3
"""Writes the country database of the login sheet from the tab-separated list
kept beside this script: one table "ZVCountryViewModel" with the columns the
record mapper reads (autoincrement_id, local_uuid and the five country texts),
rows in the order of the list. Refuses (exit status 1) a list with a malformed
line or without the row China / +86 that the sheet starts with."""
import os
import sqlite3
import sys
import uuid

COLUMNS = ["country_name_en", "country_name_cn", "country_name_ab", "country_name_ab_short", "country_state_code"]


def read_rows(path):
    rows = []
    with open(path, encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != len(COLUMNS) or not all(f.strip() for f in fields):
                sys.exit(f"{path}:{number}: expected {len(COLUMNS)} non-empty tab-separated fields")
            if not fields[4].startswith("+") or not fields[4][1:].isdigit():
                sys.exit(f"{path}:{number}: the dialling prefix must be + and digits, not {fields[4]!r}")
            rows.append(fields)
    return rows


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_country_db.py LIST DATABASE")
    source, target = sys.argv[1], sys.argv[2]
    rows = read_rows(source)
    if not any(r[0] == "China" and r[4] == "+86" for r in rows):
        sys.exit(f"{source}: the list needs the row China with the prefix +86")
    partial = target + ".part"
    if os.path.exists(partial):
        os.remove(partial)
    db = sqlite3.connect(partial)
    db.execute("CREATE TABLE ZVCountryViewModel (autoincrement_id INTEGER PRIMARY KEY AUTOINCREMENT, "
               "local_uuid TEXT NOT NULL, " + ", ".join(c + " TEXT" for c in COLUMNS) + ")")
    for row in rows:
        # A stable identity per country, so the file is the same on every build.
        identity = str(uuid.uuid5(uuid.NAMESPACE_URL, "country:" + row[0])).upper()
        db.execute("INSERT INTO ZVCountryViewModel (local_uuid, " + ", ".join(COLUMNS) + ") VALUES (?, ?, ?, ?, ?, ?)",
                   [identity] + row)
    db.commit()
    db.close()
    os.replace(partial, target)


if __name__ == "__main__":
    main()
