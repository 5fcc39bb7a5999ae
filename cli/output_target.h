// The files a command's line names: the ones it reads (a plan, a template, --from, a port given
// as a path) and the ones it writes (--report FILE, --trace=FILE). Each option notes its file as
// the line is parsed; before an output is opened it is checked against all of them, so that no
// output ever replaces or empties a file the command reads, the other output, or something that
// is not a file of ours to replace. Files are compared as files (device and inode), not as spelled:
// ./plan.csv and a hard link of plan.csv are the plan.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

enum class FileRole { kRead, kWrite };

// `option` names the file in messages ("PLAN", "--from", "--report"). "-" (a standard stream) and
// an empty path are not files and are not noted.
void NoteCommandFile(const std::string& option, const std::string& path, FileRole role);

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// Through links; nullopt when there is nothing at `path` (or it cannot be looked at).
std::optional<FileIdentity> IdentityOf(const std::string& path);
FileIdentity IdentityOf(const struct stat& st);

// "a symbolic link", "a FIFO", "a device", "a folder", "a socket": what a path is, for a refusal.
std::string KindWords(mode_t mode);

// The output `path`, noted under `option`, would be the same file as another noted file: the
// refusal ("--trace trace.csv is the same file as --report r.csv"). `own` is the output's identity
// when it is there (opened, or looked at), else the path's spelling is compared, made absolute.
std::optional<std::string> ClashWithNamedFiles(const std::string& option, const std::string& path,
                                               std::optional<FileIdentity> own);
