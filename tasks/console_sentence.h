// A sentence typed by the technician, for the Traffic panel's line and velmor-cli send: completed,
// checked, and judged for what it may do to the unit.
//
//   PAMC,Q,VER,0,        ->  $PAMC,Q,VER,0,*3F\n    "$" and the checksum added
//   $ECAIQ,VSD*          ->  $ECAIQ,VSD*32\n        the digits after a bare "*"
//   $PAMC,Q,VER,0,*3f    ->  $PAMC,Q,VER,0,*3F\n    a right checksum, sent in upper case
//   $ECAIQ,SSD*3E        ->  refused: "wrong checksum *3E: the sentence's checksum is *37"
//
// The text is UTF-8 and goes on the line in code page 936. Refused, with nothing to send: control
// bytes (0..31, 127), more than 82 characters before the line end, a character that code page 936
// cannot carry, a checksum typed wrong. Plain C++, no I/O.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The longest sentence, "$" to checksum, without its line end.
inline constexpr size_t kMaxSentenceChars = 82;

// What a sentence may do, and so whether it needs a confirmation before it goes.
enum class ConsoleRisk : uint8_t {
    kQuery,        // a known query ($PAMC,Q,..., AIQ): goes at once
    kPlain,        // a sentence the unit only hears, of no kind that changes it
    kConfigures,   // changes the unit or makes it transmit: $PAMC other than Q, SSD, VSD, ABM,
                   // BBM, AIR, every "!" sentence
    kProprietary,  // another proprietary $P... sentence: may do anything; asked once per text
};

struct ConsoleSentence {
    std::string line;     // code page 936, "$...*HH\n"; empty when refused
    std::string refusal;  // why nothing may go; empty when it may
    ConsoleRisk risk = ConsoleRisk::kPlain;
    bool ok() const { return refusal.empty(); }
    // Confirmed before it goes (the dialog's box, velmor-cli's --configure).
    bool NeedsConfirmation() const { return risk == ConsoleRisk::kConfigures || risk == ConsoleRisk::kProprietary; }
};

// Completes and checks `utf8` as typed.
ConsoleSentence CompleteSentence(std::string_view utf8);

// Whether `received` (a line from the unit, without its line end) is of the type that answers
// `sent` (a completed sentence): "$PAMC,R,VER" for "$PAMC,Q,VER" (or any direction of VER), "--SSD"
// for an AIQ of SSD, the same formatter for another standard sentence, the same first field for
// another proprietary one. A "!" line (the unit's own AIS traffic) answers nothing, and a "!"
// sentence has no answer.
bool AnswersSentence(std::string_view sent, std::string_view received);

// The sentences sent from a console and their answers: a line received within a Read's time-out
// (2.5 s) of a sentence it answers is its answer. Ending the window (a Read or a Write starting)
// makes no later line an answer. Any thread.
class ConsoleAnswers {
public:
    using Clock = std::chrono::steady_clock;
    // What it holds of the sentences whose window has passed: all of them, for a caller that asks
    // Answered of each at the end (velmor-cli send), or nothing, for one that runs for hours and
    // asks only whether a line is an answer (the dialog).
    enum class Keep : uint8_t { kAll, kOpenOnly };

    explicit ConsoleAnswers(Keep keep = Keep::kAll) : m_keep(keep) {}

    // `line` as CompleteSentence made it; its index is the number of sentences sent before it.
    size_t Sent(std::string_view line, Clock::time_point at);
    // The index of the sentence `received` answers (the latest one it answers, still open), or
    // nothing; it then counts as answered. A line that is no "$" sentence answers nothing and
    // costs no lock: the unit's own AIS traffic comes through here line by line.
    std::optional<size_t> Answer(std::string_view received, Clock::time_point at);
    // False too for a sentence no longer held (Keep::kOpenOnly).
    bool Answered(size_t index) const;
    // How many sentences it holds.
    size_t Held() const;
    void EndWindow();
    // Sentence `index` did not go out after all: no line is its answer.
    void NotSent(size_t index);

private:
    struct Entry {
        std::string line;
        Clock::time_point until;
        bool answered = false;
    };
    // Windows are as long for every sentence, so they end in the order the sentences went.
    void RetireEnded(Clock::time_point at);

    const Keep m_keep;
    mutable std::mutex m_mutex;
    std::vector<Entry> m_sent;
    size_t m_base = 0;       // the index of m_sent[0]: how many were dropped before it
    size_t m_firstOpen = 0;  // in m_sent: those before it have ended
};
