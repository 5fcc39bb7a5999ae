#include "output.h"

#include <cstdio>
#include <string_view>

int Fail(const CliFailure& failure) {
    // A failure that names several problems has a line for each.
    std::string_view rest = failure.message;
    do {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        std::fprintf(stderr, "velmor-cli: %.*s\n", static_cast<int>(line.size()), line.data());
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    } while (!rest.empty());
    return failure.status;
}

void Warn(const std::string& message) { std::fprintf(stderr, "velmor-cli: warning: %s\n", message.c_str()); }

void PrintOut(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}
