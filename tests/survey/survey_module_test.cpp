// velmor-cli survey --report loads the report's module from its own folder only: decoys in
// folders the working folder points at are never loaded, also when /proc cannot tell it where
// the program is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sim/sim_unit.h"
#include "support/cli_process.h"
#include "support/output_lines.h"
#include "support/scratch_dir.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A scratch folder whose sub/ is the working folder, with a decoy in each place a path relative
// to it could reach.
class DecoyFolder {
public:
    DecoyFolder() {
        for (const char* folder : {"report", "libexec/velmor"}) {
            fs::create_directories(m_dir.Path() / folder);
            fs::copy_file(VELMOR_DECOY_MODULE, m_dir.Path() / folder / "velmor-report.so");
        }
        fs::create_directories(Work());
    }
    fs::path Work() const { return m_dir.Path() / "sub"; }

private:
    ScratchDir m_dir{"velmor-decoy"};
};

// velmor-cli survey run from `work`, through `wrapper` (a shell command before exec).
CliRun SurveyFrom(const fs::path& work, const std::string& wrapper, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"sh", "-c", "cd \"$1\" && shift && " + wrapper + " \"$@\"", "sh", work.string(),
                                  VELMOR_CLI_PATH, "survey"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv);
}

TEST(CliSurveyModule, ADecoyBesideTheWorkingFolderIsNeverLoaded) {
    SimUnit unit({.trafficRate = 20, .trafficSeed = 3, .ownReportPeriod = 500ms, .ownStaticPeriod = 2s});
    unit.SetFault(SimFault::kBusy);
    ASSERT_TRUE(unit.Start()) << unit.LastError();
    const DecoyFolder folder;
    const std::vector<std::string> args{"--port", unit.TerminalPath(), "--seconds", "2", "--report", "R.pdf"};

    // The real module draws the report.
    const CliRun run = SurveyFrom(folder.Work(), "exec", args);
    EXPECT_FALSE(Has(run.err, "decoy")) << run.err;
    std::ifstream pdf(folder.Work() / "R.pdf", std::ios::binary);
    std::string head(5, '\0');
    pdf.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-") << run.err;

    // With /proc hidden the program cannot tell where it is: it loads nothing and says why.
    if (RunProgram({"unshare", "-r", "-m", "true"}).status != 0) GTEST_SKIP() << "no user namespaces here";
    fs::remove(folder.Work() / "R.pdf");
    const CliRun hidden = SurveyFrom(folder.Work(), "exec unshare -r -m sh -c 'mount -t tmpfs none /proc && exec \"$0\" \"$@\"'", args);
    EXPECT_EQ(hidden.status, 74) << hidden.err;
    EXPECT_FALSE(Has(hidden.err, "decoy")) << hidden.err;
    EXPECT_TRUE(Has(hidden.err, "cannot tell its own folder")) << hidden.err;
    EXPECT_FALSE(fs::exists(folder.Work() / "R.pdf"));
}

// A copy of velmor-cli whose module is missing or broken stops before the unit is asked anything.
TEST(CliSurveyModule, AMissingOrBrokenModuleStopsItBeforeTheUnit) {
    const struct {
        const char* label;
        const char* module;  // the module's file as it is installed; nullptr: none
        const char* said;
    } cases[] = {
        {"missing", nullptr, "is not installed"},
        {"broken", "not a shared object", "cannot load"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SimUnit unit({.trafficRate = 20, .trafficSeed = 3, .ownReportPeriod = 500ms, .ownStaticPeriod = 2s});
        ASSERT_TRUE(unit.Start()) << unit.LastError();
        const ScratchDir dir("velmor-module");
        fs::create_directories(dir.Path() / "bin");
        fs::copy_file(VELMOR_CLI_PATH, dir.Path() / "bin" / "velmor-cli");
        if (c.module != nullptr) {
            fs::create_directories(dir.Path() / "bin" / VELMOR_REPORT_MODULE_DIR);
            std::ofstream(dir.Path() / "bin" / VELMOR_REPORT_MODULE_DIR / "velmor-report.so") << c.module;
        }
        const std::string report = (dir.Path() / "R.pdf").string();
        const CliRun run = RunProgram({(dir.Path() / "bin" / "velmor-cli").string(), "survey", "--port",
                                       unit.TerminalPath(), "--seconds", "30", "--report", report});
        EXPECT_EQ(run.status, 74) << run.err;
        EXPECT_TRUE(Has(run.err, c.said)) << run.err;
        EXPECT_TRUE(unit.ReceivedLines().empty()) << "the unit was not asked";
        EXPECT_FALSE(fs::exists(report));
    }
}

}  // namespace
