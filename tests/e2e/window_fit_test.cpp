// The window on a real desktop: a virtual screen (Xvfb) with a window manager (openbox), the
// dialog where the manager puts it and again moved against the screen's right edge, connected,
// read and every panel open. The frame is measured with the X server's own tools (the window's
// place and size, and the decoration the manager says it adds), not taken from Qt.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/cli_process.h"
#include "support/scratch_dir.h"

namespace {

using namespace std::chrono_literals;

struct Rect {
    long x = 0, y = 0, width = 0, height = 0;
    long Right() const { return x + width; }
    long Bottom() const { return y + height; }
};

std::string Text(const Rect& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + " at " + std::to_string(r.x) + "," +
           std::to_string(r.y);
}

// The numbers after `key` in `text`, separated by commas or spaces.
std::vector<long> NumbersAfter(const std::string& text, const std::string& key) {
    std::vector<long> numbers;
    size_t at = text.find(key);
    if (at == std::string::npos) return numbers;
    at += key.size();
    while (at < text.size() && text[at] != '\n') {
        if (std::isdigit(static_cast<unsigned char>(text[at])) != 0 || text[at] == '-') {
            size_t used = 0;
            numbers.push_back(std::stol(text.substr(at), &used));
            at += used;
        } else {
            ++at;
        }
    }
    return numbers;
}

std::optional<long> NumberAfter(const std::string& text, const std::string& key) {
    const std::vector<long> n = NumbersAfter(text, key);
    if (n.empty()) return std::nullopt;
    return n.front();
}

// Polls `ready` until it holds or `limit` passes; each poll runs X tools, so a short pause between.
template <typename F>
bool Eventually(F ready, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

ChildStdio XStdio(int out) {
    ChildStdio stdio;
    stdio.outFd = out;
    return stdio;
}

struct DesktopCase {
    const char* name;
    int width;
    int height;
    const char* scale;  // QT_SCALE_FACTOR, or empty
};

void PrintTo(const DesktopCase& desktop, std::ostream* out) { *out << desktop.name; }

class WindowFitTest : public testing::TestWithParam<DesktopCase> {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.Path().empty());
        for (const char* sub : {"x", "wm", "probe", "probe-right"}) std::filesystem::create_directory(m_dir.Path() / sub);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const DesktopCase& desktop = GetParam();
        const std::string screen = std::to_string(desktop.width) + "x" + std::to_string(desktop.height) + "x24";
        m_x = std::make_unique<BackgroundProgram>(
            std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", screen},
            (m_dir.Path() / "x").string(), XStdio(fds[1]));
        close(fds[1]);
        ASSERT_TRUE(m_x->Started());
        // Xvfb writes the display's number once it takes clients.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (number.find('\n') == std::string::npos && poll(&p, 1, 20'000) == 1) {
            char c[16];
            const ssize_t n = read(fds[0], c, sizeof c);
            if (n <= 0) break;
            number.append(c, static_cast<size_t>(n));
        }
        close(fds[0]);
        ASSERT_NE(number.find('\n'), std::string::npos) << "Xvfb gave no display: " << m_x->Err();
        m_display = "DISPLAY=:" + number.substr(0, number.find('\n'));
        m_wm = std::make_unique<BackgroundProgram>(std::vector<std::string>{"/usr/bin/openbox"},
                                                   (m_dir.Path() / "wm").string(), ChildStdio{}, std::vector{m_display});
        ASSERT_TRUE(m_wm->Started());
        ASSERT_TRUE(Eventually([&] { return WorkArea().has_value(); }, 20s)) << "openbox never took the screen";
    }

    std::string X(const std::vector<std::string>& argv) { return RunProgram(argv, {m_display}, 20s).out; }

    // The area a window may take, as the window manager publishes it.
    std::optional<Rect> WorkArea() {
        const std::string root = X({"/usr/bin/xprop", "-root", "_NET_SUPPORTING_WM_CHECK", "_NET_WORKAREA"});
        const std::vector<long> n = NumbersAfter(root, "_NET_WORKAREA(CARDINAL) =");
        if (root.find("window id") == std::string::npos || n.size() < 4) return std::nullopt;
        return Rect{n[0], n[1], n[2], n[3]};
    }

    // The window's inside as the X server has it, and with the decoration the manager adds.
    std::optional<Rect> Client(const std::string& window) {
        const std::string info = X({"/usr/bin/xwininfo", "-id", window});
        const auto x = NumberAfter(info, "Absolute upper-left X:"), y = NumberAfter(info, "Absolute upper-left Y:");
        const auto w = NumberAfter(info, "Width:"), h = NumberAfter(info, "Height:");
        if (!x || !y || !w || !h) return std::nullopt;
        return Rect{*x, *y, *w, *h};
    }
    std::optional<Rect> Frame(const Rect& client, const std::string& window) {
        const std::vector<long> e = NumbersAfter(X({"/usr/bin/xprop", "-id", window, "_NET_FRAME_EXTENTS"}), "=");
        if (e.size() != 4) return std::nullopt;  // left, right, top, bottom
        return Rect{client.x - e[0], client.y - e[2], client.width + e[0] + e[1], client.height + e[2] + e[3]};
    }

    // Runs the dialog (moved to the right edge first, or not), and measures its frame once the
    // window has grown.
    Rect GrownFrame(bool right) {
        std::vector<std::string> env{m_display, "QT_QPA_PLATFORM=xcb"};
        if (*GetParam().scale != '\0') env.push_back(std::string("QT_SCALE_FACTOR=") + GetParam().scale);
        std::vector<std::string> argv{VELMOR_WINDOW_FIT_PROBE};
        if (right) argv.emplace_back("--right");
        BackgroundProgram probe(argv, (m_dir.Path() / (right ? "probe-right" : "probe")).string(), ChildStdio{}, env);
        EXPECT_TRUE(probe.WaitForErr("ready", 60s)) << probe.Err();
        const std::string said = probe.Err();
        const auto window = NumberAfter(said, "ready window=");
        const auto width = NumberAfter(said, " width="), height = NumberAfter(said, " height=");
        if (!window || !width || !height) {
            ADD_FAILURE() << said;
            return {};
        }
        const std::string id = std::to_string(*window);
        // The grown size reaches the server after the move that comes with it.
        std::optional<Rect> client;
        EXPECT_TRUE(Eventually(
            [&] {
                client = Client(id);
                return client && std::abs(client->width - *width) <= 1 && std::abs(client->height - *height) <= 1;
            },
            20s))
            << "the window never took its grown size " << *width << "x" << *height << "; the dialog said: " << probe.Err();
        const std::optional<Rect> frame = client ? Frame(*client, id) : std::nullopt;
        if (!frame) {
            ADD_FAILURE() << "no frame for window " << id << "; the dialog said: " << probe.Err();
            return {};
        }
        return *frame;
    }

    ScratchDir m_dir{"velmor-window-fit"};
    std::unique_ptr<BackgroundProgram> m_x;
    std::unique_ptr<BackgroundProgram> m_wm;
    std::string m_display;
};

