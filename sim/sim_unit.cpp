#include "sim/sim_unit.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <system_error>
#include <utility>

#include "protocol/framing.h"
#include "protocol/record_text.h"
#include "link/line_mode.h"
#include "sim/unit_sentences.h"

namespace {

using namespace std::chrono_literals;

// One start bit, eight data bits, one stop bit at 38400 baud.
constexpr std::chrono::nanoseconds kByteTime{1'000'000'000LL * 10 / 38400};
constexpr size_t kPaceChunk = 8;
// A wake-up this late still counts as on time; later than that, the wire has been idle.
constexpr auto kPaceSlack = 2ms;
// Received lines longer than this are not acted on (nothing the tool sends comes near it).
constexpr size_t kMaxLine = 4096;
// How often the unit looks whether its traffic has been switched on.
constexpr auto kIdleWake = 200ms;
// At most this many traffic lines in a row before the unit looks at what came in again.
constexpr int kTrafficBurst = 4;
// A Write's seven sentences come within this of each other; the own static report follows.
constexpr auto kStaticAfterWrite = 500ms;

// Noise as a real line picks it up: NULs, XON/XOFF, a stray carriage return, bytes above 0x7F.
constexpr std::string_view kNoise{"\0\0~\xff\xfe\x7f\x13\x11 \r\x1b[0m\0\xb0\xa1\r\n", 19};

std::string LongLine() {
    std::string line = "$AITXT,01,01,00,";
    line.append(300, 'X');
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "*%02X\r\n", NmeaChecksum(line));
    return line + suffix;
}

AirTrafficOptions TrafficOptions(const SimOptions& o) {
    AirTrafficOptions t;
    t.linesPerSecond = o.trafficRate;
    t.seed = o.trafficSeed;
    t.noGps = o.noGps;
    t.farStations = o.farStations || o.sartActive;
    t.sartActive = o.sartActive;
    t.ownReportPeriod = o.ownReportPeriod;
    t.ownStaticPeriod = o.ownStaticPeriod;
    t.alarmPeriod = o.alarmPeriod;
    t.freshMmsiEvery = o.freshMmsiEvery;
    t.ships = o.trafficShips;
    return t;
}

// The time of day, UTC, for the traffic's time fields.
double UtcSeconds() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::fmod(std::chrono::duration<double>(since).count(), 86400.0);
}

std::string Reason(const char* what) {
    return std::string(what) + ": " + std::error_code(errno, std::system_category()).message();
}

}  // namespace

DeviceConfig DefaultSimConfig() {
    DeviceConfig c;
    c.mmsi = 412345678;
    c.imo = 9123456;
    StoreRecordText(c.callSign, "BX123");
    StoreRecordText(c.name, "SEA STAR");
    c.dimA = 10;
    c.dimB = 20;
    c.dimC = 3;
    c.dimD = 4;
    c.shipType = 30;
    StoreRecordText(c.draught, "5.2");
    c.persons = 12;
    StoreRecordText(c.destination, "SHANGHAI");
    StoreRecordText(c.etaTime, "123000");
    c.etaDay = 24;
    c.etaMonth = 12;
    c.navStatus = 0;
    c.txSwitch = 0;
    c.tdmaMode = 0;
    c.groupId = 123;
    StoreRecordText(c.version, "0140");
    c.sartNumber = 970012345;
    return c;
}

SimUnit::SimUnit(SimOptions options)
    : m_options(std::move(options)), m_config(DefaultSimConfig()), m_traffic(TrafficOptions(m_options)) {}

SimUnit::~SimUnit() { Stop(); }

