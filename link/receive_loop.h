// The receive side: one thread reads the port in short windows, cuts lines at "\n", has the
// parsers store into the record and tells its host which reply arrived. The dialog and the
// command-line companion are both hosts of this one loop; what a reply means for a form is the
// host's business.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "protocol/device_config.h"
#include "protocol/replies.h"
#include "link/serial_port.h"

// A value of the port's hand-over that hosts read by its design name and only the loop writes.
template <class T>
class LoopOwned {
public:
    explicit LoopOwned(T value) : m_value(value) {}
    T load() const { return m_value.load(); }

private:
    friend class ReceiveHost;
    void store(T value) { m_value.store(value); }

    std::atomic<T> m_value;
};

class ReceiveHost {
public:
    using Clock = std::chrono::steady_clock;

    ReceiveHost();
    ReceiveHost(const ReceiveHost&) = delete;
    ReceiveHost& operator=(const ReceiveHost&) = delete;
    virtual ~ReceiveHost();

    // On the receive thread, one at a time and in order, after a recognised line has been parsed:
    // `device` is the record as the parser left it. The loop reads nothing more until it returns.
    virtual void OnReply(ReplyKind kind, const DeviceConfig& device) = 0;
    // Every complete line received (without its "\n"), recognised or not, on the receive thread
    // before it is parsed; and every sentence sent, on the sending thread. For traces.
    virtual void OnLineReceived(std::string_view /*line*/) {}
    virtual void OnLineSent(std::string_view /*sentence*/) {}
    // The attached port has gone for good (CxSerialPort::Gone): once per port, on the thread that
    // saw it (the receive thread after a read, the sending thread after a send or a drain), with
    // receiving already stopped. Releasing the port stays the owner's business, on its own thread.
    virtual void OnPortLost() {}

    // Starts a burst and returns its number: ends a read under way (its bytes belong to before),
    // counts what already waits in the port as before the burst, restarts the idle count, drops
    // any unfinished line and sets m_bListen, waking an idle thread at once.
    uint32_t EnableReceiving();
    // Writes one sentence, its "\n" included, on the calling thread; it ends by `deadline` however
    // the line stalls, or at once after CancelSends. Nothing is retried. kFailed without a port.
    SendOutcome SendSentence(std::string_view sentence, Clock::time_point deadline);
    // Enables receiving first, so that no early reply waits, then sends the eight queries back
    // to back, all by `deadline`; the first that does not go out ends the burst.
    SendOutcome SendQueries(Clock::time_point deadline);
    // The number of the burst the last SendQueries started: a reply whose Receipt() is of another
    // burst answers no query burst (a sentence typed by hand, say).
    uint32_t QueryBurst() const { return m_queryBurst.load(); }
    // Waits until what was sent has left the port, by `deadline` (or until CancelSends).
    SendOutcome DrainSent(Clock::time_point deadline);
    // Ends the send or drain under way at once, and every later one: for a stop that signals
    // raise. Safe from any thread while the host exists.
    void CancelSends();
    // Hands a freshly opened port to the loop (the caller gives up ownership).
    void AttachPort(CxSerialPort* port);
    // Gives the port back: stops receiving, ends the read in progress and closes and deletes the
    // port once the thread no longer uses it. Call on the thread that owns the port.
    void ReleasePort();

    // False when the thread cannot be created: the host then goes on without receiving.
    bool StartReceiveThread();
    // The one way out: ends the thread (also while it waits in a form update) and joins it,
    // then releases the port. Every host's destructor and close path calls it; twice is fine.
    void Shutdown();
    bool IsStopping() const { return m_quit.load(); }
    bool IsReceiveThreadRunning() const { return m_thread.joinable(); }

    // A copy of the record, taken under its lock.
    DeviceConfig DeviceSnapshot();

    // In OnReply, on the receive thread: what the burst of the reply being reported has said so
    // far (its number is what EnableReceiving returned).
    const BurstReceipt& Receipt() const { return m_receipt; }
    // In OnLineReceived and OnReply, on the receive thread: when the first byte of the line being
    // handed on arrived at the port (no later than that, never earlier than the input was last
    // seen empty), not when its read window ended.
    Clock::time_point LineArrival() const { return m_lineArrival; }

    // Whether the thread stops listening after kIdleReadLimit empty reads (the dialog's rule).
    // A host that waits as long as its own time-out for a slow unit turns it off.
    void SetIdleStop(bool stop) { m_idleStop.store(stop); }

    // The attached port has been reported lost (OnPortLost), until another port is attached.
    bool PortLost() const { return m_lossReported.load(); }
    // Then what happened, in the port's words ("the server closed the connection after 1.5 s").
    std::string LossWords();

    // The hand-over's state, to look at (see below for who changes it and when).
    bool IsListening() const { return m_bListen.load() != 0; }
    bool HasPort() const { return m_pSerial.load() != nullptr; }
    bool IsReadBusy() const { return m_bReadBusy.load() != 0; }
    // Reads in a row that returned nothing; enabling receiving sets it back to 0.
    int32_t IdleReads() const { return m_idleReads.load(); }

    // While one lives, receiving stays off unless the host enables it itself: see HoldListening.
    class ListenHold {
    public:
        ListenHold(const ListenHold&) = delete;
        ListenHold& operator=(const ListenHold&) = delete;
        ~ListenHold() { m_host.m_listenHolds.fetch_sub(1); }

