// Why a port did not open, in the words every front end shows: the one table from the open's
// errno (CxSerialPort::LastOpenError) to a reason. velmor-cli's read, write and provision say
// "cannot open COM1 (/dev/ttyUSB0): <reason>" ("the port is busy: <reason>" for a busy one);
// Find shows the kind as the device's status and the reason beside it; the dialog's open failure
// box carries a denied device's reason.
#pragma once

#include <string>

class CxSerialPort;

enum class OpenFailureKind : unsigned char {
    kBusy,    // another program holds the port
    kDenied,  // no permission to open it
    kFailed,  // any other reason
};

struct OpenFailure {
    OpenFailureKind kind = OpenFailureKind::kFailed;
    // "open in minicom (pid 4242); close the port in that program first", "another program has
    // it open", "permission denied: ...", "not a serial device", "No such file or directory".
    std::string reason;
};

// `error` is the open's errno (0 when none was recorded); `busyReason` says who holds a busy
// port (CxSerialPort::BusyReason), empty when nobody could be named; `problem` is what a network
// port said went wrong (CxSerialPort::OpenProblem), which wins over the errno's words.
OpenFailure DescribeOpenFailure(int error, const std::string& busyReason, const std::string& problem = {});
// The same for the last Open of `port`, a denied device's reason included (CxSerialPort::DeniedReason).
OpenFailure DescribeOpenFailure(const CxSerialPort& port);

// Why `device` refused us, from its owner, group and mode, with what to do. Users join dialout
// or uucp to use serial devices, and only those are named: "permission denied: your user is not
// in the group dialout that owns it: 'sudo usermod -aG dialout $USER', then log in again".
// A device of any other group (root), or one whose mode lets its group in no further than us, has
// unusual permissions, and the words say so instead of naming a group nobody should join.
std::string DeniedAccessReason(const std::string& device);
