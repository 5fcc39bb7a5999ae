// A simulated unit on a fresh pseudo-terminal for each test, paced at the line's real rate, and
// a scratch directory for files the tests hand to velmor-cli.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "support/cli_process.h"
#include "protocol/sentences.h"
#include "support/scratch_dir.h"
#include "sim/sim_unit.h"

// Whether a terminal's exclusive flag is clear, read through a descriptor of our own: a port left
// with it set turns every later opener away as busy (except root, who is let through and asks).
inline ::testing::AssertionResult ExclusiveFlagCleared(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return ::testing::AssertionFailure() << "cannot open " << path << ": " << std::strerror(errno);
    int exclusive = -1;
    const int asked = ::ioctl(fd, TIOCGEXCL, &exclusive);
    ::close(fd);
    if (asked != 0) return ::testing::AssertionFailure() << "TIOCGEXCL: " << std::strerror(errno);
    if (exclusive != 0) return ::testing::AssertionFailure() << "the exclusive flag is still set on " << path;
    return ::testing::AssertionSuccess();
}

class CliUnitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.Path().empty());
        ASSERT_TRUE(m_unit.Start()) << m_unit.LastError();
    }
    void TearDown() override { m_unit.Stop(); }

    const std::string& Port() const { return m_unit.TerminalPath(); }

    std::string WriteFile(const std::string& name, const std::string& text) {
        const std::string path = (m_dir.Path() / name).string();
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr) << path;
        if (f != nullptr) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        return path;
    }

public:
    static std::string QueryBurst() {
        std::string all;
        for (const std::string_view q : kQueryBurst) all += q;
        return all;
    }

protected:

    ScratchDir m_dir{"velmor-cli-test"};
    SimUnit m_unit;
};