    private:
        friend class ReceiveHost;
        explicit ListenHold(ReceiveHost& host) : m_host(host) {}
        ReceiveHost& m_host;
    };
    // Turns receiving off for a step that must hear no reply (a Write's sentences and the unit's
    // settling after them) and keeps KeepListening from turning it back on until the hold ends.
    // EnableReceiving still turns it on: the step's own read-back.
    [[nodiscard]] ListenHold HoldListening();
    // For a host that keeps listening between its own steps (to watch what the unit transmits):
    // enables receiving when a port is attached and the loop is not listening (it stopped after
    // a silence, or no burst was ever enabled), unless a step holds it off. True when it enabled.
    // Call it on the thread that runs the host's steps, so that no hold begins meanwhile.
    bool KeepListening();

    // The hand-over of the port between the owner's thread and the receive thread:
    //   - m_bReadBusy is written by the receive thread alone. It raises it before it looks at
    //     m_bListen and m_pSerial, and lowers it as soon as its read has returned (or it decided
    //     not to read), then wakes the waiters.
    //   - Whoever releases the port first clears m_bListen, then ends the read in progress
    //     (CancelReads), then waits until m_bReadBusy is 0, and only then closes and deletes the
    //     port and clears m_pSerial. The receive thread never waits for anyone while m_bReadBusy
    //     is 1, so that wait lasts no longer than one read, and a cancelled read returns at once.
    //   - A new burst starts the same way: EnableReceiving clears m_bListen, ends the read in
    //     progress (InterruptRead, once) and waits until m_bReadBusy is 0; only then does it count
    //     the bytes waiting in the port, advance the burst number and set m_bListen. So no read
    //     spans the start of a burst, and every byte is either from before it or its own.
    //   - Shutdown first raises m_quit, which releases every wait of the thread (the idle wait,
    //     a form update waiting for the user-interface thread), joins the thread, and then
    //     releases the port as above.
    // All three are sequentially consistent: the hand-over rests on the order of these accesses.
    // A derived host reads m_bListen and m_pSerial, and may clear m_bListen for a step of its own
    // (HoldListening says so to KeepListening as well); only the loop sets them.
protected:
    std::atomic<int32_t> m_bListen{0};
    LoopOwned<CxSerialPort*> m_pSerial{nullptr};

    // Written by the parsers on the receive thread and by a Write on the other; only touched
    // with m_deviceMutex held, and never across a blocking call or a form update.
    DeviceConfig m_device;
    std::mutex m_deviceMutex;

    // Waits until pred() holds, the host is stopping, or `timeout` passes. Wake() re-tests.
    template <class Pred>
    bool WaitFor(Pred pred, std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_wakeMutex);
        return m_wake.wait_for(lock, timeout, [&] { return m_quit.load() || pred(); }) && !m_quit.load();
    }
    // Waits until pred() holds or the host is stopping, with no time bound: for a wait that the
    // other side always ends and Shutdown ends when it will not. `blocking` is no part of the
    // condition: it runs once, under the wake lock, just before the caller first blocks (so what
    // it records is seen only once the caller is blocked). True when pred() held.
    template <class Pred, class Blocking>
    bool WaitUntil(Pred pred, Blocking blocking) {
        std::unique_lock lock(m_wakeMutex);
        const auto over = [&] { return m_quit.load() || pred(); };
        if (!over()) {
            blocking();
            m_wake.wait(lock, over);
        }
        return pred();
    }
    // Runs f with the wake lock held and wakes every waiter (use it to publish a predicate's state).
    template <class F>
    void Wake(F f) {
        { std::lock_guard lock(m_wakeMutex); f(); }
        m_wake.notify_all();
    }

private:
    friend void ReceiveThreadProc(ReceiveHost* host);
    friend void DispatchLine(ReceiveHost& host, std::string_view line);
    // The idle rule, taken under the wake lock so that an enable is never overwritten: counts an
    // empty read and clears m_bListen on the read after kIdleReadLimit.
    void CountEmptyRead();
    // A port seen gone (the `attachment`-th attached): stops receiving from it, and reports it
    // once. Nothing happens when another port has been attached since.
    void PortGone(uint32_t attachment, const std::string& words);
    // A send or a drain's outcome, after reporting the port gone when that is why it failed.
    SendOutcome ReportedSend(CxSerialPort& port, SendOutcome outcome);

    std::atomic<int32_t> m_bReadBusy{0};
    std::atomic<int32_t> m_idleReads{0};
    std::atomic<int32_t> m_listenHolds{0};  // ListenHolds alive
    std::atomic<bool> m_quit{false};
    // Changes whenever an unfinished line can no longer continue: a port attached, receiving
    // enabled for a new burst. With it, how many bytes were already waiting in the port when
    // the burst was enabled: they belong to before it, are not taken as its replies, and no line
    // runs on past them.
    std::atomic<uint32_t> m_lineEpoch{0};
    std::atomic<uint32_t> m_bytesBeforeBurst{0};
    std::atomic<uint32_t> m_queryBurst{0};
    std::atomic<bool> m_idleStop{true};
    std::atomic<uint32_t> m_attachments{0};  // ports attached so far
    std::atomic<bool> m_lossReported{false};  // for the port attached last
    std::string m_lossWords;  // under the wake lock
    BurstReceipt m_receipt;  // the receive thread's alone
    Clock::time_point m_lineArrival{};  // the receive thread's alone
    int m_sendCancel = -1;  // eventfd that CancelSends sets for good; lives as long as the host
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};

// The thread's body: returns only when the host is stopping.
void ReceiveThreadProc(ReceiveHost* host);

// Parses one line (no "\n") into the host's record, notes it in the burst's receipt and tells
// the host which reply it was. Lines of no known kind are only heard (OnLineReceived).
void DispatchLine(ReceiveHost& host, std::string_view line);

// Tests replace how the thread is started, to see a host live without one.
using ThreadStarter = bool (*)(std::thread& thread, ReceiveHost* host);
void SetReceiveThreadStarterForTest(ThreadStarter starter);
