// One line of traffic, sent or received, as the Traffic panel and velmor-cli --trace show it:
// whether its checksum holds, the line itself made safe to show, and what a reply to the query
// burst or a configuration sentence means in a few words.
//
//      845 ms < ! $PAMC,R,MID,412345678,009123456*00  MID reply: MMSI 412345678, IMO 9123456 [bad checksum *00, expected *0C]
//   time since Connect, direction (> sent, < received), mark (! bad checksum, ? none), line, meaning
//
// The line's bytes are untrusted: texts are code page 936, and any byte that is not (or is a
// control character) is shown as \xNN, a backslash as \x5C, so neither a terminal nor a widget
// ever sees garbage or an escape sequence, nor a text that passes for one. The unit's own traffic
// (!AIVDM and the like) is shown so too, without a meaning. Describing a line never changes any
// record: replies are read into a scratch record.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/framing.h"
#include "text/traffic_direction.h"

struct LineDescription {
    ChecksumState checksum = ChecksumState::kMissing;
    std::string text;          // the line without its line end, UTF-8, unsafe bytes and "\" as \xNN
    std::string meaning;       // "MID reply: MMSI 412345678, IMO 9123456"; empty when none
    std::string checksumNote;  // "bad checksum *00, expected *0C", "no checksum"; empty when good
};

// `line` may still end in "\r\n" or "\n"; a "\r" or "\n" inside it is shown as \x0D or \x0A.
LineDescription DescribeLine(TrafficDirection direction, std::string_view line);

// Code page 936 bytes as UTF-8 for display: valid characters decoded, control characters and
// bytes that are not code page 936 as \xNN, a backslash as \x5C (text/escaped_text.h).
std::string EscapeForDisplay(std::string_view cp936);

// ' ' for a good checksum, '!' for a bad one, '?' for none.
char ChecksumMark(ChecksumState state);
// '>' or '<'.
char DirectionMark(TrafficDirection direction);

// One trace line, without a line feed:
//   "<ms, 8 wide> ms [<port> ]<direction> <mark> <text>[  <meaning>][ [<checksum note>]]"
// `port` names the port when several are traced at once; empty for one.
std::string FormatTraceLine(std::chrono::milliseconds sinceConnect, TrafficDirection direction,
                            const LineDescription& description, std::string_view port = {});
std::string FormatTraceLine(std::chrono::milliseconds sinceConnect, TrafficDirection direction, std::string_view line);
// A note of the program's own (connected, a port's open), without a line feed:
//   "<ms, 8 wide> ms     <note>"   (the note is the program's text, UTF-8, shown as it is)
std::string FormatTraceNote(std::chrono::milliseconds sinceConnect, std::string_view note);
