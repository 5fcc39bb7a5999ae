/*
 * Agrees the line's settings with a Telnet server, and handles purges and stale input on a network
 * connection. NegotiateRemoteLine notes how many answers each command already has, sends its
 * requests in one batch, then reads and decodes until the new answers are in or time runs out, and
 * finally compares them with what was asked. Replies the codec produces while decoding gather in
 * `owed` and leave through SendOwed. Where both locks are needed together, `sendMutex` is taken
 * before `codecMutex`; taking them the other way round could deadlock.
 */
#include "link/net_port.h"

#include <sys/socket.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <iterator>

namespace {

// These values all travel under the one command kSetControl, so an answer is told apart by its
// value and its place in the order.
constexpr uint8_t kSetControlNoFlow = 1;
constexpr uint8_t kSetControlRtsOn = 11;
constexpr uint8_t kSetControlInboundNoFlow = 14;

// Parity in the option's numbering: 1 none, 2 odd, 3 even, 4 mark, 5 space.
uint32_t ParityCode(char parity) {
    switch (parity) {
        case 'O': return 2;
        case 'E': return 3;
        case 'M': return 4;
        case 'S': return 5;
        default: return 1;
    }
}

// Sends all of `bytes` before `deadline` under the send lock.
bool SendAll(int fd, TelnetLink& link, const std::string& bytes, IoClock::time_point deadline) {
    // Held for the whole write, so that bytes from another thread cannot land in the middle of
    // these.
    std::lock_guard lock(link.sendMutex);
    const TimedIoResult r = WriteBefore(fd, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), deadline, -1);
    // A write cut short by the deadline counts as a failure too.
    return r.bytes == bytes.size();
}

// One request and the words for it, kept together so that the message about a missing or different
// answer can name the setting.
struct Asked {
    ComPortCommand command;
    uint32_t value;
    const char* what;  // "baud rate"
};

// Puts a value into words for a refusal message: for parity, 3 reads "even", while 9 is outside
// the table and is shown as a number.
std::string Shown(const Asked& a, uint32_t value) {
    if (a.command == ComPortCommand::kSetParity) {
        static const char* const kNames[] = {"(asked)", "none", "odd", "even", "mark", "space"};
        return value < 6 ? kNames[value] : std::to_string(value);
    }
    if (a.command == ComPortCommand::kSetControl) {
        switch (value) {
            case kSetControlNoFlow: return "no flow control";
            case 2: return "XON/XOFF flow control";
            case 3: return "hardware flow control";
            case kSetControlRtsOn: return "RTS on";
            case 12: return "RTS off";
            case kSetControlInboundNoFlow: return "no inbound flow control";
            default: return "setting " + std::to_string(value);
        }
    }
    return std::to_string(value);
}

}  // namespace

