// A file read whole, for tests that look at what a program wrote or a lock holds.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

// The whole of a file, byte for byte; empty when it cannot be read.
inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}
