// One Read cycle against the simulated unit at the line's real rate: the query burst goes out,
// the receive loop gathers the replies, and the cycle ends when the VSD reply has been handled.
// Reported as a ratio to the time the exchanged bytes need on a 38400 baud 8N1 line.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>

#include "protocol/sentences.h"
#include "link/receive_loop.h"
#include "sim/sim_unit.h"

namespace {

using namespace std::chrono_literals;

class CountingPort : public CxSerialPort {
public:
    using CxSerialPort::CxSerialPort;
    int32_t Read(uint8_t* buffer, uint32_t size, int32_t timeout) override {
        const int32_t n = CxSerialPort::Read(buffer, size, timeout);
        if (n > 0) m_received.fetch_add(n);
        return n;
    }
    std::atomic<int64_t> m_received{0};
};

class CycleHost : public ReceiveHost {
public:
    ~CycleHost() override { Shutdown(); }
    void OnReply(ReplyKind kind, const DeviceConfig&) override {
        if (kind == ReplyKind::kVsd) Wake([this] { ++m_voyages; });
    }
    bool WaitForVoyage(int count) { return WaitFor([&] { return m_voyages >= count; }, 5s); }
    int m_voyages = 0;
};

void BM_ReadCycle(benchmark::State& state) {
    SimUnit unit(SimOptions{.instant = false, .keepLog = false});
    if (!unit.Start()) {
        state.SkipWithError("the simulated unit did not start");
        return;
    }
    std::FILE* quiet = std::fopen("/dev/null", "w");
    CxSerialPort::SetDiagnosticStream(quiet);
    auto* port = new CountingPort(unit.TerminalPath());
    if (!port->Open()) {
        delete port;
        std::fclose(quiet);
        state.SkipWithError("the port did not open");
        return;
    }
    port->Setup(nullptr);
    CycleHost host;
    host.AttachPort(port);
    host.StartReceiveThread();

    int64_t sent = 0;
    int cycles = 0;
    for (auto _ : state) {
        host.SendQueries(std::chrono::steady_clock::now() + 5s);
        for (std::string_view q : kQueryBurst) sent += static_cast<int64_t>(q.size());
        if (!host.WaitForVoyage(++cycles)) {
            state.SkipWithError("no VSD reply");
            break;
        }
    }
    const double bytes = static_cast<double>(sent + port->m_received.load());
    const double lineSeconds = bytes * 10.0 / 38400.0;  // start, 8 data and stop bit per byte
    state.counters["bytes_per_cycle"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
    state.counters["line_ms_per_cycle"] =
        benchmark::Counter(lineSeconds * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["cycles"] = cycles;
    host.Shutdown();
    CxSerialPort::SetDiagnosticStream(stdout);
    std::fclose(quiet);
}

BENCHMARK(BM_ReadCycle)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace
