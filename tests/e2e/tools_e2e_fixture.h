// The end-to-end fixture with the file chooser answered by the test, and the dialog's tools.
#pragma once

#include <QFile>
#include <QTemporaryDir>

#include "tools/dialog_tools.h"
#include "form/file_prompt.h"
#include "e2e_fixture.h"

// Routes file prompts to a hook that logs each call in m_prompts and returns m_answer, so a test
// sets m_answer before it triggers the action that asks. The hook goes in before the base set-up
// and comes out after the base tear-down, so it covers the dialog's whole life. Test files go in a
// temporary directory that each test gets afresh.
class ToolsEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_previousPrompt = SetFilePromptHook([this](QWidget*, const FilePromptCall& call) {
            m_prompts.push_back(call);
            return m_answer;
        });
        EndToEndTest::SetUp();
    }
    void TearDown() override {
        EndToEndTest::TearDown();
        SetFilePromptHook(std::move(m_previousPrompt));
    }

    DialogTools& Tools() const { return *m_dlg->Tools(); }
    QString PathIn(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    // A file that cannot be opened reads the same as an empty one.
    static QByteArray ReadAll(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static bool WriteAll(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    QTemporaryDir m_dir;
    QString m_answer;  // what the file chooser answers
    std::vector<FilePromptCall> m_prompts;

private:
    FilePromptHook m_previousPrompt;
};
