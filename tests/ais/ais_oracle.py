#!/usr/bin/env python3
"""Holds our AIS decoder against an independent one, Debian's python3-ais (libais).

Runs the corpus program given as the first argument, which prints one JSON object a line: the
sentences of one message and the fields our decoder made of them. The payload is joined here from
the sentences (not by our assembler) and decoded with ais.decode(payload, fill_bits); every field
of ours is then compared with libais's counterpart, in libais's names and units:

  lon/lat -> x/y (degrees), sog/cog (knots, degrees; libais keeps them as 32-bit floats),
  type 4's date and time -> year, month, ..., type 27's latency -> not gnss,
  turn (the raw rate-of-turn number) -> rot (degrees a minute, +-(raw/4.733)^2) and rot_over_range,
  radio -> libais's split of the communication state, texts -> libais keeps the '@' padding and
  what follows it.

Exit status 1 on any disagreement, on a field without a counterpart, or on a message libais
refuses; the last line reads "N sentences compared, M fields compared, K disagreements".
"""
import json
import math
import subprocess
import sys

try:
    import ais
except ImportError:
    print("ais_oracle: the python3-ais module is missing (apt-get install python3-ais)", file=sys.stderr)
    sys.exit(1)

# libais's six-bit alphabet differs from the standard one in two places: value 31 is '-' (for
# '_') and value 39 is '`' (for the apostrophe). Our texts are put into its alphabet to compare.
STANDARD = "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_ !\"#$%&'()*+,-./0123456789:;<=>?"
LIBAIS = {c: c for c in STANDARD}
LIBAIS["_"] = "-"
LIBAIS["'"] = "`"

NAMES = {
    "repeat": "repeat_indicator", "mmsi": "mmsi", "status": "nav_status", "sog": "sog",
    "accuracy": "position_accuracy", "lon": "x", "lat": "y", "cog": "cog", "heading": "true_heading",
    "second": "timestamp", "maneuver": "special_manoeuvre", "raim": "raim", "ais_version": "ais_version",
    "imo": "imo_num", "callsign": "callsign", "shipname": "name", "shiptype": "type_and_cargo",
    "to_bow": "dim_a", "to_stern": "dim_b", "to_port": "dim_c", "to_starboard": "dim_d", "epfd": "fix_type",
    "month": "eta_month", "day": "eta_day", "hour": "eta_hour", "minute": "eta_minute", "draught": "draught",
    "destination": "destination", "dte": "dte", "cs": "unit_flag", "display": "display_flag",
    "dsc": "dsc_flag", "band": "band_flag", "msg22": "m22_flag", "partno": "part_num",
    "aid_type": "aton_type", "off_position": "off_pos", "virtual_aid": "virtual_aton",
    "year": "year", "utc_month": "month", "utc_day": "day", "utc_hour": "hour", "utc_minute": "minute",
    "alt": "alt", "text": "text",
}
# A base station's second is its clock's, not a report's time stamp.
SECOND = {4: "second"}
# Fields whose libais name depends on the type.
REGIONAL = {18: "spare2", 19: "spare2", 21: "aton_status"}
ASSIGNED = {9: "assigned_mode", 18: "mode_flag", 19: "assigned_mode", 21: "assigned_mode"}
# The types compared with libais here.
LIBAIS_TYPES = {1, 2, 3, 4, 5, 9, 14, 18, 19, 21, 24, 27}
FLOAT_TOLERANCE = {"sog": 1e-4, "cog": 1e-4, "draught": 1e-4, "lon": 1e-9, "lat": 1e-9}


def libais_text(ours):
    return "".join(LIBAIS.get(c, "?") for c in ours)


def trimmed(text):
    """A text ends at its first '@' (the padding), and loses its trailing spaces."""
    return text.split("@", 1)[0].rstrip(" ")


def sotdma(d):
    """The 19 bits; None for the sync state when libais does not give it (type 18)."""
    t = d["slot_timeout"]
    if t == 0:
        sub = d["slot_offset"]
    elif t == 1:
        sub = (d["utc_hour"] << 9) | (d["utc_min"] << 2) | d["utc_spare"]
    elif t in (2, 4, 6):
        sub = d["slot_number"]
    else:
        sub = d["received_stations"]
    return d.get("sync_state"), (t << 14) | sub


def itdma(d):
    return d.get("sync_state"), (d["slot_increment"] << 4) | (d["slots_to_allocate"] << 1) | int(d["keep_flag"])


def agrees_on_radio(kind, value, d):
    """libais splits the communication state; for type 18 it leaves out the sync state, so
    those two bits are the only ones of ours not compared."""
    if kind in (1, 2, 3, 4):
        sync, rest = sotdma(d) if kind != 3 else itdma(d)
        got = (sync << 17) | rest
        return got, got == value
    if kind == 9:
        # libais gives no flag for type 9: which state it split tells it.
        flag = 1 if "slot_increment" in d else 0
        sync, rest = itdma(d) if flag else sotdma(d)
        got = (flag << 19) | (sync << 17) | rest
        return got, got == value
    flag = d["commstate_flag"]
    if d["unit_flag"]:
        got = (flag << 19) | d["commstate_cs_fill"]
        return got, got == value
    sync, rest = itdma(d) if flag else sotdma(d)
    mask = 0xFFFFF if sync is not None else 0x9FFFF
    got = (flag << 19) | ((sync or 0) << 17) | rest
    return got, (got & mask) == (value & mask)


