#include "link/port_address.h"

#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "link/port_map.h"
#include "text/escaped_text.h"

namespace {

std::string Quoted(std::string_view text) { return "'" + EscapeControls(text) + "'"; }

// "ftp" of "ftp://...": letters first, then letters, digits, '+', '-' or '.'; empty when the
// text does not begin with a scheme.
std::string_view SchemeOf(std::string_view text) {
    const size_t end = text.find("://");
    if (end == std::string_view::npos || end == 0) return {};
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(text[0])) return {};
    for (size_t i = 1; i < end; ++i) {
        const char c = text[i];
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return {};
    }
    return text.substr(0, end);
}

bool IsRelativePath(std::string_view text) { return text.starts_with("./") || text.starts_with("../"); }

// The folder we are in, for making a relative path absolute; empty when it cannot be told (it
// was removed).
std::string CurrentFolder() {
    std::vector<char> buffer(256);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.data();
        if (errno != ERANGE || buffer.size() >= (size_t{1} << 20)) return {};
        buffer.resize(buffer.size() * 2);
    }
}

// A URL, a device path, or nullopt with `problem` set; `fromMap` refuses relative paths.
std::optional<PortAddress> ParsePathOrUrl(std::string_view text, bool fromMap, std::string& problem) {
    if (LooksLikePortUrl(text)) {
        PortUrlParse url = ParsePortUrl(text);
        if (!url.url) {
            problem = Quoted(text) + " is not a port URL: " + url.problem;
            return std::nullopt;
        }
        return PortAddress::Network(std::move(*url.url), std::string(text));
    }
    if (const std::string_view scheme = SchemeOf(text); !scheme.empty()) {
        problem = Quoted(text) + ": " + EscapeControls(scheme) +
                  ":// is no port scheme (a network port is socket://HOST:PORT or rfc2217://HOST:PORT)";
        return std::nullopt;
    }
    const bool relative = IsRelativePath(text);
    if (!text.starts_with('/') && !relative) return std::nullopt;
    if (text.find('\0') != std::string_view::npos) {
        problem = Quoted(text) + " holds a NUL byte, which no device path can";
        return std::nullopt;
    }
    if (!relative) return PortAddress::Device(std::string(text), std::string(text));
    if (fromMap) {
        problem = Quoted(text) + " is a relative path, which names another device in each folder: give it from /";
        return std::nullopt;
    }
    const std::string folder = CurrentFolder();
    if (folder.empty()) {
        problem = Quoted(text) + " is a relative path, and the current folder cannot be found to make it absolute";
        return std::nullopt;
    }
    // "./unit" is "unit" in this folder; a "../" stays, as a link on the way may lead anywhere.
    const std::string_view rest = text.starts_with("./") ? text.substr(2) : text;
    return PortAddress::Device(folder + (folder.ends_with('/') ? "" : "/") + std::string(rest), std::string(text));
}

std::string AcceptedForms(std::string_view text) {
    return Quoted(text) + " is neither " + ComNameRange() + ", a device path beginning with /, ./ or ../ (such as " +
           ExampleDevicePath() + "), nor socket://HOST:PORT or rfc2217://HOST:PORT";
}

}  // namespace

PortAddress PortAddress::ComNumber(int n) {
    PortAddress a;
    a.m_kind = PortKind::kComNumber;
    a.m_com = n;
    a.m_shown = "COM" + std::to_string(n);
    return a;
}

PortAddress PortAddress::Device(std::string path, std::string shown) {
    PortAddress a;
    a.m_kind = PortKind::kDevice;
    a.m_path = std::move(path);
    a.m_shown = std::move(shown);
    return a;
}

PortAddress PortAddress::Network(PortUrl url, std::string shown) {
    PortAddress a;
    a.m_kind = PortKind::kNetwork;
    a.m_url = std::move(url);
    a.m_shown = std::move(shown);
    return a;
}

PortAddress PortAddress::Resolved() const {
    if (m_kind != PortKind::kComNumber) return *this;
    return ComEntry(m_com);
}

std::string PortAddress::Where() const {
    switch (m_kind) {
        case PortKind::kComNumber: return Resolved().Where();
        case PortKind::kDevice: return m_path;
        case PortKind::kNetwork: return m_shown;
    }
    return {};
}

PortAddressParse ParsePortAddress(std::string_view text) {
    if (const std::optional<int> n = ParseComName(text); n && *n >= 1 && *n <= kPortCount) {
        return {PortAddress::ComNumber(*n), {}};
    }
    std::string problem;
    std::optional<PortAddress> address = ParsePathOrUrl(text, false, problem);
    if (!address && problem.empty()) problem = AcceptedForms(text);
    return {std::move(address), std::move(problem)};
}

PortAddressParse ParseMapEntry(std::string_view text) {
    std::string problem;
    std::optional<PortAddress> address = ParsePathOrUrl(text, true, problem);
    if (!address && problem.empty()) {
        problem = Quoted(text) + " is neither an absolute device path (such as " + ExampleDevicePath() +
                  ") nor socket://HOST:PORT or rfc2217://HOST:PORT";
    }
    return {std::move(address), std::move(problem)};
}
