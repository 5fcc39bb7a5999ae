/*
 * Turns the errno of a failed open, or a ready-made explanation, into a kind and a sentence for
 * the user.
 */
#include "link/open_failure.h"

#include <cerrno>
#include <cstring>

OpenFailure DescribeOpenFailure(int error, const std::string& busyReason, const std::string& problem) {
    // An explanation already worked out wins over the errno, whatever its value.
    if (!problem.empty()) return {OpenFailureKind::kFailed, problem};
    switch (error) {
        case EBUSY:
#if EWOULDBLOCK != EBUSY
        // Compiled only where the two values differ, since a repeated case label is an error.
        case EWOULDBLOCK:
#endif
            return {OpenFailureKind::kBusy, busyReason.empty() ? "another program has it open" : busyReason};
        case EACCES:
        case EPERM:
            return {OpenFailureKind::kDenied,
                    "permission denied: your user must be in the group that owns the device (usually dialout)"};
        case ENOTTY: return {OpenFailureKind::kFailed, "not a serial device"};
        case 0: return {OpenFailureKind::kFailed, "it could not be opened"};
        default: return {OpenFailureKind::kFailed, std::strerror(error)};
    }
}
