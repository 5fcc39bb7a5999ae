#include "edit_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

namespace {

// Far more than any record needs; a bigger file is a mistake, not a configuration.
constexpr size_t kMaxFileSize = 1 << 20;

class CFile {
public:
    explicit CFile(const std::string& path) : m_file(std::fopen(path.c_str(), "rb")) {}
    ~CFile() {
        if (m_file != nullptr) std::fclose(m_file);
    }
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    FILE* get() const { return m_file; }

private:
    FILE* m_file;
};

}  // namespace

std::optional<CliFailure> LoadEditsFromFile(const std::string& path, std::vector<FieldEdit>& out) {
    const std::string where = "--from " + path + ": ";
    CFile file(path);
    if (file.get() == nullptr) return CliFailure{kExitUsage, where + "cannot read it: " + std::strerror(errno)};

    std::string text;
    char chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        text.append(chunk, n);
        if (text.size() > kMaxFileSize) return CliFailure{kExitBadValue, where + "larger than 1 MiB, not a record"};
    }
    if (std::ferror(file.get())) return CliFailure{kExitUsage, where + "cannot read it: " + std::strerror(errno)};

    const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(text, nullptr, false);
    if (doc.is_discarded()) return CliFailure{kExitBadValue, where + "not valid JSON"};
    if (!doc.is_object()) return CliFailure{kExitBadValue, where + "wants a JSON object keyed by field name"};

    for (const auto& [key, value] : doc.items()) {
        const WritableField* field = FindWritableField(key);
        if (field == nullptr) continue;  // read-only fields (version, the voyage data) and strangers
        FieldEdit edit;
        if (std::optional<CliFailure> f = EditFromJson(*field, value, edit)) {
            f->message = where + f->message;
            return f;
        }
        out.push_back(std::move(edit));
    }
    return std::nullopt;
}
