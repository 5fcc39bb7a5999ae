// What `cmake --install` and the Debian package hold: the three programs, the menu entry with its
// icon, the man pages, and a velmor-cli that needs no display.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/cli_process.h"
#include "support/output_lines.h"
#include "support/read_all.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

class PackagingTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps googletest from running the test body. With an empty scratch
    // path, m_dir / "usr" would be the relative path usr, and the install would land in the
    // current directory.
    void SetUp() override { ASSERT_FALSE(m_scratch.Path().empty()); }

    // Both tests take their list from here, so a build without the dialog expects two programs and
    // two man pages instead of three.
    std::vector<std::string> Programs() const {
        std::vector<std::string> names = {"velmor-cli", "velmor-sim"};
        if (VELMOR_HAS_DIALOG) names.push_back("velmor");
        return names;
    }

    ScratchDir m_scratch{"velmor-packaging-test"};
    // Must stay declared after m_scratch: members are initialised in declaration order, and this
    // initialiser calls m_scratch.Path().
    const fs::path& m_dir = m_scratch.Path();
};

TEST_F(PackagingTest, InstallTreeHoldsTheProgramsTheMenuEntryTheIconAndTheManPages) {
    const fs::path prefix = m_dir / "usr";
    const CliRun install = RunProgram({VELMOR_CMAKE, "--install", VELMOR_BUILD_DIR, "--prefix", prefix.string()});
    ASSERT_EQ(install.status, 0) << install.out << install.err;

    for (const std::string& program : Programs()) {
        SCOPED_TRACE(program);
        const fs::path bin = prefix / "bin" / program;
        EXPECT_TRUE(fs::is_regular_file(bin));
        EXPECT_NE(fs::status(bin).permissions() & fs::perms::others_exec, fs::perms::none);
        EXPECT_TRUE(fs::is_regular_file(prefix / "share/man/man1" / (program + ".1.gz")));
    }

    const std::string entry = ReadAll((prefix / "share/applications/velmor.desktop").string());
    for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nExec=velmor\n", "\nIcon=velmor\n",
                             "\nTerminal=false\n", "\nCategories=Utility;\n", "\nName[zh_CN]="}) {
        EXPECT_TRUE(Has(entry, line)) << line << " missing from\n" << entry;
    }

    // A PNG of 128 by 128 pixels: the signature, then the IHDR width and height.
    const std::string icon = ReadAll((prefix / "share/icons/hicolor/128x128/apps/velmor.png").string());
    ASSERT_GE(icon.size(), 24u);
    EXPECT_EQ(icon.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(icon.substr(16, 8), std::string("\0\0\0\x80\0\0\0\x80", 8));

    const CliRun version = RunProgram({(prefix / "bin/velmor-cli").string(), "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, VELMOR_TEST_VERSION "\n");

    // No display needed: nothing of Qt's GUI, directly or through another library.
    const CliRun libs = RunProgram({"ldd", (prefix / "bin/velmor-cli").string()});
    ASSERT_EQ(libs.status, 0) << libs.err;
    EXPECT_TRUE(Has(libs.out, "libc.so")) << libs.out;
    for (const char* gui : {"libQt6Gui", "libQt6Widgets", "libX11", "libxcb", "libGL"}) {
        EXPECT_FALSE(Has(libs.out, gui)) << gui << " in\n" << libs.out;
    }
}

TEST_F(PackagingTest, DebianPackageNamesItsRuntimeAndFontAndHoldsTheTree) {
    const CliRun pack = RunProgram({VELMOR_CPACK, "--config", std::string(VELMOR_BUILD_DIR) + "/CPackConfig.cmake",
                                    "-G", "DEB", "-B", m_dir.string()},
                                   {}, std::chrono::seconds(600));
    ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
    fs::path deb;
    for (const fs::directory_entry& e : fs::directory_iterator(m_dir)) {
        if (e.path().extension() == ".deb") deb = e.path();
    }
    ASSERT_FALSE(deb.empty()) << pack.out;

    const CliRun fields = RunProgram({"dpkg-deb", "--field", deb.string(), "Package", "Version", "Section", "Maintainer",
                                      "Depends"});
    ASSERT_EQ(fields.status, 0) << fields.err;
    for (const char* part : {"Package: velmor\n", "Version: " VELMOR_TEST_VERSION "\n", "Section: utils\n",
                             "Maintainer: velmor developers <", "libqt6widgets6 (>= 6.4)", "libqt6gui6",
                             "libqt6core6", "fonts-wqy-microhei | fonts-noto-cjk"}) {
        EXPECT_TRUE(Has(fields.out, part)) << part << " missing from\n" << fields.out;
    }

    const CliRun contents = RunProgram({"dpkg-deb", "--contents", deb.string()});
    ASSERT_EQ(contents.status, 0) << contents.err;
    std::vector<std::string> wanted = {"./usr/share/applications/velmor.desktop",
                                       "./usr/share/icons/hicolor/128x128/apps/velmor.png",
                                       "./usr/share/doc/velmor/copyright\n",
                                       "./usr/share/doc/velmor/changelog.gz\n"};
    for (const std::string& program : Programs()) {
        wanted.push_back("./usr/bin/" + program + "\n");
        wanted.push_back("./usr/share/man/man1/" + program + ".1.gz");
    }
    for (const std::string& path : wanted) EXPECT_TRUE(Has(contents.out, path)) << path << " missing from\n" << contents.out;

    // Debian's own checks of a package: not one error or warning.
    ASSERT_TRUE(fs::exists("/usr/bin/lintian")) << "lintian is not installed: ./velmor.sh deps installs it";
    const CliRun lint =
        RunProgram({"/usr/bin/lintian", "--fail-on", "error,warning", deb.string()}, {}, std::chrono::seconds(600));
    EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
    for (const char* level : {"\nE: ", "\nW: "}) EXPECT_FALSE(Has("\n" + lint.out, level)) << lint.out;
}

}  // namespace
