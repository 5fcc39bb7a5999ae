#include "link/open_failure.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "link/serial_port.h"

namespace {

constexpr const char* kDeniedWords = "permission denied";
// The groups a distribution gives its serial devices, for users to join.
constexpr std::array<std::string_view, 2> kSerialGroups{"dialout", "uucp"};

std::string GroupName(gid_t gid) {
    std::vector<char> buf(16384);
    struct group entry{};
    struct group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buf.data(), buf.size(), &found) == 0 && found != nullptr) return found->gr_name;
    return std::to_string(gid);
}

std::string UserName(uid_t uid) {
    std::vector<char> buf(16384);
    struct passwd entry{};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buf.data(), buf.size(), &found) == 0 && found != nullptr) return found->pw_name;
    return std::to_string(uid);
}

// Whether this process already has the group: joining it again would change nothing.
bool InGroup(gid_t gid) {
    if (::getegid() == gid) return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = ::getgroups(count, groups.data());
    for (int i = 0; i < got; ++i) {
        if (groups[static_cast<size_t>(i)] == gid) return true;
    }
    return false;
}

}  // namespace

OpenFailure DescribeOpenFailure(int error, const std::string& busyReason, const std::string& problem) {
    if (!problem.empty()) return {OpenFailureKind::kFailed, problem};
    switch (error) {
        case EBUSY:
#if EWOULDBLOCK != EBUSY
        case EWOULDBLOCK:
#endif
            return {OpenFailureKind::kBusy, busyReason.empty() ? "another program has it open" : busyReason};
        case EACCES:
        case EPERM: return {OpenFailureKind::kDenied, kDeniedWords};
        case ENOTTY: return {OpenFailureKind::kFailed, "not a serial device"};
        case 0: return {OpenFailureKind::kFailed, "it could not be opened"};
        default: return {OpenFailureKind::kFailed, std::strerror(error)};
    }
}

OpenFailure DescribeOpenFailure(const CxSerialPort& port) {
    OpenFailure failure = DescribeOpenFailure(port.LastOpenError(), port.BusyReason(), port.OpenProblem());
    if (failure.kind == OpenFailureKind::kDenied && !port.DeniedReason().empty()) failure.reason = port.DeniedReason();
    return failure;
}

std::string DeniedAccessReason(const std::string& device) {
    struct stat st{};
    if (::stat(device.c_str(), &st) != 0) return kDeniedWords;
    const std::string group = GroupName(st.st_gid);
    const bool groupMayUse = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    bool serialGroup = false;
    for (const std::string_view g : kSerialGroups) serialGroup = serialGroup || g == group;
    if (serialGroup && groupMayUse && !InGroup(st.st_gid)) {
        return std::string(kDeniedWords) + ": your user is not in the group " + group + " that owns it: 'sudo usermod -aG " +
               group + " $USER', then log in again";
    }
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return std::string(kDeniedWords) + ": its permissions are unusual (owner " + UserName(st.st_uid) + ", group " + group +
           ", mode " + mode + "; a serial device is normally group dialout or uucp, mode 0660): ask whoever runs this machine to set them right";
}
