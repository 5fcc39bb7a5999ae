#include "cli/provision/provision_report.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "cli/provision/provision_output.h"
#include "cli/record_view.h"
#include "text/escaped_text.h"

namespace {

using Json = nlohmann::ordered_json;

// RFC 4180: a cell with a comma, a quote or a line break goes in quotes, its quotes doubled.
std::string Cell(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string Text(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The record's field names, in record order, from the record's own JSON form.
std::vector<std::string> RecordKeys() {
    const Json record = DeviceToJson(DeviceConfig{});
    std::vector<std::string> keys;
    for (auto it = record.begin(); it != record.end(); ++it) keys.push_back(it.key());
    return keys;
}

std::string Reason(const char* what, const std::string& path) {
    return "--report " + EscapeControls(path) + ": " + what + ": " + std::strerror(errno);
}

}  // namespace

std::string ProvisionReportCsv(const std::vector<RowOutcome>& rows) {
    const std::vector<std::string> keys = RecordKeys();
    std::string out = "row,port,device,result,fields";
    for (const std::string& k : keys) out += "," + k;
    out += ",seconds\r\n";
    for (const RowOutcome& o : rows) {
        out += std::to_string(o.row->row) + "," + Cell(o.row->port) + "," + Cell(o.path) + "," + std::string(ResultWord(o.result)) +
               "," + Cell(FieldKeys(o.differing | o.unconfirmed, ";"));
        const Json device = o.device ? DeviceToJson(*o.device) : Json::object();
        for (const std::string& k : keys) {
            // A value no whole reply of the read-back carried is not shown as if it had been.
            const WritableField* field = FindWritableField(k);
            const bool unread = field != nullptr && (o.unconfirmed & FieldBit(*field)) != 0;
            out += "," + (!unread && device.contains(k) ? Cell(Text(device[k])) : std::string());
        }
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f", o.seconds);
        out += std::string(",") + seconds + "\r\n";
    }
    return out;
}

ProvisionReport::~ProvisionReport() {
    if (m_fd >= 0) ::close(m_fd);
    if (!m_temp.empty()) ::unlink(m_temp.c_str());
}

bool ProvisionReport::Create(const std::string& path, std::string& error) {
    m_path = path;
    const std::filesystem::path target(path);
    if (path.empty() || !target.has_filename()) {
        error = "--report wants a file name" + (path.empty() ? std::string() : ", and " + EscapeControls(path) + " is a folder");
        return false;
    }
    // Not followed: a link, a device or a FIFO is never replaced by the report.
    struct stat st{};
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            error = "--report " + EscapeControls(path) + " is " + KindWords(st.st_mode) + ": the report replaces only a regular file";
            return false;
        }
        m_existed = true;
        m_existing = IdentityOf(st);
    } else if (errno != ENOENT) {
        error = Reason("cannot look at it", path);
        return false;
    }
    if (std::optional<std::string> clash =
            ClashWithNamedFiles("--report", path, m_existed ? std::optional(m_existing) : std::nullopt)) {
        error = *clash;
        return false;
    }
    std::string temp = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    m_fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (m_fd < 0) {
        error = Reason("cannot create a file beside it", path);
        return false;
    }
    m_temp = temp;
    // A report is a document the user keeps: the usual permissions, not mkstemp's private ones.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(m_fd, 0666 & ~mask);
    return true;
}

bool ProvisionReport::Commit(const std::string& text, std::string& error) {
    if (m_fd < 0) {
        error = "--report " + EscapeControls(m_path) + ": no file to write";
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(m_fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = Reason("cannot write it", m_path);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(m_fd) != 0 || ::close(m_fd) != 0) {
        m_fd = -1;
        error = Reason("cannot write it", m_path);
        return false;
    }
    m_fd = -1;

    // The run may have taken hours: FILE is looked at again, and replaced only if it is still the
    // regular file it was (or still nothing). Whatever came in its place is left alone, and so is
    // the report, under its temporary name.
    const auto keep = [&](const std::string& why) {
        error = "--report " + EscapeControls(m_path) + ": " + why + "; the report is left at " + EscapeControls(m_temp);
        m_temp.clear();
        return false;
    };
    struct stat now{};
    const bool there = ::lstat(m_path.c_str(), &now) == 0;
    if (!there && errno != ENOENT) return keep(std::string("cannot look at it: ") + std::strerror(errno));
    if (there && !S_ISREG(now.st_mode)) return keep("it has become " + KindWords(now.st_mode) + " since the run began");
    if (there && (!m_existed || IdentityOf(now) != m_existing)) return keep("another file has been put there since the run began");

    int renamed = -1;
    if (!there) {
        // Nothing there: nor may anything that appears now be replaced.
        renamed = ::renameat2(AT_FDCWD, m_temp.c_str(), AT_FDCWD, m_path.c_str(), RENAME_NOREPLACE);
        if (renamed != 0 && errno == EEXIST) return keep("another file has been put there since the run began");
        if (renamed != 0 && errno != EINVAL && errno != ENOSYS) {
            return keep(std::string("cannot put it in place: ") + std::strerror(errno));
        }
    }
    if (renamed != 0 && ::rename(m_temp.c_str(), m_path.c_str()) != 0) {
        return keep(std::string("cannot put it in place: ") + std::strerror(errno));
    }
    m_temp.clear();
    return true;
}