std::string NegotiateRemoteLine(int fd, TelnetLink& link, const RemoteLine& line, bool opening, IoClock::time_point deadline,
                                std::chrono::milliseconds budget, int cancelFd) {
    // RTS goes first and flow control last: both are answered under one code, in the order asked.
    // A server whose device has no modem lines (a pseudo-terminal) passes over the RTS request,
    // as a local pseudo-terminal takes no RTS: the flow control answer then comes alone.
    const Asked rts{ComPortCommand::kSetControl, kSetControlRtsOn, "RTS"};
    const Asked asked[] = {
        {ComPortCommand::kSetBaudRate, static_cast<uint32_t>(line.baudRate), "baud rate"},
        {ComPortCommand::kSetDataSize, line.dataBits, "data bits"},
        {ComPortCommand::kSetParity, ParityCode(line.parity), "parity"},
        {ComPortCommand::kSetStopSize, line.stopBits, "stop bits"},
    };
    const Asked flow{ComPortCommand::kSetControl, kSetControlNoFlow, "flow control"};
    // Every request goes at once and the answers are awaited together: one round trip, however
    // far away the server is.
    uint32_t number[std::size(asked)] = {};
    // Answers counted before the requests go out are old. When settings are agreed again on an
    // open connection, only answers beyond these counts belong to this round.
    uint32_t controlBefore = 0;
    std::string requests;
    {
        // The counts are read and the requests built under one lock, which is released before
        // SendAll takes the send lock.
        std::lock_guard lock(link.codecMutex);
        if (opening) requests = link.codec.OpeningRequests();
        controlBefore = link.codec.AnswerCount(ComPortCommand::kSetControl);
        requests += TelnetCodec::ComPortRequest(rts.command, rts.value);
        for (size_t i = 0; i < std::size(asked); ++i) {
            number[i] = link.codec.AnswerCount(asked[i].command);
            requests += TelnetCodec::ComPortRequest(asked[i].command, asked[i].value);
        }
        requests += TelnetCodec::ComPortRequest(flow.command, flow.value);
    }
    if (!SendAll(fd, link, requests, deadline)) return "the server took no request (the connection failed)";

    // Reads the codec, so the caller must hold `codecMutex`; the same goes for `controlDone`.
    const auto answered = [&](size_t i) { return link.codec.AnswerCount(asked[i].command) > number[i]; };
    // The control answers since the requests: two, or one (the flow control's) without RTS.
    const auto controlDone = [&] {
        const uint32_t count = link.codec.AnswerCount(ComPortCommand::kSetControl) - controlBefore;
        // A single answer ends the wait only if it carries the flow control value. With one answer
        // of 11 (RTS on) the loop reads on for the second; with one answer of 1 the server has
        // passed over RTS and nothing more is due.
        return count >= 2 || (count == 1 && link.codec.Answer(ComPortCommand::kSetControl) == flow.value);
    };
    uint8_t buffer[512];
    for (;;) {
        {
            std::lock_guard lock(link.codecMutex);
            if (link.codec.ComPortRefused()) return "the server does not take COM port settings (it refused RFC 2217)";
            bool all = controlDone();
            for (size_t i = 0; i < std::size(asked); ++i) all = all && answered(i);
            if (all) break;
        }
        // Called without `codecMutex`, so that other threads can use the codec during the wait.
        const TimedIoResult r = ReadSomeBefore(fd, buffer, sizeof buffer, deadline, cancelFd);
        // Not an error yet: the checks after the loop find which setting lacks its answer and name
        // it.
        if (r.timedOut) break;
        if (r.bytes > 0) {
            std::lock_guard lock(link.codecMutex);
            // Decoding in place works because the output is never longer than the input.
            link.codec.Decode(buffer, r.bytes, buffer);  // the line's bytes before the settings are dropped
            link.owed += link.codec.TakeReplies();
        }
        // Sent before the cancel and failure checks, and with waiting, because the server may hold
        // back its answers until its own option requests are answered.
        if (!SendOwed(fd, link, true)) return "the connection failed while the settings were agreed";
        if (r.cancelled) return "stopped while the settings were agreed";
        if (r.failed) return "the server closed the connection while the settings were agreed";
    }
    const auto notAnswered = [&](const Asked& a) {
        return std::string("the server did not answer the request for ") + a.what + " within " + std::to_string(budget.count()) +
               " ms";
    };
    const auto refused = [&](const Asked& a, uint32_t answer) {
        return std::string("the server refused the ") + a.what + ": it set " + Shown(a, answer) + ", not " + Shown(a, a.value);
    };
    std::lock_guard lock(link.codecMutex);
    for (size_t i = 0; i < std::size(asked); ++i) {
        // Picks the first answer since the request, not the latest: with 4 answers counted before,
        // it is number 4, counting from zero.
        const std::optional<uint32_t> answer = link.codec.AnswerNumber(asked[i].command, number[i]);
        if (!answered(i) || !answer) return notAnswered(asked[i]);
        // The server answers with the value it really set, so any difference means the setting was
        // not taken.
        if (*answer != asked[i].value) return refused(asked[i], *answer);
    }
    const uint32_t controls = link.codec.AnswerCount(ComPortCommand::kSetControl) - controlBefore;
    if (controls == 0) return notAnswered(flow);
    if (controls >= 2) {
        // With two or more answers the order decides: number `controlBefore` belongs to RTS and
        // the next one to flow control.
        const std::optional<uint32_t> rtsAnswer = link.codec.AnswerNumber(ComPortCommand::kSetControl, controlBefore);
        if (rtsAnswer && *rtsAnswer != rts.value) return refused(rts, *rtsAnswer);
        const std::optional<uint32_t> flowAnswer = link.codec.AnswerNumber(ComPortCommand::kSetControl, controlBefore + 1);
        if (flowAnswer && *flowAnswer != flow.value) return refused(flow, *flowAnswer);
    } else if (link.codec.Answer(ComPortCommand::kSetControl) != flow.value) {
        // The only answer was not the flow control's, for example just 11 for RTS before the time
        // ran out.
        return notAnswered(flow);
    }
    return {};
}

void RequestRemotePurge(int fd, TelnetLink& link, uint8_t what) {
    // The outcome is ignored, so a purge that cannot be sent does not stop the caller. The 100 ms
    // start before the send lock is taken, so waiting for that lock uses them up.
    SendAll(fd, link, TelnetCodec::ComPortRequest(ComPortCommand::kPurgeData, what),
            IoClock::now() + std::chrono::milliseconds(100));
}

void DropWaitingInput(int fd, TelnetLink* link) {
    uint8_t buffer[2048];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        // Ends on an empty queue (-1, as MSG_DONTWAIT never blocks), on an error and on a closed
        // connection (0) alike.
        if (n <= 0) break;
        if (link != nullptr) {
            std::lock_guard lock(link->codecMutex);
            // The decoded bytes are discarded, but the decoder must still see them: a Telnet
            // command cut off here would otherwise leave its remainder to be taken for line data.
            link->codec.Decode(buffer, static_cast<size_t>(n), buffer);
            link->owed += link->codec.TakeReplies();
        }
    }
    // Does not wait, so a long send on another thread cannot hold up the dropping of input.
    if (link != nullptr) SendOwed(fd, *link, false);
}

bool SendOwed(int fd, TelnetLink& link, bool wait) {
    std::unique_lock send(link.sendMutex, std::defer_lock);
    if (wait) {
        send.lock();
    } else if (!send.try_lock()) {
        // Nothing is lost, as `owed` has not been touched yet.
        return true;  // a send under way; the answers go with the next
    }
    std::string owed;
    {
        std::lock_guard lock(link.codecMutex);
        // Takes the bytes and leaves `owed` empty in one step, so the write below runs without
        // `codecMutex` and the reader can go on decoding.
        owed.swap(link.owed);
    }
    if (owed.empty()) return true;
    const TimedIoResult r = WriteBefore(fd, reinterpret_cast<const uint8_t*>(owed.data()), owed.size(),
                                        IoClock::now() + std::chrono::milliseconds(100), -1);
    return !r.failed;
}
