// The one identity of a device path: what every part that asks "is this the same device?" uses
// (the probe, the port's holders and lock, presence, Find's candidates, provisioning's ports, the
// CLI's output files).
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "link/device_identity.h"
#include "link/open_failure.h"
#include "sim/pty_pair.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(DeviceIdentity, EveryNameOfOnePlaceIsOneIdentity) {
    ScratchDir dir("velmor-identity");
    ASSERT_FALSE(dir.Path().empty());
    PtyPair pty;
    ASSERT_TRUE(pty.Open());
    const std::string terminal = pty.TerminalPath();
    const fs::path link = dir.Path() / "by-id-name";
    const fs::path chain = dir.Path() / "link-to-link";
    const fs::path dangling = dir.Path() / "gone";
    fs::create_symlink(terminal, link);
    fs::create_symlink(link, chain);
    fs::create_symlink(dir.Path() / "nothing", dangling);
    const std::string base = fs::canonical(dir.Path()).string();

    const struct {
        const char* label;
        std::string path;
        std::string identity;
        bool exists;
    } cases[] = {
        {"the node itself", terminal, terminal, true},
        {"a link to it", link.string(), terminal, true},
        {"a link to a link", chain.string(), terminal, true},
        {"doubled slashes and a dot", "/dev//pts/./" + terminal.substr(std::string("/dev/pts/").size()), terminal, true},
        {"a device not there: kept as named", "/dev/ttyVELMOR9", "/dev/ttyVELMOR9", false},
        {"not there, spelled oddly: made normal", "/dev//./ttyVELMOR9", "/dev/ttyVELMOR9", false},
        {"a dangling link: the link's own path", dangling.string(), base + "/gone", false},
        {"a missing folder", "/nonexistent/ttyVELMOR", "/nonexistent/ttyVELMOR", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(DeviceIdentity(c.path), c.identity);
        EXPECT_EQ(ExistingDeviceIdentity(c.path), c.exists ? std::optional(c.identity) : std::nullopt);
    }
    EXPECT_EQ(DeviceIdentity(""), "");
    EXPECT_EQ(ExistingDeviceIdentity(""), std::nullopt);

    pty.Close();  // unplugged: the names no longer meet in one node
    EXPECT_EQ(ExistingDeviceIdentity(link.string()), std::nullopt);
    EXPECT_NE(DeviceIdentity(link.string()), DeviceIdentity(terminal));
}

// A relative name is one place with its absolute spelling, there or not.
TEST(DeviceIdentity, ARelativeNameIsMadeAbsolute) {
    const std::string cwd = fs::current_path().string();
    EXPECT_EQ(DeviceIdentity("velmor-not-here/unit"), cwd + "/velmor-not-here/unit");
    EXPECT_EQ(DeviceIdentity("./velmor-not-here/../velmor-not-here/unit"), cwd + "/velmor-not-here/unit");
}

// The one table of why a port did not open: the words velmor-cli's commands and Find both show.
TEST(OpenFailure, EachErrnoHasOneKindAndOneReason) {
    const struct {
        int error;
        const char* busyReason;
        OpenFailureKind kind;
        const char* reason;
    } cases[] = {
        {EBUSY, "open in minicom (pid 42); close the port in that program first", OpenFailureKind::kBusy,
         "open in minicom (pid 42); close the port in that program first"},
        {EBUSY, "", OpenFailureKind::kBusy, "another program has it open"},
        {EWOULDBLOCK, "", OpenFailureKind::kBusy, "another program has it open"},
        {EACCES, "", OpenFailureKind::kDenied,
         "permission denied: your user must be in the group that owns the device (usually dialout)"},
        {EPERM, "", OpenFailureKind::kDenied,
         "permission denied: your user must be in the group that owns the device (usually dialout)"},
        {ENOTTY, "", OpenFailureKind::kFailed, "not a serial device"},
        {0, "", OpenFailureKind::kFailed, "it could not be opened"},
        {ENOENT, "", OpenFailureKind::kFailed, "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const OpenFailure failure = DescribeOpenFailure(c.error, c.busyReason);
        EXPECT_EQ(failure.kind, c.kind);
        EXPECT_EQ(failure.reason, c.reason);
    }
}

}  // namespace
