#include "tasks/unit_probe.h"

#include <algorithm>
#include <memory>
#include <stop_token>
#include <system_error>
#include <thread>

#include "link/device_identity.h"
#include "link/open_failure.h"
#include "link/receive_loop.h"
#include "protocol/replies.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// One device's burst: the same receive loop as a Read, counting the replies.
class ProbeHost : public ReceiveHost {
public:
    // Listens for the whole of the probe's time-out, however slow the unit is to start.
    ProbeHost(const std::string& device, const ProbeOptions& options) : m_device(device), m_options(options) {
        SetIdleStop(false);
    }
    // Shutdown runs here, while this class's overrides and members still exist; left to the base
    // destructor, a late reply could reach an object already partly destroyed. ProbeOne's early
    // return relies on it, and after a full run it is the second call.
    ~ProbeHost() override { Shutdown(); }

    // To be called before the receive thread starts: Trace reads m_opened without a lock.
    void SetOpened(Clock::time_point when) { m_opened = when; }

    // Any reply counts towards m_replies, even a damaged one; m_whole keeps apart those that came
    // whole. The VSD reply ends the burst, so it alone ends the wait early.
    void OnReply(ReplyKind kind, const DeviceConfig&) override {
        Wake([&] {
            ++m_replies;
            if (kind == ReplyKind::kVsd) m_vsd = true;
            m_whole = Receipt().whole;
        });
    }
    void OnLineReceived(std::string_view line) override { Trace(TrafficDirection::kReceived, line); }
    void OnLineSent(std::string_view sentence) override { Trace(TrafficDirection::kSent, sentence); }

    // Until the VSD reply, the deadline or the port's loss; true when any reply came.
    bool AwaitReplies(Clock::time_point deadline) {
        const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());  // never short of the deadline
        WaitFor([this] { return m_vsd || m_stopped || PortLost(); }, std::max(left, milliseconds(0)));
        bool any = false;
        Wake([&] { any = m_replies != 0; });
        return any;
    }
    bool VsdCame() {
        bool vsd = false;
        Wake([&] { vsd = m_vsd; });
        return vsd;
    }
    // The replies of the burst that have come whole so far.
    ReplySet WholeReplies() {
        ReplySet whole = 0;
        Wake([&] { whole = m_whole; });
        return whole;
    }

private:
    void Trace(TrafficDirection direction, std::string_view line) {
        // Calling an empty std::function would throw, so a probe without a trace stops here.
        if (m_options.onLine) {
            m_options.onLine(m_device, direction, line,
                             std::chrono::duration_cast<milliseconds>(Clock::now() - m_opened));
        }
    }

    // Both references must outlive the host. They refer to the result element and the options of
    // the ProbeUnits call, which joins every probing thread before it returns.
    const std::string& m_device;
    const ProbeOptions& m_options;
    Clock::time_point m_opened = Clock::now();
    // Written and read under the wake lock (Wake/WaitFor).
    unsigned m_replies = 0;
    bool m_vsd = false;
    ReplySet m_whole = 0;
    // Ends the wait but does not cancel replies already counted, so AwaitReplies can return true
    // after a stop; ProbeOne tests the stop token again for that reason.
    bool m_stopped = false;
    // Last, so that the flag it sets exists before it may run (at once, when the stop came first).
    std::stop_callback<std::function<void()>> m_onStop{m_options.stop, [this] {
                                                           // Runs on the thread that requests the stop. The
                                                           // flag ends a wait for replies, and CancelSends
                                                           // deals with queries still going out. Being the last
                                                           // member, the callback is destroyed first, and its
                                                           // destructor waits for a call in progress on another
                                                           // thread, so the flag is still there for it.
                                                           Wake([this] { m_stopped = true; });
                                                           CancelSends();
                                                       }};
};

void ClassifyOpenFailure(const CxSerialPort& port, ProbeResult& out) {
    OpenFailure failure = DescribeOpenFailure(port);
    switch (failure.kind) {
        case OpenFailureKind::kBusy: out.status = ProbeStatus::kBusy; break;
        case OpenFailureKind::kDenied: out.status = ProbeStatus::kDenied; break;
        case OpenFailureKind::kFailed: out.status = ProbeStatus::kFailed; break;
    }
    out.reason = std::move(failure.reason);
}