TEST_P(WindowFitTest, WithEveryPanelOpenTheWholeFrameStaysOnTheScreen) {
    const std::optional<Rect> area = WorkArea();
    ASSERT_TRUE(area);
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "moved to the right edge first" : "where the window manager put it");
        const Rect frame = GrownFrame(right);
        const std::string measured = "frame " + Text(frame) + " on " + Text(*area);
        std::printf("%s: %s\n", right ? "right edge" : "placed", measured.c_str());
        SCOPED_TRACE(measured);
        EXPECT_GT(frame.width, 0);
        EXPECT_GE(frame.x, area->x);
        EXPECT_GE(frame.y, area->y);
        EXPECT_LE(frame.Right(), area->Right());
        EXPECT_LE(frame.Bottom(), area->Bottom());
        // Too narrow for the column's natural width: the frame goes to the left edge.
        if (GetParam().width <= 1024) {
            EXPECT_EQ(frame.x, area->x);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, WindowFitTest,
                         testing::Values(DesktopCase{"Laptop1366x768", 1366, 768, ""},
                                         DesktopCase{"FullHdScaled1_5", 1920, 1080, "1.5"},
                                         DesktopCase{"Small1024x768", 1024, 768, ""}),
                         [](const testing::TestParamInfo<DesktopCase>& info) { return std::string(info.param.name); });

}  // namespace
