/*
 * Takes and drops a lock file that tells other programs a device is in use. Take looks at the
 * file, clears a stale one, writes our pid to a temporary file and links that to the lock's name;
 * Release looks again and removes the file only if it still holds our pid. g_held lists the paths
 * this process holds, under its own mutex, so that LookAtLock can judge a lock with our pid.
 * LookAtLock takes that mutex itself, so it must not be called with it held.
 */
#include "link/port_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "link/device_identity.h"

namespace {

constexpr const char* kLockDir = "/var/lock";

// The lock files this process holds, so that a lock naming our own pid can be told from one that
// a former process with the same pid left behind.
std::mutex g_heldMutex;
std::vector<std::string> g_held;

bool HeldHere(const std::string& path) {
    std::lock_guard lock(g_heldMutex);
    return std::find(g_held.begin(), g_held.end(), path) != g_held.end();
}

std::atomic<unsigned> g_nTemp{0};

// Signal 0 sends nothing and only checks the pid; EPERM means that the process exists but belongs
// to somebody else.
bool ProcessExists(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// The pid a lock file holds: ASCII (the usual, blanks around it), or a binary int as the oldest
// programs wrote it. 0 when it holds neither.
pid_t ParseLockPid(std::string_view text) {
    // Four bytes fit both forms. "4242" is all digits and goes on to the text parse; the bytes 92
    // 10 00 00 (hex) are not, and read as a little-endian int they give 4242.
    if (text.size() == sizeof(int) && std::none_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n'; })) {
        bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!ascii) {
            int pid = 0;
            std::memcpy(&pid, text.data(), sizeof pid);
            return pid > 0 ? pid : 0;
        }
    }
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    long long pid = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 10; ++i, ++digits) pid = pid * 10 + (text[i] - '0');
    while (i < text.size() && (text[i] == ' ' || text[i] == '\n')) ++i;
    if (digits == 0 || i != text.size() || pid <= 0 || pid > INT_MAX) return 0;
    return static_cast<pid_t>(pid);
}

}  // namespace

std::string LockFilePath(const std::string& device) {
    const std::optional<std::string> resolved = ExistingDeviceIdentity(device);
    if (!resolved) return {};
    const std::string_view path(*resolved);
    constexpr std::string_view kDev = "/dev/";
    if (!path.starts_with(kDev) || path.size() == kDev.size()) return {};
    std::string name(path.substr(kDev.size()));
    std::replace(name.begin(), name.end(), '/', '_');
    // 5 is the length of "LCK..": the finished file name must fit in NAME_MAX.
    if (name.size() > NAME_MAX - 5) return {};
    return std::string(kLockDir) + "/LCK.." + name;
}

LockLook LookAtLock(const std::string& lockPath) {
    LockLook look;
    // O_NOFOLLOW fails on a symbolic link, which then counts as unreadable, and O_NONBLOCK keeps a
    // FIFO of that name from hanging the open.
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT) look.state = LockLook::kUnreadable;
        return look;
    }
    char text[64];
    const ssize_t n = ::read(fd, text, sizeof text);
    ::close(fd);
    look.pid = n > 0 ? ParseLockPid(std::string_view(text, static_cast<size_t>(n))) : 0;
    if (look.pid == 0) {
        look.state = LockLook::kUnreadable;
    } else if (look.pid == ::getpid()) {
        look.state = HeldHere(lockPath) ? LockLook::kLive : LockLook::kStale;
    } else {
        look.state = ProcessExists(look.pid) ? LockLook::kLive : LockLook::kStale;
    }
    return look;
}

PortLock::Outcome PortLock::Take(const std::string& device, LockLook& look) {
    Release();
    const std::string path = LockFilePath(device);
    if (path.empty()) return Outcome::kNoLock;
    char content[16];
    const int length = std::snprintf(content, sizeof content, "%10d\n", static_cast<int>(::getpid()));
    // Another opener may take it between our look and our link: then look again, a few times.
    for (int attempt = 0; attempt < 3; ++attempt) {
        look = LookAtLock(path);
        if (look.state == LockLook::kLive || look.state == LockLook::kUnreadable) return Outcome::kHeld;
        if (look.state == LockLook::kStale) ::unlink(path.c_str());

        // The temporary file is in the lock folder because a hard link cannot cross file systems;
        // pid and counter keep two threads off the same name.
        const std::string temp = std::string(kLockDir) + "/LTMP." + std::to_string(::getpid()) + "." +
                                 std::to_string(g_nTemp.fetch_add(1));
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) return Outcome::kNoLock;
        ::fchmod(fd, 0644);  // readable by every other program, whatever our umask
        const bool written = ::write(fd, content, static_cast<size_t>(length)) == length;
        ::close(fd);
        // link fails with EEXIST if the name is taken, so of several openers one wins; errno is
        // saved before unlink can change it.
        const int linked = written ? ::link(temp.c_str(), path.c_str()) : -1;
        const int error = errno;
        ::unlink(temp.c_str());
        if (linked == 0) {
            std::lock_guard lock(m_mutex);
            m_path = path;
            std::lock_guard held(g_heldMutex);
            g_held.push_back(path);
            return Outcome::kTaken;
        }
        if (!written || error != EEXIST) return Outcome::kNoLock;
    }
    look = LookAtLock(path);
    return look.state == LockLook::kLive || look.state == LockLook::kUnreadable ? Outcome::kHeld : Outcome::kNoLock;
}

void PortLock::Release() {
    std::string path;
    {
        std::lock_guard lock(m_mutex);
        path.swap(m_path);
    }
    if (path.empty()) return;
    // Only our own: a lock that another program put there after ours was removed stays.
    const LockLook look = LookAtLock(path);
    if (look.pid == ::getpid()) ::unlink(path.c_str());
    // The entry leaves g_held after the file is gone: the other way round, another thread could
    // find our pid in a file that is not listed and take the lock for stale.
    std::lock_guard held(g_heldMutex);
    if (const auto it = std::find(g_held.begin(), g_held.end(), path); it != g_held.end()) g_held.erase(it);
}
