// The simulated AIS unit: it listens on a pseudo-terminal (or a real device), answers the query
// burst from its own configuration, takes configuration sentences, and can misbehave on demand.
// Tests start it in-process; the velmor-sim program wraps it for the demo.
//
//   SimUnit unit({.instant = true});
//   unit.Start();                          // unit.TerminalPath() is the port to open
//   unit.SetFault(SimFault::kNoVsd);
//   ... drive the tool ...
//   unit.WaitForLines(8, 5s); unit.ReceivedLines(); unit.Config();
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "protocol/device_config.h"
#include "sim/air_traffic.h"
#include "sim/pty_pair.h"
#include "sim/sim_fault.h"

struct SimOptions {
    bool instant = false;        // false: pace output at 38400 baud, 8N1 (about 260 us a byte)
    std::string devicePath{};    // a real device to serve instead of a new pseudo-terminal
    std::string linkPath{};      // where to put a symbolic link to the terminal end, if anywhere
    std::chrono::milliseconds slowDelay{400};   // the pause before each reply under kSlow
    std::chrono::milliseconds splitPause{150};  // the pause inside each reply under kSplitReply
    bool keepLog = true;         // keep every received byte and line (a long-running program won't)
    // The unit's own traffic under SimFault::kBusy.
    int trafficRate = 20;        // lines a second, all kinds together (at most kMaxTrafficRate)
    uint32_t freshMmsiEvery = 0; // every so many ships' messages, a ship never heard before
    size_t trafficShips = 0;     // ships in the harbour (AirTrafficOptions::ships)
    uint32_t trafficSeed = 1;    // the same seed gives the same sequence of lines
    bool noGps = false;          // own position, speed and course "not available", and an alarm
    bool farStations = false;    // stations spread farther round, at fixed places (AirTrafficOptions)
    bool sartActive = false;     // with farStations: the SART says "SART ACTIVE"
    std::chrono::milliseconds ownReportPeriod{3000};   // own position report (type 18)
    std::chrono::milliseconds ownStaticPeriod{30000};  // own static report (type 24, parts A and B)
    std::chrono::milliseconds alarmPeriod{30000};      // an alarm's status is repeated this often
    std::chrono::milliseconds staleNameFor{60000};     // how long kStaleName keeps the old name
};

// What the unit holds when it starts: plausible values for every field the tool reads.
DeviceConfig DefaultSimConfig();

class SimUnit {
public:
    explicit SimUnit(SimOptions options = {});
    SimUnit(const SimUnit&) = delete;
    SimUnit& operator=(const SimUnit&) = delete;
    ~SimUnit();

    // Opens the line and starts answering. False, with LastError() saying why, when the line or
    // the link cannot be made.
    bool Start();
    // Stops answering, closes the line and removes the link. Safe to call twice.
    void Stop();

    // The port to open: the pseudo-terminal's /dev/pts path, or the device given.
    const std::string& TerminalPath() const { return m_path; }
    const std::string& LastError() const { return m_error; }

    void SetFault(SimFault fault, bool on = true);
    bool HasFault(SimFault fault) const;

    DeviceConfig Config() const;
    void SetConfig(const DeviceConfig& config);

    // Everything received, in order: the bytes as they came, and the complete lines without
    // their "\n".
    std::string ReceivedBytes() const;
    std::vector<std::string> ReceivedLines() const;
    // When the last byte of each of those lines arrived, on the unit's clock (steady_clock).
    std::vector<std::chrono::steady_clock::time_point> ReceivedLineTimes() const;
    // True once at least `count` lines have come in; false if `timeout` passes first.
    bool WaitForLines(size_t count, std::chrono::milliseconds timeout) const;

    // The line has been closed by the kVanish fault or hung up by the device.
    bool Vanished() const { return m_vanished.load(); }
    // The traffic's lines written to the line whole, and those dropped because nobody read.
    uint64_t TrafficLinesSent() const { return m_trafficSent.load(); }
    uint64_t TrafficLinesDropped() const { return m_trafficDropped.load(); }

private:
    using Clock = std::chrono::steady_clock;

    void Run();
    void TakeBytes(const char* data, size_t n);
    void HandleLine(std::string_view line);
    void Answer(const std::string& reply);
    // Sends the traffic lines whose time has come, each whole, between whole replies.
    void EmitDueTraffic();
    bool EmitTrafficLine(std::string_view line);
    // Half of an own report and no line feed, as a unit leaves it when reset mid-sentence.
    void EmitCutLine();
    // As WaitUntil, but the traffic goes on meanwhile (no reply is under way).
    bool IdleUntil(Clock::time_point until);
    AirTraffic::Duration TrafficTime() const { return Clock::now() - m_trafficStart; }
    // Sends bytes at the line's rate; false when stopping or when the line failed.
    bool Emit(std::string_view bytes);
    bool WriteAll(std::string_view bytes);
    // Waits until `until` unless asked to stop; false when stopping.
    bool WaitUntil(Clock::time_point until);
    void Vanish();
    void CloseLine();

    SimOptions m_options;
    PtyPair m_pty;
    int m_device = -1;      // the real device, in device mode
    int m_line = -1;        // what the unit reads and writes: the controller end or the device
    int m_wake = -1;        // eventfd that Stop() signals
    std::string m_path;
    std::string m_error;
    bool m_linked = false;

    std::atomic<uint32_t> m_faults{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_vanished{false};
    std::atomic<uint64_t> m_trafficSent{0};
    std::atomic<uint64_t> m_trafficDropped{0};
    std::atomic<bool> m_configured{false};  // a configuration sentence has arrived
    bool m_earlyReported = false;  // the unit's thread's: kEarlyReport has sent its one report
    // The unit's thread's: the name its own static report keeps under kStaleName, until when.
    std::string m_staleName;
    Clock::time_point m_staleUntil{};
    Clock::time_point m_staticAfterWrite{};  // when the own static report is due after a Write
    // The configuration as the own reports carry it: Config(), or with the stale name.
    DeviceConfig OnAirConfig() const;
    std::thread m_thread;

    mutable std::mutex m_configMutex;
    DeviceConfig m_config;

    mutable std::mutex m_logMutex;
    mutable std::condition_variable m_logChanged;
    std::string m_received;
    std::vector<std::string> m_lines;
    std::vector<Clock::time_point> m_lineTimes;  // one for each of m_lines
    std::string m_partial;       // the line being received (bounded)
    bool m_partialOverflow = false;

    Clock::time_point m_lineFree{};  // when the bytes already sent have left the simulated wire

    AirTraffic m_traffic;           // used by the unit's thread only
    Clock::time_point m_trafficStart{};
};
