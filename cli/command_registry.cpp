#include "cli/command_registry.h"

#include <algorithm>

namespace {

// Built on first use: registrations run during static initialisation, in no fixed order.
std::vector<CliCommandEntry>& Registry() {
    static std::vector<CliCommandEntry> registry;
    return registry;
}

}  // namespace

CliCommandRegistration::CliCommandRegistration(const CliCommandEntry& entry) { Registry().push_back(entry); }

std::vector<CliCommandEntry> RegisteredCommands() {
    std::vector<CliCommandEntry> all = Registry();
    std::sort(all.begin(), all.end(), [](const CliCommandEntry& a, const CliCommandEntry& b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
    return all;
}
