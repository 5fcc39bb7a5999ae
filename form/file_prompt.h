// Every file chooser of the dialog goes through here, so that tests answer instead of a person
// (as message boxes do). An empty result means the user cancelled.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

struct FilePromptCall {
    bool save = false;     // a Save As chooser; false: Open
    QString caption;
    QString suggestion;    // the proposed file (Save) or folder (Open)
    QString filter;        // "JSON files (*.json)"
};

using FilePromptHook = std::function<QString(QWidget* owner, const FilePromptCall& call)>;

// Installs `hook` (an empty one restores the real chooser) and returns the one it replaces.
FilePromptHook SetFilePromptHook(FilePromptHook hook);

// The chosen path, or an empty string.
QString AskFileName(QWidget* owner, const FilePromptCall& call);
