#include "command_registry.h"

#include <algorithm>

namespace {

// Built on first use: registrations run during static initialisation, in no fixed order.
std::vector<CliCommandSpec>& Registry() {
    static std::vector<CliCommandSpec> registry;
    return registry;
}

}  // namespace

CliCommandRegistration::CliCommandRegistration(const CliCommandSpec& spec) { Registry().push_back(spec); }

std::vector<CliCommandSpec> RegisteredCommands() {
    std::vector<CliCommandSpec> all = Registry();
    std::sort(all.begin(), all.end(), [](const CliCommandSpec& a, const CliCommandSpec& b) {
        return a.order != b.order ? a.order < b.order : a.name < b.name;
    });
    return all;
}
