/*
 * Remembers the files named on the command line and tells whether an output would be the same file
 * as another of them. NoteCommandFile fills one list for the whole process, and
 * ClashWithNamedFiles searches it, so every option must be noted before the first check: a file
 * noted later is not compared.
 */
#include "cli/output_target.h"

#include <sys/stat.h>

#include <vector>

#include "link/device_identity.h"
#include "text/escaped_text.h"

namespace {

struct NamedFile {
    std::string option;
    std::string path;
    FileRole role;
};

// Filled while the line is parsed and read before anything is opened: the main thread's alone.
std::vector<NamedFile>& NamedFiles() {
    static std::vector<NamedFile> files;
    return files;
}

}  // namespace

void NoteCommandFile(const std::string& option, const std::string& path, FileRole role) {
    if (path.empty() || path == "-") return;
    NamedFiles().push_back({option, path, role});
}

FileIdentity IdentityOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return IdentityOf(st);
}

std::string KindWords(mode_t mode) {
    // Can match only a mode taken with lstat, since stat follows the link and reports its target.
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

std::optional<std::string> ClashWithNamedFiles(const std::string& option, const std::string& path,
                                               std::optional<FileIdentity> own) {
    const std::string spelled = own ? std::string() : DeviceIdentity(path);
    for (const NamedFile& other : NamedFiles()) {
        // The output is itself in the list under this option and would otherwise clash with
        // itself.
        if (other.option == option) continue;
        // Looked up afresh at each check, as the file may have appeared since it was noted. If
        // just one of the two paths exists, they are not the same file; spellings are compared
        // only when neither does.
        const std::optional<FileIdentity> theirs = IdentityOf(other.path);
        // Two paths with nothing there yet are one file if they name one place.
        const bool same = own ? theirs == own : !theirs && DeviceIdentity(other.path) == spelled;
        if (!same) continue;
        std::string refusal = option + " " + EscapeControls(path) + " is the same file as " + other.option + " " + EscapeControls(other.path);
        if (other.role == FileRole::kRead) refusal += ", which the command reads";
        return refusal;
    }
    return std::nullopt;
}