bool SimUnit::Start() {
    if (m_thread.joinable() || m_wake >= 0) {
        m_error = "already started";
        return false;
    }
    m_stop.store(false);
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0) {
        m_error = Reason("eventfd");
        return false;
    }
    if (m_options.devicePath.empty()) {
        if (!m_pty.Open()) {
            m_error = Reason("cannot create a pseudo-terminal");
            Stop();
            return false;
        }
        m_line = m_pty.Controller();
        m_path = m_pty.TerminalPath();
    } else {
        m_path = m_options.devicePath;
        m_device = ::open(m_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        termios tio{};
        if (m_device < 0 || ::tcgetattr(m_device, &tio) != 0 || !ApplyLineMode(LineMode{}, tio) ||
            ::tcsetattr(m_device, TCSANOW, &tio) != 0) {
            m_error = Reason(("cannot use " + m_path).c_str());
            Stop();
            return false;
        }
        m_line = m_device;
    }
    if (!m_options.linkPath.empty()) {
        struct stat st{};
        if (::lstat(m_options.linkPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ::unlink(m_options.linkPath.c_str());
        if (::symlink(m_path.c_str(), m_options.linkPath.c_str()) != 0) {
            m_error = Reason(("cannot make the link " + m_options.linkPath).c_str());
            Stop();
            return false;
        }
        m_linked = true;
    }
    m_trafficStart = Clock::now();
    m_thread = std::thread(&SimUnit::Run, this);
    return true;
}

void SimUnit::Stop() {
    m_stop.store(true);
    if (m_wake >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    }
    if (m_thread.joinable()) m_thread.join();
    CloseLine();
    if (m_wake >= 0) ::close(std::exchange(m_wake, -1));
    if (m_linked) {
        // Only our own link goes: someone may have put something else there meanwhile.
        char target[4096];
        const ssize_t n = ::readlink(m_options.linkPath.c_str(), target, sizeof target);
        if (n >= 0 && std::string_view(target, static_cast<size_t>(n)) == m_path) {
            ::unlink(m_options.linkPath.c_str());
        }
        m_linked = false;
    }
}

void SimUnit::SetFault(SimFault fault, bool on) {
    if (on) {
        m_faults.fetch_or(static_cast<uint32_t>(fault));
    } else {
        m_faults.fetch_and(~static_cast<uint32_t>(fault));
    }
}

bool SimUnit::HasFault(SimFault fault) const { return (m_faults.load() & static_cast<uint32_t>(fault)) != 0; }

DeviceConfig SimUnit::Config() const {
    std::lock_guard lock(m_configMutex);
    return m_config;
}

void SimUnit::SetConfig(const DeviceConfig& config) {
    std::lock_guard lock(m_configMutex);
    m_config = config;
}

std::string SimUnit::ReceivedBytes() const {
    std::lock_guard lock(m_logMutex);
    return m_received;
}

std::vector<std::string> SimUnit::ReceivedLines() const {
    std::lock_guard lock(m_logMutex);
    return m_lines;
}

std::vector<std::chrono::steady_clock::time_point> SimUnit::ReceivedLineTimes() const {
    std::lock_guard lock(m_logMutex);
    return m_lineTimes;
}

bool SimUnit::WaitForLines(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_logMutex);
    return m_logChanged.wait_for(lock, timeout, [&] { return m_lines.size() >= count; });
}

void SimUnit::Run() {
    char buf[512];
    while (!m_stop.load() && m_line >= 0) {
        EmitDueTraffic();
        if (m_line < 0) break;
        // Wake for the next traffic line, or now and then to see whether traffic was switched on.
        auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(
            HasFault(SimFault::kBusy) ? m_traffic.NextDue() - TrafficTime() : kIdleWake);
        wait = std::clamp<std::chrono::nanoseconds>(wait, 0ns, kIdleWake);
        const timespec ts{static_cast<time_t>(wait.count() / 1'000'000'000), static_cast<long>(wait.count() % 1'000'000'000)};
        pollfd fds[2] = {{m_line, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (::ppoll(fds, 2, &ts, nullptr) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents != 0) break;
        if (fds[0].revents == 0) continue;
        const ssize_t n = ::read(m_line, buf, sizeof buf);
        if (n > 0) {
            TakeBytes(buf, static_cast<size_t>(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            Vanish();  // the device went away under us
        }
    }
}

void SimUnit::TakeBytes(const char* data, size_t n) {
    const Clock::time_point arrived = Clock::now();
    std::vector<std::string> complete;
    {
        std::lock_guard lock(m_logMutex);
        if (m_options.keepLog) m_received.append(data, n);
        for (size_t i = 0; i < n; ++i) {
            if (data[i] == '\n') {
                if (!m_partialOverflow) complete.push_back(m_partial);
                m_partial.clear();
                m_partialOverflow = false;
            } else if (m_partial.size() < kMaxLine) {
                m_partial.push_back(data[i]);
            } else {
                m_partialOverflow = true;
            }
        }
    }
    m_logChanged.notify_all();
    // A line is logged once the unit has acted on it, so a test that waits for a line sees its
    // effect (a stored value, a reply sent).
    for (std::string& line : complete) {
        HandleLine(line);
        EmitDueTraffic();
        {
            std::lock_guard lock(m_logMutex);
            if (m_options.keepLog) {
                m_lines.push_back(std::move(line));
                m_lineTimes.push_back(arrived);
            }
        }
        m_logChanged.notify_all();
    }
}

void SimUnit::HandleLine(std::string_view line) {
    switch (ClassifyLine(line)) {
        case UnitSentence::kConfig: {
            m_configured.store(true);
            if (HasFault(SimFault::kIgnoreConfig)) return;
            // A Write: the own static report goes out once its sentences have all come, with the
            // old name under kStaleName.
            m_staticAfterWrite = Clock::now() + kStaticAfterWrite;
            std::lock_guard lock(m_configMutex);
            if (Clock::now() >= m_staleUntil) m_staleName = RecordText(m_config.name);
            m_staleUntil = Clock::now() + m_options.staleNameFor;
            DeviceConfig next = m_config;
            if (!ApplyConfigSentence(line, next)) return;
            if (HasFault(SimFault::kCorruptWrite) && line.starts_with("$PAMC,C,MID,")) {
                next.mmsi = next.mmsi >= UnitMax("mmsi") ? 0 : next.mmsi + 1;
            }
            if (HasFault(SimFault::kRefuseTx)) next.txSwitch = m_config.txSwitch;
            m_config = next;
            return;
        }
        case UnitSentence::kQuery: {
            if (HasFault(SimFault::kSilent)) return;
            std::string reply = BuildReply(line, Config());
            const bool vsd = reply.starts_with("$AIVSD,");
            if (reply.empty() || (HasFault(SimFault::kNoVsd) && vsd)) return;
            if (HasFault(SimFault::kMuteAfterConfig) && m_configured.load() && !vsd) return;
            if (HasFault(SimFault::kStrayByte) && reply.starts_with("$PAMC,R,MID,")) reply.insert(0, 1, '\x7f');
            if (HasFault(SimFault::kBadChecksum) && reply.starts_with("$AISSD,")) {
                const size_t star = reply.rfind('*');
                if (star != std::string::npos && star + 1 < reply.size()) reply[star + 1] = reply[star + 1] == '0' ? '1' : '0';
            }
            // In the same write as the reply, so that the tool reads both in one window: a report
            // from before a configuration that must not pass for one after it.
            if (vsd && HasFault(SimFault::kEarlyReport) && !m_earlyReported) {
                m_earlyReported = true;
                reply += m_traffic.OwnPositionLine(TrafficTime(), Config(), UtcSeconds());
            }
            Answer(reply);
            if (HasFault(SimFault::kCut) && reply.starts_with("$AIVSD,")) EmitCutLine();
            return;
        }
        case UnitSentence::kMalformed:
        case UnitSentence::kOther:
            return;
    }
}

void SimUnit::Answer(const std::string& reply) {
    if (HasFault(SimFault::kSlow) && !IdleUntil(Clock::now() + m_options.slowDelay)) return;
    EmitDueTraffic();
    if (HasFault(SimFault::kNoise) && !Emit(kNoise)) return;
    if (HasFault(SimFault::kLongLine) && !Emit(LongLine())) return;
    const std::string_view bytes = reply;
    const size_t half = bytes.size() / 2;
    if (HasFault(SimFault::kVanish)) {
        // Half a reply, long enough for it to be read, then the line is gone.
        if (Emit(bytes.substr(0, half)) && WaitUntil(Clock::now() + m_options.splitPause)) Vanish();
        return;
    }
    if (HasFault(SimFault::kSplitReply)) {
        if (Emit(bytes.substr(0, half)) && WaitUntil(Clock::now() + m_options.splitPause)) Emit(bytes.substr(half));
        return;
    }
    Emit(bytes);
}

DeviceConfig SimUnit::OnAirConfig() const {
    DeviceConfig config = Config();
    if (HasFault(SimFault::kStaleName) && Clock::now() < m_staleUntil) StoreRecordText(config.name, m_staleName);
    return config;
}

void SimUnit::EmitDueTraffic() {
    if (!HasFault(SimFault::kBusy)) {
        // Keep the timetable at the present, so switching traffic on starts no rush of lines.
        m_traffic.CatchUp(TrafficTime(), AirTraffic::Duration::zero());
        return;
    }
    m_traffic.CatchUp(TrafficTime());
    if (m_staticAfterWrite != Clock::time_point{} && Clock::now() >= m_staticAfterWrite) {
        m_staticAfterWrite = {};
        m_traffic.SendStaticNow(TrafficTime());
    }
    m_traffic.SetOwnFaults({.noUtc = HasFault(SimFault::kNoUtc),
                            .lowAccuracy = HasFault(SimFault::kLowAccuracy),
                            .noHeading = HasFault(SimFault::kNoHeading)});
    for (int i = 0; i < kTrafficBurst && m_line >= 0 && m_traffic.NextDue() <= TrafficTime(); ++i) {
        const std::string line = m_traffic.Take(TrafficTime(), OnAirConfig(), UtcSeconds());
        if (!line.empty() && !EmitTrafficLine(line)) return;
    }
}

bool SimUnit::EmitTrafficLine(std::string_view line) {
    // What nobody reads is lost, as on a real wire: a line that finds the line's buffer full is
    // dropped whole. One that has begun is finished, so no line is ever cut short.
    pollfd out{m_line, POLLOUT, 0};
    if (::poll(&out, 1, 0) == 0) {
        m_trafficDropped.fetch_add(1);
        return true;
    }
    if (!Emit(line)) return false;
    m_trafficSent.fetch_add(1);
    return true;
}

void SimUnit::EmitCutLine() {
    const std::string line = m_traffic.OwnPositionLine(TrafficTime(), Config(), UtcSeconds());
    Emit(std::string_view(line).substr(0, line.size() / 2));
}

bool SimUnit::IdleUntil(Clock::time_point until) {
    while (HasFault(SimFault::kBusy) && m_line >= 0) {
        const Clock::time_point due = m_trafficStart + m_traffic.NextDue();
        if (due >= until) break;
        if (!WaitUntil(due)) return false;
        EmitDueTraffic();
    }
    return WaitUntil(until);
}

bool SimUnit::Emit(std::string_view bytes) {
    if (m_options.instant) return WriteAll(bytes);
    for (size_t at = 0; at < bytes.size(); at += kPaceChunk) {
        const std::string_view chunk = bytes.substr(at, kPaceChunk);
        const Clock::time_point now = Clock::now();
        if (now - m_lineFree > kPaceSlack) m_lineFree = now;
        if (!WriteAll(chunk)) return false;
        m_lineFree += kByteTime * chunk.size();
        if (!WaitUntil(m_lineFree)) return false;
    }
    return true;
}

bool SimUnit::WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
        if (m_line < 0 || m_stop.load()) return false;
        const ssize_t n = ::write(m_line, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            Vanish();
            return false;
        }
        // The tool is not reading and the line's buffer is full: wait for room, or for Stop.
        pollfd fds[2] = {{m_line, POLLOUT, 0}, {m_wake, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return false;
        if (fds[1].revents != 0) return false;
    }
    return true;
}

bool SimUnit::WaitUntil(Clock::time_point until) {
    for (;;) {
        if (m_stop.load()) return false;
        const auto left = until - Clock::now();
        if (left <= Clock::duration::zero()) return true;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec ts{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
        pollfd wake{m_wake, POLLIN, 0};
        if (::ppoll(&wake, 1, &ts, nullptr) > 0) return false;
    }
}

void SimUnit::Vanish() {
    CloseLine();
    m_vanished.store(true);
}

void SimUnit::CloseLine() {
    m_line = -1;
    m_pty.Close();
    if (m_device >= 0) ::close(std::exchange(m_device, -1));
}
