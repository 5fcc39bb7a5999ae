// Telnet (RFC 854) with the COM port control option (RFC 2217), as a client speaks it: the bytes
// of the line with IAC doubled both ways, the option negotiation, and the server's answers to our
// COM port requests. Plain code: what to send goes to the caller, who owns the connection.
//
// Everything from the server is untrusted: any byte sequence, cut anywhere, ends in a bounded
// state; a subnegotiation that never ends keeps back no more than a few bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace telnet {
inline constexpr uint8_t kIac = 255;
inline constexpr uint8_t kDont = 254;
inline constexpr uint8_t kDo = 253;
inline constexpr uint8_t kWont = 252;
inline constexpr uint8_t kWill = 251;
inline constexpr uint8_t kSb = 250;
inline constexpr uint8_t kSe = 240;

inline constexpr uint8_t kOptionBinary = 0;
inline constexpr uint8_t kOptionEcho = 1;
inline constexpr uint8_t kOptionSuppressGoAhead = 3;
inline constexpr uint8_t kOptionComPort = 44;
}  // namespace telnet

// The COM port option's requests; the server answers each with its code plus 100.
enum class ComPortCommand : uint8_t {
    kSetBaudRate = 1,  // four bytes, most significant first
    kSetDataSize = 2,
    kSetParity = 3,    // 1: none
    kSetStopSize = 4,  // 1: one stop bit
    kSetControl = 5,   // 1: no flow control; 11: RTS on; 14: no inbound flow control
    kPurgeData = 12,   // 1: the server's receive buffer, 2: its transmit buffer, 3: both
};
inline constexpr size_t kComPortCommands = 13;  // answers are kept by command code 0..12

class TelnetCodec {
public:
    TelnetCodec();

    // What a client says first: binary both ways (no byte of the line is changed), no go-ahead,
    // and that it will use the COM port option.
    std::string OpeningRequests();

    // A COM port request, its value IAC-doubled.
    static std::string ComPortRequest(ComPortCommand command, uint32_t value);

    // The line's bytes as they go on the connection: each IAC doubled.
    static void EncodeData(const uint8_t* data, size_t size, std::string& out);

    // Takes `size` bytes from the server and writes the line's bytes among them to `out` (which
    // may be `in` itself: never more come out than went in); returns how many came out.
    // Negotiation answers owed to the server collect in TakeReplies().
    size_t Decode(const uint8_t* in, size_t size, uint8_t* out);

    // The bytes owed to the server since the last call (answers to its negotiation).
    std::string TakeReplies();

    // The server's last answer to a request of `command`, and how many answers of it came.
    std::optional<uint32_t> Answer(ComPortCommand command) const;
    uint32_t AnswerCount(ComPortCommand command) const { return m_answerCount[static_cast<size_t>(command)]; }
    // Answer number `n` (0 for the first ever) of `command`, while it is among the last few kept:
    // requests of one command sent together are answered in order.
    std::optional<uint32_t> AnswerNumber(ComPortCommand command, uint32_t n) const;

    // The server said DO COM-PORT-OPTION (it takes our requests), or DONT (it never will).
    bool ComPortAccepted() const { return m_local[telnet::kOptionComPort] == OptionState::kOn; }
    bool ComPortRefused() const { return m_comPortRefused; }

private:
    enum class State : uint8_t { kData, kIac, kVerb, kSub, kSubIac };
    enum class OptionState : uint8_t { kOff, kAsked, kOn };
    static constexpr size_t kMaxSub = 16;  // the longest answer we read is option, code and four bytes

    void Command(uint8_t b);
    void Negotiate(uint8_t verb, uint8_t option);
    void EndSubnegotiation();
    void Say(uint8_t verb, uint8_t option);

    State m_state = State::kData;
    uint8_t m_verb = 0;
    std::array<uint8_t, kMaxSub> m_sub{};
    size_t m_subSize = 0;
    bool m_subOverflow = false;
    // Per option: ours (we WILL) and the server's (it WILL, we said DO).
    std::array<OptionState, 256> m_local{};
    std::array<OptionState, 256> m_remote{};
    bool m_comPortRefused = false;
    static constexpr uint32_t kKeptAnswers = 4;
    std::array<std::array<uint32_t, kKeptAnswers>, kComPortCommands> m_answers{};  // by answer number mod kKeptAnswers
    std::array<uint32_t, kComPortCommands> m_answerCount{};
    std::string m_replies;
};
