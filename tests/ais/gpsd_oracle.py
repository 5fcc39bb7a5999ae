#!/usr/bin/env python3
"""Holds our AIS decoder against gpsd's own decoding (`gpsdecode -j`, Debian's gpsd-clients) for
the message types that python3-ais does not check here: 6, 7, 8, 10, 11, 12, 13, 15, 16, 17, 20,
22, 23, 25 and 26.

Runs the corpus program given as the first argument (one JSON object a line: the sentences of one
message and the fields our decoder made of them), feeds every sentence through one gpsdecode, and
compares each field of ours with gpsd's of the same name, in gpsd's units:

  flags -> true/false; positions -> degrees (types 22 and 23 as strings of six decimals, type 17
  rounded to a tenth of a degree); type 11's date and time -> "timestamp"; types 25 and 26's dac
  and fid -> app_id (dac * 64 + fid); binary data -> "bits:hex" as ours, compared in its bits
  (gpsd's last byte of a type 26 holds bits of what follows).

Fields gpsd does not print (the acknowledgements' sequence numbers, type 23's txrx) or prints
as 0 whatever they hold (type 26's radio) are counted apart, never as agreeing. gpsd refuses a type 26 longer than 1004 bits (M.1371 allows 1064): such messages are
counted apart too. Exit status 1 on any disagreement, a message gpsd leaves out otherwise, or a
type the corpus has no message of; the last line reads "N messages compared, M fields compared, K disagreements".
"""
import json
import shutil
import subprocess
import sys

TYPES = {6, 7, 8, 10, 11, 12, 13, 15, 16, 17, 20, 22, 23, 25, 26}
FLAGS = {"retransmit", "accuracy", "raim", "power", "addressed", "band_a", "band_b", "structured"}
NOT_PRINTED = {"mmsiseq1", "mmsiseq2", "mmsiseq3", "mmsiseq4"}
# What gpsd leaves out of one type: type 23's transmit/receive mode; and type 26's communication
# state, which gpsd 3.22 prints as 0 whatever the bits say (its data ends before them, as ours).
NOT_PRINTED_IN = {23: {"txrx"}, 26: {"radio"}}
CORNERS = {"ne_lon", "ne_lat", "sw_lon", "sw_lat"}
GPSD_MAX_TYPE26_BITS = 1004


def timestamp(f):
    return "%04u-%02u-%02uT%02u:%02u:%02uZ" % (f["year"], f["utc_month"], f["utc_day"], f["utc_hour"],
                                             f["utc_minute"], f["second"])


def data_bits(text):
    """'bits:hex' as the number of bits and those bits alone: gpsd's last byte of a type 26 holds
    the bits that follow the data too."""
    count, _, hexits = text.partition(":")
    count = int(count)
    value = int(hexits, 16) if hexits else 0
    return count, value >> (len(hexits) * 4 - count) if hexits else 0


def compare(kind, ours, theirs):
    """Yields (name, ours, theirs, agreed) for each of our fields; agreed None: not printed."""
    for name, value in ours.items():
        if name in NOT_PRINTED or name in NOT_PRINTED_IN.get(kind, ()):
            yield name, value, None, None
        elif name in ("year", "utc_month", "utc_day", "utc_hour", "utc_minute", "second") and kind == 11:
            yield name, value, theirs.get("timestamp"), theirs.get("timestamp") == timestamp(ours)
        elif name in ("dac", "fid") and kind in (25, 26):
            app = (int(ours["dac"]) << 6) | int(ours["fid"])
            yield name, value, theirs.get("app_id"), theirs.get("app_id") == app
        elif name not in theirs:
            yield name, value, "(missing)", False
        elif name == "data":
            yield name, value, theirs[name], data_bits(theirs[name]) == data_bits(value)
        elif name in FLAGS:
            yield name, value, theirs[name], bool(theirs[name]) == bool(value)
        elif name in CORNERS:
            yield name, value, theirs[name], abs(float(theirs[name]) - value) <= 1e-6
        elif name in ("lon", "lat"):
            tolerance = 0.05 + 1e-9 if kind == 17 else 5e-7 + 1e-9
            yield name, value, theirs[name], abs(float(theirs[name]) - value) <= tolerance
        elif isinstance(value, str):
            yield name, value, theirs[name], theirs[name] == value
        else:
            yield name, value, theirs[name], int(theirs[name]) == value


def main():
    if len(sys.argv) < 2:
        print("usage: gpsd_oracle.py CORPUS_PROGRAM [ARGS...]", file=sys.stderr)
        return 64
    gpsdecode = shutil.which("gpsdecode")
    if gpsdecode is None:
        print("gpsd_oracle: gpsdecode is missing (apt-get install gpsd-clients)", file=sys.stderr)
        return 1
    run = subprocess.run(sys.argv[1:], stdout=subprocess.PIPE, text=True)
    if run.returncode != 0:
        print("gpsd_oracle: the corpus program failed (exit %d)" % run.returncode, file=sys.stderr)
        return 1
    entries, too_long = [], 0
    for line in run.stdout.splitlines():
        entry = json.loads(line)
        if entry["type"] not in TYPES:
            continue
        if entry["type"] == 26 and entry["bits"] > GPSD_MAX_TYPE26_BITS:
            too_long += 1
            continue
        entries.append(entry)
    if not entries:
        print("gpsd_oracle: the corpus is empty", file=sys.stderr)
        return 1
    feed = "".join(s for e in entries for s in e["sentences"])
    decoded = subprocess.run([gpsdecode, "-j"], input=feed, stdout=subprocess.PIPE, text=True)
    theirs_all = [json.loads(l) for l in decoded.stdout.splitlines() if l.startswith("{")]
    fields = disagreements = not_printed = 0
    types = set()
    if len(theirs_all) != len(entries):
        print("DISAGREE gpsd decoded %d messages of %d" % (len(theirs_all), len(entries)))
        disagreements += 1
    for entry, theirs in zip(entries, theirs_all):
        kind = entry["type"]
        types.add(kind)
        if theirs.get("type") != kind or theirs.get("mmsi") != entry["fields"].get("mmsi"):
            disagreements += 1
            print("DISAGREE %s: type %s, gpsd says %s" % (entry["sentences"][0].strip(), kind, theirs.get("type")))
            continue
        for name, ours, other, agreed in compare(kind, entry["fields"], theirs):
            if agreed is None:
                not_printed += 1
                continue
            fields += 1
            if not agreed:
                disagreements += 1
                print("DISAGREE type %d %s: ours %r, gpsd %r in %s" % (kind, name, ours, other,
                                                                     entry["sentences"][0].strip()))
    # A type the corpus lost would otherwise go unchecked without a word.
    missing = TYPES - {e["type"] for e in entries}
    if missing:
        disagreements += 1
        print("DISAGREE the corpus has no message of type %s" % ", ".join(str(t) for t in sorted(missing)))
    print("types %s; %d type 26 messages longer than gpsd takes; %d fields gpsd does not print" %
          (", ".join(str(t) for t in sorted(types)), too_long, not_printed))
    print("%d messages compared, %d fields compared, %d disagreements" % (len(entries), fields, disagreements))
    return 1 if disagreements else 0


if __name__ == "__main__":
    sys.exit(main())
