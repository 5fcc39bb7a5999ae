/*
 * Separates the line's bytes from Telnet commands in a received stream, and builds the outgoing
 * side: escaped data, option requests and com-port settings. Decode drives a state machine whose
 * state outlives the call, so a sequence may be split across chunks. Option commands go to
 * Negotiate, which queues answers, and finished subnegotiations are stored as numbered com-port
 * answers. Nothing here does I/O: the caller must fetch the queued answers with TakeReplies and
 * send them.
 */
#include "link/telnet_codec.h"

#include <utility>

using namespace telnet;

namespace {

// What we do ourselves (WILL) and what we let the server do (DO). Echo stays off: an echo of our
// own sentences would read as the unit's traffic.
bool WeWill(uint8_t option) { return option == kOptionBinary || option == kOptionSuppressGoAhead || option == kOptionComPort; }
// The com-port option is missing here, so a server offering it for its own side gets DONT, while
// its DO for our side is accepted.
bool WeAllow(uint8_t option) { return option == kOptionBinary || option == kOptionSuppressGoAhead; }

}  // namespace

TelnetCodec::TelnetCodec() {
    m_local.fill(OptionState::kOff);
    m_remote.fill(OptionState::kOff);
}

void TelnetCodec::Say(uint8_t verb, uint8_t option) {
    m_replies.push_back(static_cast<char>(kIac));
    m_replies.push_back(static_cast<char>(verb));
    m_replies.push_back(static_cast<char>(option));
}

// Options are marked asked before the server answers, so Negotiate takes its later DO or WILL as
// agreement and sends nothing back. Options already asked or on are skipped, and answers queued
// earlier come out in the same string.
std::string TelnetCodec::OpeningRequests() {
    for (const uint8_t option : {kOptionBinary, kOptionSuppressGoAhead, kOptionComPort}) {
        if (m_local[option] == OptionState::kOff) {
            m_local[option] = OptionState::kAsked;
            Say(kWill, option);
        }
    }
    for (const uint8_t option : {kOptionBinary, kOptionSuppressGoAhead}) {
        if (m_remote[option] == OptionState::kOff) {
            m_remote[option] = OptionState::kAsked;
            Say(kDo, option);
        }
    }
    return TakeReplies();
}

