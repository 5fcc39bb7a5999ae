#include "output.h"

#include <cstdio>

int Fail(const CliFailure& failure) {
    std::fprintf(stderr, "velmor-cli: %s\n", failure.message.c_str());
    return failure.status;
}

void Warn(const std::string& message) { std::fprintf(stderr, "velmor-cli: warning: %s\n", message.c_str()); }

void PrintOut(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}
