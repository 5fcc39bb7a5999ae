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

}  // namespace
