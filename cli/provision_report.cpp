/*
 * Builds the CSV text of a run and puts it in place as the report file. Create must succeed first:
 * it makes a temporary file in the target's folder, which Commit fills, flushes and renames over
 * the target. The temporary name is held until that rename succeeds, so the destructor removes the
 * file after a failed or abandoned run.
 */
#include "cli/provision_report.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "cli/provision_output.h"
#include "cli/record_view.h"

namespace {

using Json = nlohmann::ordered_json;

// RFC 4180: a cell with a comma, a quote or a line break goes in quotes, its quotes doubled.
std::string Cell(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    // For example, the text A "B", C becomes "A ""B"", C" in the file.
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string Text(const Json& value) {
    // Strings go out without JSON quotes; other values are dumped on one line, with invalid UTF-8
    // replaced rather than thrown on.
    if (value.is_string()) return value.get<std::string>();
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The record's field names, in record order, from the record's own JSON form.
std::vector<std::string> RecordKeys() {
    // A default record is enough because only its keys are used. They drive both the header and
    // the cells, which keeps the columns aligned.
    const Json record = DeviceToJson(DeviceConfig{});
    std::vector<std::string> keys;
    for (auto it = record.begin(); it != record.end(); ++it) keys.push_back(it.key());
    return keys;
}

std::string Reason(const char* what, const std::string& path) {
    // Reads errno, so call it straight after the failure, before another call can change it.
    return "--report " + path + ": " + what + ": " + std::strerror(errno);
}

}  // namespace

std::string ProvisionReportCsv(const std::vector<RowOutcome>& rows) {
    const std::vector<std::string> keys = RecordKeys();
    std::string out = "row,port,device,result,fields";
    for (const std::string& k : keys) out += "," + k;
    out += ",seconds\r\n";
    for (const RowOutcome& o : rows) {
        out += std::to_string(o.row->row) + "," + Cell(o.row->port) + "," + Cell(o.path) + "," + ResultWord(o.result) +
               "," + Cell(FieldKeys(o.differing | o.unconfirmed, ";"));
        // Without a record the object is empty, so each field's cell is empty but its comma is
        // still written.
        const Json device = o.device ? DeviceToJson(*o.device) : Json::object();
        for (const std::string& k : keys) {
            // A value no whole reply of the read-back carried is not shown as if it had been.
            const WritableField* field = FindWritableField(k);
            // A field's position in kWritableFields is its bit in a FieldSet: the third entry has
            // index 2 and mask 1 << 2 = 4. Keys that are not writable have no bit; their 0 is
            // never used, as the next line tests the pointer first.
            const size_t bit = field != nullptr ? static_cast<size_t>(field - kWritableFields.data()) : 0;
            const bool unread = field != nullptr && (o.unconfirmed & (FieldSet{1} << bit)) != 0;
            out += "," + (!unread && device.contains(k) ? Cell(Text(device[k])) : std::string());
        }
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f", o.seconds);
        out += std::string(",") + seconds + "\r\n";
    }
    return out;
}

CProvisionReport::~CProvisionReport() {
    if (m_nFd >= 0) ::close(m_nFd);
    if (!m_strTemp.empty()) ::unlink(m_strTemp.c_str());
}

bool CProvisionReport::Create(const std::string& path, std::string& error) {
    m_strPath = path;
    const std::filesystem::path target(path);
    std::error_code ec;
    // A path ending in a slash has no file name; an existing folder named without one is caught by
    // is_directory, whose error_code form does not throw.
    if (path.empty() || !target.has_filename() || std::filesystem::is_directory(target, ec)) {
        error = "--report wants a file name" + (path.empty() ? std::string() : ", and " + path + " is a folder");
        return false;
    }
    // out/fleet.csv gives out/.fleet.csv.XXXXXX, and mkostemp overwrites the X's in place. Staying
    // in the same folder lets the rename work without crossing file systems.
    std::string temp = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    m_nFd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (m_nFd < 0) {
        error = Reason("cannot create a file beside it", path);
        return false;
    }
    m_strTemp = temp;
    // A report is a document the user keeps: the usual permissions, not mkstemp's private ones.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(m_nFd, 0666 & ~mask);
    return true;
}

bool CProvisionReport::Commit(const std::string& text, std::string& error) {
    if (m_nFd < 0) {
        error = "--report " + m_strPath + ": no file to write";
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(m_nFd, text.data() + done, text.size() - done);
        // A signal before any byte was written is no failure; a short write just moves `done` on
        // and the loop sends the rest.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = Reason("cannot write it", m_strPath);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(m_nFd) != 0 || ::close(m_nFd) != 0) {
        m_nFd = -1;
        error = Reason("cannot write it", m_strPath);
        return false;
    }
    m_nFd = -1;
    // Reached only after the whole text is flushed; rename swaps the old report for the new one in
    // a single step.
    if (::rename(m_strTemp.c_str(), m_strPath.c_str()) != 0) {
        error = Reason("cannot put it in place", m_strPath);
        return false;
    }
    // The temporary name no longer exists, so the destructor must have nothing to unlink.
    m_strTemp.clear();
    return true;
}
