// A program's output split into lines, and its JSON lines parsed: a line that is not a JSON object
// fails the test.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

using Json = nlohmann::ordered_json;

// Whether a program's output says `part` anywhere.
inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline std::vector<std::string> OutputLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::vector<nlohmann::ordered_json> JsonLines(const std::string& out) {
    std::vector<nlohmann::ordered_json> all;
    for (const std::string& line : OutputLines(out)) {
        nlohmann::ordered_json j = nlohmann::ordered_json::parse(line, nullptr, false);
        EXPECT_TRUE(j.is_object()) << line;
        all.push_back(std::move(j));
    }
    return all;
}
