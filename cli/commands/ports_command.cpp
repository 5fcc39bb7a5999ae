// velmor-cli ports: the COM map in force.
#include <sys/stat.h>

#include <memory>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "cli/arguments.h"
#include "cli/commands/commands.h"
#include "cli/output.h"
#include "cli/record_view.h"
#include "text/escaped_text.h"
#include "link/port_map.h"

// Lists the COM map without opening a port: one loop asks ComDevicePath for each number and builds
// the JSON array and the tab-separated text side by side, and the flag then picks which of the two
// is printed.
struct PortsOptions {
    bool json = false;
};

namespace {

// An empty path is absent without a stat call. stat follows symbolic links, so a link whose target
// is gone gives false, while any existing file gives true, whether or not it is a serial device.
bool DeviceExists(const std::string& path) {
    struct stat st{};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

}  // namespace

int RunPorts(const PortsOptions& options, const CliContext& /*context*/) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    std::string text;
    for (int n = 1; n <= kPortCount; ++n) {
        const std::string port = "COM" + std::to_string(n);
        const PortAddress entry = ComEntry(n);
        const std::string device = entry.Where();
        // A network port is there or not only when someone connects: not known here.
        const nlohmann::ordered_json present = entry.Kind() == PortKind::kNetwork ? nlohmann::ordered_json(nullptr)
                                                                                  : nlohmann::ordered_json(DeviceExists(device));
        list.push_back({{"port", port}, {"device", device}, {"present", present}});
        text += port + "\t" + EscapeControls(device) + "\n";
    }
    PrintOut(options.json ? JsonLine(list) : text);
    return kExitOk;
}

std::shared_ptr<PortsOptions> AddPortsOptions(CLI::App& command) {
    auto options = std::make_shared<PortsOptions>();
    command.description("Prints one line per port, COMn, a tab and its device path, for n from 1 to " +
                        std::to_string(kPortCount) + ".\nVELMOR_COM<n> in the environment overrides entry n.");
    AddJsonFlag(command, options->json, "an array of {\"port\": \"COMn\", \"device\": PATH, \"present\": true|false}\n(null for a network port: only a connection can tell)");
    command.footer(ExitStatusHelp({{kExitOk, "listed"}}));
    return options;
}
