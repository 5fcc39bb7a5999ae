// The unit's alarms and texts, as it reports them on the same port as its AIS traffic.
//
//   $AIALR,081502.00,026,A,V,AIS: no sensor position in use*7A
//          ^time     ^id ^condition (A active, V not)  ^acknowledged (A yes, V no)  ^text
//   $AITXT,01,01,25,AIS: internal GNSS in use*0F
//          ^total ^number ^text id ^text
//
// Any talker. The sentence starts at the last "$" that begins an ALR (or TXT), so one glued to
// half of a line cut short, or after a tag block, is still found. The checksum is required and
// checked before anything else is read. The text is the rest of the sentence up to its "*" (a
// comma in it stays); "^hh" escapes are decoded, and any byte that is not printable ASCII comes
// out as "\xNN", a backslash as "\x5C" (text/escaped_text.h), so the texts are safe to show
// and to put in JSON, and a text that reads "\x41" is not taken for an escaped byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class AlertParse : uint8_t {
    kOk,
    kNotThis,      // not this kind of sentence at all
    kBadChecksum,  // this kind, but its checksum is wrong or missing: not read
    kMalformed,    // right checksum, fields that make no sense
};

struct AlarmSentence {
    std::string time;       // "hhmmss.ss" as sent; may be empty
    std::string id;         // the alarm's number as sent, leading zeros kept ("026")
    bool active = false;    // condition A: the threshold is exceeded
    bool acknowledged = false;
    std::string text;
};

struct TextSentence {
    uint8_t total = 0;   // 1..99
    uint8_t number = 0;  // 1..total
    uint8_t id = 0;      // 0..99, ties the parts of one text together
    std::string text;
};

// The longest text kept from one sentence; a sentence is at most 82 characters anyway.
inline constexpr size_t kAlertMaxText = 120;

AlertParse ParseAlarmSentence(std::string_view line, AlarmSentence& out);
AlertParse ParseTextSentence(std::string_view line, TextSentence& out);

// Whether the line holds a sentence ("$" or "!" from its last one, or after a tag block) whose
// "*hh" is right. False for a wrong or missing checksum and for a line that is no sentence.
enum class SentenceChecksum : uint8_t { kGood, kBad, kNoSentence };
SentenceChecksum CheckSentenceChecksum(std::string_view line);