std::string TelnetCodec::ComPortRequest(ComPortCommand command, uint32_t value) {
    std::string out = {static_cast<char>(kIac), static_cast<char>(kSb), static_cast<char>(kOptionComPort),
                       static_cast<char>(command)};
    uint8_t bytes[4];
    size_t count = 1;
    if (command == ComPortCommand::kSetBaudRate) {
        // Most significant byte first: 38400 is 0x9600 and goes out as 00 00 96 00.
        for (size_t i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
        count = 4;
    } else {
        bytes[0] = static_cast<uint8_t>(value);
    }
    // The value needs escaping too: a byte equal to IAC, as in 65280 (00 00 FF 00), would
    // otherwise be read as the start of a command.
    EncodeData(bytes, count, out);
    out.push_back(static_cast<char>(kIac));
    out.push_back(static_cast<char>(kSe));
    return out;
}

// Appends to what out already holds, so a caller can put owed answers or a header in front. The
// reserve covers data without IAC bytes; each of those adds one more.
void TelnetCodec::EncodeData(const uint8_t* data, size_t size, std::string& out) {
    out.reserve(out.size() + size);
    for (size_t i = 0; i < size; ++i) {
        out.push_back(static_cast<char>(data[i]));
        if (data[i] == kIac) out.push_back(static_cast<char>(kIac));
    }
}

std::string TelnetCodec::TakeReplies() { return std::exchange(m_replies, {}); }

std::optional<uint32_t> TelnetCodec::Answer(ComPortCommand command) const {
    const uint32_t count = AnswerCount(command);
    if (count == 0) return std::nullopt;
    return AnswerNumber(command, count - 1);
}

// Here n counts from 0 over all answers to this command, but only the last kKeptAnswers are held.
// With two more than that received, numbers 0 and 1 are overwritten and give nullopt, and number 2
// is the oldest still readable.
std::optional<uint32_t> TelnetCodec::AnswerNumber(ComPortCommand command, uint32_t n) const {
    const auto c = static_cast<size_t>(command);
    if (c >= kComPortCommands || n >= m_answerCount[c] || m_answerCount[c] - n > kKeptAnswers) return std::nullopt;
    return m_answers[c][n % kKeptAnswers];
}

// RFC 1143's rule in short: answer only what changes a state, so two sides never loop.
void TelnetCodec::Negotiate(uint8_t verb, uint8_t option) {
    switch (verb) {
        case kDo:
            if (m_local[option] == OptionState::kOn) return;
            if (WeWill(option)) {
                // In the asked state this DO is the reply to our own WILL, and a second WILL could
                // start a loop.
                if (m_local[option] == OptionState::kOff) Say(kWill, option);
                m_local[option] = OptionState::kOn;
            } else {
                Say(kWont, option);
            }
            return;
        case kDont:
            if (option == kOptionComPort) m_comPortRefused = true;
            // A DONT that refuses our request needs no answer; only switching off an option that
            // was on is confirmed.
            if (m_local[option] == OptionState::kOn) Say(kWont, option);
            m_local[option] = OptionState::kOff;
            return;
        case kWill:
            if (m_remote[option] == OptionState::kOn) return;
            if (WeAllow(option)) {
                if (m_remote[option] == OptionState::kOff) Say(kDo, option);
                m_remote[option] = OptionState::kOn;
            } else {
                Say(kDont, option);
            }
            return;
        case kWont:
            if (m_remote[option] == OptionState::kOn) Say(kDont, option);
            m_remote[option] = OptionState::kOff;
            return;
        default: return;
    }
}

void TelnetCodec::EndSubnegotiation() {
    // option 44, the answer's code (request + 100), then its value
    if (m_subOverflow || m_subSize < 3 || m_sub[0] != kOptionComPort) return;
    const uint8_t code = m_sub[1];
    // Checked before the code becomes an array index: 101 gives command 1, while codes below 100
    // or past the table are dropped.
    if (code < 100 || static_cast<size_t>(code - 100) >= kComPortCommands) return;
    const size_t command = code - 100u;
    const size_t valueSize = command == static_cast<size_t>(ComPortCommand::kSetBaudRate) ? 4 : 1;
    if (m_subSize != 2 + valueSize) return;
    uint32_t value = 0;
    for (size_t i = 0; i < valueSize; ++i) value = (value << 8) | m_sub[2 + i];
    // The slot comes from the count before it grows, which matches the n % kKeptAnswers lookup in
    // AnswerNumber.
    m_answers[command][m_answerCount[command] % kKeptAnswers] = value;
    ++m_answerCount[command];
}

// The byte after an IAC that is not a second IAC.
void TelnetCodec::Command(uint8_t b) {
    if (b == kWill || b == kWont || b == kDo || b == kDont) {
        m_verb = b;
        m_state = State::kVerb;
    } else if (b == kSb) {
        m_subSize = 0;
        m_subOverflow = false;
        m_state = State::kSub;
    } else {
        m_state = State::kData;  // NOP, GA, a stray SE and the rest carry nothing for us
    }
}

// Each input byte yields at most one output byte, and is read before anything is written, so out
// may be the same buffer as in. For example 41 FF FF 42 becomes 41 FF 42 and returns 3. A chunk
// ending in a lone IAC yields nothing for it until the next call.
size_t TelnetCodec::Decode(const uint8_t* in, size_t size, uint8_t* out) {
    size_t produced = 0;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = in[i];
        switch (m_state) {
            case State::kData:
                if (b == kIac) {
                    m_state = State::kIac;
                } else {
                    out[produced++] = b;
                }
                break;
            case State::kIac:
                if (b == kIac) {
                    out[produced++] = kIac;
                    m_state = State::kData;
                } else {
                    Command(b);
                }
                break;
            case State::kVerb:
                Negotiate(m_verb, b);
                m_state = State::kData;
                break;
            case State::kSub:
                if (b == kIac) {
                    m_state = State::kSubIac;
                } else if (m_subSize < kMaxSub) {
                    m_sub[m_subSize++] = b;
                } else {
                    // The excess is dropped but parsing stays in the subnegotiation until its end,
                    // so the rest is not taken for line data; EndSubnegotiation then discards the
                    // whole answer.
                    m_subOverflow = true;
                }
                break;
            case State::kSubIac:
                if (b == kIac) {
                    if (m_subSize < kMaxSub) {
                        m_sub[m_subSize++] = kIac;
                    } else {
                        m_subOverflow = true;
                    }
                    m_state = State::kSub;
                } else if (b == kSe) {
                    EndSubnegotiation();
                    m_state = State::kData;
                } else {
                    // A command inside a subnegotiation: the server broke it off. What it held is
                    // dropped and the command read as such.
                    Command(b);
                }
                break;
        }
    }
    return produced;
}