void ProbeOne(const ProbeOptions& options, Clock::time_point deadline, ProbeResult& out) {
    if (options.stop.stop_requested()) {
        out.reason = "stopped";
        return;
    }
    auto port = std::make_unique<CxSerialPort>(out.device);
    if (!port->OpenUnlessStopped(options.stop)) {
        if (options.stop.stop_requested()) {
            out.reason = "stopped";
            return;
        }
        ClassifyOpenFailure(*port, out);
        return;
    }
    port->Setup(nullptr);
    ProbeHost host(out.device, options);
    host.SetOpened(Clock::now());
    host.AttachPort(port.release());
    if (!host.StartReceiveThread()) {
        out.status = ProbeStatus::kFailed;
        out.reason = "cannot start receiving";
        return;
    }
    const SendOutcome sent = options.stop.stop_requested() ? SendOutcome::kCancelled : host.SendQueries(deadline);
    const bool answered = sent != SendOutcome::kStalled && !options.stop.stop_requested() && host.AwaitReplies(deadline);
    if (options.stop.stop_requested()) {
        out.reason = "stopped";
    } else if (sent == SendOutcome::kStalled) {
        out.status = ProbeStatus::kFailed;
        out.reason = "it took no output within " + std::to_string(options.timeout.count()) + " ms";
    } else if (host.PortLost() && !host.VsdCame()) {
        // Gone before it said all: no unit found there, and no silence either.
        out.status = ProbeStatus::kFailed;
        out.reason = "lost: " + host.LossWords();
    } else if (answered) {
        out.status = ProbeStatus::kUnit;
        out.config = host.DeviceSnapshot();
        out.whole = host.WholeReplies();
    } else {
        out.status = ProbeStatus::kSilent;
        out.reason = "no answer within " + std::to_string(options.timeout.count()) + " ms";
    }
    host.Shutdown();  // the port is closed before the result counts as final
}

}  // namespace

const char* ProbeStatusName(ProbeStatus status) {
    switch (status) {
        case ProbeStatus::kUnit: return "unit";
        case ProbeStatus::kSilent: return "silent";
        case ProbeStatus::kBusy: return "busy";
        case ProbeStatus::kDenied: return "denied";
        // Shares the return below, which also covers a value outside the enumeration.
        case ProbeStatus::kFailed: break;
    }
    return "failed";
}

std::vector<ProbeResult> ProbeUnits(const std::vector<std::string>& devices, const ProbeOptions& options) {
    // Given its full size at once, because the threads hold references to its elements and growth
    // would move them.
    std::vector<ProbeResult> results(devices.size());
    std::vector<size_t> firstOfSame(devices.size());
    std::vector<std::string> identities;
    for (size_t i = 0; i < devices.size(); ++i) {
        results[i].device = devices[i];
        identities.push_back(DeviceIdentity(devices[i]));
        // Each device starts as its own first. For port A, a link to A, and port B the indexes
        // become 0, 0, 2; the search stops at the earliest match, so an index always leads to a
        // device that is itself probed.
        firstOfSame[i] = i;
        for (size_t j = 0; j < i; ++j) {
            if (identities[j] == identities[i]) {
                firstOfSame[i] = j;
                break;
            }
        }
    }

    // Taken once, before any thread starts: the devices share the same end, and a thread that
    // starts late has less time rather than prolonging the probe.
    const Clock::time_point deadline = Clock::now() + options.timeout;
    std::vector<std::thread> threads;
    // Reserved so that emplace_back need not reallocate once threads are running; an exception
    // that destroyed a joinable std::thread would end the program.
    threads.reserve(devices.size());
    for (size_t i = 0; i < devices.size(); ++i) {
        if (firstOfSame[i] != i) continue;
        // std::thread reports a failure to start by throwing; that device alone goes unprobed.
        try {
            // std::thread copies its arguments, so the wrappers are needed for ProbeOne to write
            // into this very element and to use the caller's options.
            threads.emplace_back(ProbeOne, std::cref(options), deadline, std::ref(results[i]));
        } catch (const std::system_error&) {
            results[i].status = ProbeStatus::kFailed;
            results[i].reason = "cannot start a thread to probe it";
        }
    }
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < devices.size(); ++i) {
        if (firstOfSame[i] == i) continue;
        // The path is saved first, since the assignment overwrites the whole element, device
        // included.
        const std::string path = results[i].device;
        results[i] = results[firstOfSame[i]];
        results[i].device = path;
    }
    return results;
}

std::vector<std::string_view> ProbeResult::MissingReplies() const {
    std::vector<std::string_view> names;
    // The cast relies on the reply kinds being numbered from 0 without gaps. Where no unit was
    // found, `whole` is still 0 and every kind is listed.
    for (int k = 0; k < kReplyKindCount; ++k) {
        if (!CameWhole(static_cast<ReplyKind>(k))) names.push_back(ReplyName(static_cast<ReplyKind>(k)));
    }
    return names;
}
