#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "link/port_address.h"
#include "link/port_map.h"
#include "support/scratch_dir.h"

namespace {

// The folder the relative cases are parsed in, restored afterwards.
class InFolder {
public:
    explicit InFolder(const std::filesystem::path& folder) : m_before(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(m_before); }

private:
    std::filesystem::path m_before;
};

// Every form a port is typed in, and each refusal with the words that say why.
TEST(PortAddress, OneRuleTellsWhatTextNamesAPort) {
    ScratchDir dir("velmor-port-address");
    ASSERT_FALSE(dir.Path().empty());
    const std::string here = dir.Path().string();
    const InFolder in(dir.Path());
    const std::string forms =
        "is neither COM1..COM20, a device path beginning with /, ./ or ../ (such as /dev/ttyUSB0), nor "
        "socket://HOST:PORT or rfc2217://HOST:PORT";
    const struct {
        const char* label;
        std::string text;
        std::optional<PortKind> kind;  // nullopt: refused
        int com = 0;
        std::string where = {};  // what it opens (for a COM number: its map entry now)
        std::string refusal = {};  // a part of the words of a refusal
    } cases[] = {
        {"the first COM number", "COM1", PortKind::kComNumber, 1, "/dev/ttyUSB0"},
        {"any case, the last", "com20", PortKind::kComNumber, 20, "/dev/ttyS7"},
        {"COM0 is no entry", "COM0", std::nullopt, 0, {}, "'COM0' " + forms},
        {"nor is COM21", "COM21", std::nullopt, 0, {}, "'COM21' " + forms},
        {"raw TCP", "socket://h:1", PortKind::kNetwork, 0, "socket://h:1"},
        {"Telnet, scheme in any case", "RFC2217://h:1", PortKind::kNetwork, 0, "RFC2217://h:1"},
        {"one of ours, ill formed", "socket://h", std::nullopt, 0, {}, "'socket://h' is not a port URL: no :PORT after the host"},
        {"another scheme is named", "ftp://x", std::nullopt, 0, {},
         "'ftp://x': ftp:// is no port scheme (a network port is socket://HOST:PORT or rfc2217://HOST:PORT)"},
        {"an absolute path as it is", "/dev/ttyUSB0", PortKind::kDevice, 0, "/dev/ttyUSB0"},
        {"./ made absolute", "./unit", PortKind::kDevice, 0, here + "/unit"},
        {"../ made absolute", "../x", PortKind::kDevice, 0, here + "/../x"},
        {"a bare name", "unit", std::nullopt, 0, {}, "'unit' " + forms},
        {"a path without its ./", "dev/ttyUSB0", std::nullopt, 0, {}, "'dev/ttyUSB0' " + forms},
        {"nothing", "", std::nullopt, 0, {}, "'' " + forms},
        {"a NUL byte", std::string("/dev/tty\0S0", 11), std::nullopt, 0, {}, "holds a NUL byte"},
        {"a control character is shown escaped", "\x1B[2J", std::nullopt, 0, {}, "'\\x1B[2J' "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const PortAddressParse parsed = ParsePortAddress(c.text);
        ASSERT_EQ(parsed.address.has_value(), c.kind.has_value()) << parsed.problem;
        if (!c.kind) {
            EXPECT_NE(parsed.problem.find(c.refusal), std::string::npos) << parsed.problem;
            continue;
        }
        EXPECT_EQ(parsed.address->Kind(), *c.kind);
        EXPECT_EQ(parsed.address->Com(), c.com);
        EXPECT_EQ(parsed.address->Where(), c.where);
        // Shown as typed; a COM number in the one spelling the diagnostic lines use.
        EXPECT_EQ(parsed.address->Shown(), c.com != 0 ? "COM" + std::to_string(c.com) : c.text);
    }
}

// A relative path keeps naming the device it named where it was typed, wherever the program is
// when it opens; a COM number is looked up again each time, so its override may change.
TEST(PortAddress, ARelativePathHoldsItsIdentityAndAComNumberFollowsTheMap) {
    ScratchDir dir("velmor-port-address");
    ASSERT_FALSE(dir.Path().empty());
    std::optional<PortAddress> relative;
    {
        const InFolder in(dir.Path());
        relative = ParsePortAddress("./unit").address;
    }
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->Resolved().Path(), (dir.Path() / "unit").string());

    const std::optional<PortAddress> com = ParsePortAddress("com4").address;
    ASSERT_TRUE(com);
    setenv("VELMOR_COM4", "rfc2217://bench1:2001", 1);
    EXPECT_EQ(com->Resolved().Kind(), PortKind::kNetwork);
    EXPECT_EQ(com->Resolved().Url().port, 2001);
    setenv("VELMOR_COM4", "/dev/pts/7", 1);
    EXPECT_EQ(com->Resolved().Path(), "/dev/pts/7");
    unsetenv("VELMOR_COM4");
    EXPECT_EQ(com->Where(), "/dev/ttyUSB3");
}

// VELMOR_COM<n> outlives the folder it was set in: only an absolute path or a URL is an entry.
TEST(PortAddress, AMapEntryIsAnAbsolutePathOrAUrl) {
    const struct {
        const char* text;
        bool taken;
        const char* refusal;
    } cases[] = {
        {"/dev/pts/4", true, ""},
        {"socket://bench1:3001", true, ""},
        {"./unit", false, "'./unit' is a relative path, which names another device in each folder: give it from /"},
        {"../unit", false, "is a relative path"},
        {"COM3", false, "'COM3' is neither an absolute device path (such as /dev/ttyUSB0) nor socket://HOST:PORT"},
        {"unit", false, "is neither an absolute device path"},
        {"telnet://bench1:23", false, "telnet:// is no port scheme"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const PortAddressParse parsed = ParseMapEntry(c.text);
        EXPECT_EQ(parsed.address.has_value(), c.taken) << parsed.problem;
        EXPECT_NE(parsed.problem.find(c.refusal), std::string::npos) << parsed.problem;
    }
}

}  // namespace