def unit_id_text(model, serial):
    """Model and serial as the four characters libais shows after the vendor's three (libais's
    '-' stands for two values, so the comparison is made in its text, not in numbers)."""
    bits = (model << 20) | serial
    return "".join(LIBAIS[STANDARD[(bits >> shift) & 0x3F]] for shift in (18, 12, 6, 0))


def compare(kind, ours, theirs):
    """Yields (name, ours, theirs, agreed) for each of our fields."""
    for name, value in ours.items():
        if name == "turn":
            raw = int(value)
            expected = math.copysign((raw / 4.733) ** 2, raw)
            ok = (math.isclose(theirs["rot"], expected, rel_tol=1e-5, abs_tol=1e-6)
                  and bool(theirs["rot_over_range"]) == (abs(raw) > 126))
            yield name, value, (theirs["rot"], theirs["rot_over_range"]), ok
        elif name == "radio":
            got, ok = agrees_on_radio(kind, value, theirs)
            yield name, value, got, ok
        elif name == "second":
            other = theirs[SECOND.get(kind, "timestamp")]
            yield name, value, other, int(other) == value
        elif name == "latency":
            # libais names the bit for what its 0 means: the position is current.
            yield name, value, theirs["gnss"], int(not theirs["gnss"]) == value
        elif name == "regional":
            yield name, value, theirs[REGIONAL[kind]], theirs[REGIONAL[kind]] == value
        elif name == "assigned":
            yield name, value, theirs[ASSIGNED[kind]], int(theirs[ASSIGNED[kind]]) == value
        elif kind == 21 and name in ("name", "name_ext"):
            # libais gives the name and its extension as one text, '@' padding between.
            whole = theirs["name"]
            part = trimmed(whole[:20]) if name == "name" else trimmed(whole[20:])
            yield name, value, part, part == libais_text(value)
        elif name == "vendorid":
            part = trimmed(theirs["vendor_id"][:3])
            yield name, value, part, part == libais_text(value)
        elif name in ("model", "serial"):
            got = theirs["vendor_id"][3:7]
            expected = unit_id_text(int(ours["model"]), int(ours["serial"]))
            yield name, value, got, got == expected
        elif name == "mothership_mmsi":
            # libais reads the mothership's MMSI as the four dimensions it stands in for.
            got = (theirs["dim_a"] << 21) | (theirs["dim_b"] << 12) | (theirs["dim_c"] << 6) | theirs["dim_d"]
            yield name, value, got, got == value
        elif name in NAMES:
            other = theirs[NAMES[name]]
            if isinstance(value, str):
                yield name, value, other, trimmed(other) == libais_text(value)
            elif name in FLOAT_TOLERANCE:
                yield name, value, other, abs(other - value) <= FLOAT_TOLERANCE[name]
            else:
                yield name, value, other, int(other) == value
        else:
            yield name, value, "(no counterpart in libais)", False


def main():
    if len(sys.argv) < 2:
        print("usage: ais_oracle.py CORPUS_PROGRAM [ARGS...]", file=sys.stderr)
        return 64
    run = subprocess.run(sys.argv[1:], stdout=subprocess.PIPE, text=True)
    if run.returncode != 0:
        print("ais_oracle: the corpus program failed (exit %d)" % run.returncode, file=sys.stderr)
        return 1
    sentences = fields = disagreements = messages = 0
    types = set()
    for line in run.stdout.splitlines():
        entry = json.loads(line)
        kind = entry["type"]
        # The other types are held against gpsd's decoding (gpsd_oracle.py).
        if kind not in LIBAIS_TYPES:
            continue
        parts = [s.rstrip("\r\n") for s in entry["sentences"]]
        sentences += len(parts)
        messages += 1
        types.add(kind)
        payload = "".join(p.split(",")[5] for p in parts)
        fill = int(parts[-1].split(",")[6].split("*")[0])
        try:
            theirs = ais.decode(payload, fill)
        except Exception as error:  # libais raises its own DecodeError
            disagreements += 1
            print("DISAGREE %s: libais refuses it: %s" % (parts[0], error))
            continue
        if theirs.get("id") != kind:
            disagreements += 1
            print("DISAGREE %s: type %s, libais says %s" % (parts[0], kind, theirs.get("id")))
            continue
        for name, ours, other, agreed in compare(kind, entry["fields"], theirs):
            fields += 1
            if not agreed:
                disagreements += 1
                print("DISAGREE type %d %s: ours %r, libais %r in %s" % (kind, name, ours, other, parts[0]))
    if messages == 0:
        print("ais_oracle: the corpus is empty", file=sys.stderr)
        return 1
    print("types %s, %d messages" % (", ".join(str(t) for t in sorted(types)), messages))
    print("%d sentences compared, %d fields compared, %d disagreements" % (sentences, fields, disagreements))
    return 1 if disagreements else 0


if __name__ == "__main__":
    sys.exit(main())
