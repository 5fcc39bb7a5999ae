/*
 * Asks for a file name through the installed hook if there is one, otherwise through Qt's own Save
 * or Open chooser.
 */
#include "form/file_prompt.h"

#include <QFileDialog>

#include <utility>

namespace {

// The hook is a function static, created empty on first use.
FilePromptHook& Hook() {
    static FilePromptHook g_hook;
    return g_hook;
}

}  // namespace

FilePromptHook SetFilePromptHook(FilePromptHook hook) { return std::exchange(Hook(), std::move(hook)); }

QString AskFileName(QWidget* owner, const FilePromptCall& call) {
    if (Hook()) return Hook()(owner, call);
    return call.save ? QFileDialog::getSaveFileName(owner, call.caption, call.suggestion, call.filter)
                     : QFileDialog::getOpenFileName(owner, call.caption, call.suggestion, call.filter);
}
