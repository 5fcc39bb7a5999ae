/*
 * Finds a process that holds a device by walking the numeric folders of /proc and comparing the
 * links of their open descriptors with the device's path. The scan ends at the first match outside
 * this process. Folders that cannot be opened are passed over, so nullopt means that no holder was
 * seen, not that there is none.
 */
#include "port_holders.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;

// Descriptor links name the real file, so a port given through a symbolic link must be resolved
// before comparing. If realpath fails, the path is compared as given.
std::string Canonical(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// Digits only: a process's folder under /proc.
bool IsPid(const char* name) {
    if (*name == '\0') return false;
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return false;
    }
    return true;
}

bool HasOpen(const std::string& fdDir, const std::string& target) {
    DirPtr fds(::opendir(fdDir.c_str()));
    if (!fds) return false;  // another user's process, or gone already
    while (const dirent* e = ::readdir(fds.get())) {
        if (!IsPid(e->d_name)) continue;  // "." and ".."
        char link[PATH_MAX];
        const ssize_t n = ::readlink((fdDir + "/" + e->d_name).c_str(), link, sizeof link - 1);
        if (n > 0 && std::string(link, static_cast<size_t>(n)) == target) return true;
    }
    return false;
}

}  // namespace

std::optional<PortHolder> OtherHolderOf(const std::string& device) {
    const std::string target = Canonical(device);
    DirPtr proc(::opendir("/proc"));
    if (!proc) return std::nullopt;
    const pid_t self = ::getpid();
    while (const dirent* e = ::readdir(proc.get())) {
        if (!IsPid(e->d_name)) continue;
        const pid_t pid = static_cast<pid_t>(std::strtol(e->d_name, nullptr, 10));
        if (pid == self) continue;
        const std::string dir = std::string("/proc/") + e->d_name;
        if (!HasOpen(dir + "/fd", target)) continue;
        PortHolder holder{pid, {}};
        // If the process ends before this read, the name stays empty and the pid is still
        // returned.
        std::ifstream comm(dir + "/comm");
        std::getline(comm, holder.name);
        return holder;
    }
    return std::nullopt;
}
