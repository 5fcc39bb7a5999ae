// The one identity of a device path: what every part that asks "is this the same device?" uses
// (the probe, the port's holders and lock, presence, Find's candidates, provisioning's ports, the
// CLI's output files).
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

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
        {EACCES, "", OpenFailureKind::kDenied, "permission denied"},
        {EPERM, "", OpenFailureKind::kDenied, "permission denied"},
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

// A denied device names the group to join only when users join it to use serial devices, and only
// when joining would let them in; any other group (root above all) is unusual permissions, said
// as such. The tests run as root, in no group but root.
TEST(OpenFailure, ADeniedDeviceNamesOnlyAGroupUsersJoin) {
    ScratchDir dir("velmor-denied");
    const std::string device = (dir.Path() / "ttyUSB0").string();
    std::ofstream(device) << "";
    const struct {
        const char* group;
        mode_t mode;
        const char* says;
    } cases[] = {
        {"dialout", 0660, "permission denied: your user is not in the group dialout that owns it: 'sudo usermod -aG dialout $USER', then log in again"},
        {"uucp", 0660, "permission denied: your user is not in the group uucp that owns it: 'sudo usermod -aG uucp $USER', then log in again"},
        {"dialout", 0600, "permission denied: its permissions are unusual (owner root, group dialout, mode 0600; a serial"},
        {"root", 0660, "permission denied: its permissions are unusual (owner root, group root, mode 0660; a serial"},
        {"root", 0600, "permission denied: its permissions are unusual (owner root, group root, mode 0600; a serial"},
        {"tty", 0620, "permission denied: its permissions are unusual (owner root, group tty, mode 0620; a serial"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " " + std::to_string(c.mode));
        const struct group* g = ::getgrnam(c.group);
        ASSERT_NE(g, nullptr) << "the test needs the group " << c.group;
        ASSERT_EQ(::chown(device.c_str(), 0, g->gr_gid), 0);
        ASSERT_EQ(::chmod(device.c_str(), c.mode), 0);
        const std::string reason = DeniedAccessReason(device);
        EXPECT_EQ(reason.rfind(c.says, 0), 0u) << reason;
        EXPECT_EQ(reason.find("-aG root"), std::string::npos) << reason;
    }
    EXPECT_EQ(DeniedAccessReason((dir.Path() / "gone").string()), "permission denied");
}

}  // namespace
