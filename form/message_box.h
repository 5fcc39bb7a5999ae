// Every message box of the program goes through here: a modal box with a single OK button,
// captioned with the application's name. Tests install a hook that answers instead, so that no
// modal loop runs.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

enum class MsgIcon { None, Exclamation, Information, Question, Stop };

struct MessageBoxCall {
    QString text;
    QString caption;
    MsgIcon icon = MsgIcon::None;
    bool question = false;  // Yes and No in place of OK (AskYesNo)
};

// Returns the button that closed the box (IDOK; IDYES or IDNO for a question).
using MessageBoxHook = std::function<int(QWidget* owner, const MessageBoxCall& call)>;

// Installs `hook` (an empty one restores the real box) and returns the one it replaces.
// User-interface thread only.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// Shows the box on the calling thread, which must be the user-interface thread.
int ShowMessageBox(QWidget* owner, const QString& text, MsgIcon icon);

// A question with Yes and No, No the default and Escape's answer; IDYES or IDNO. Through the hook
// like every box. User-interface thread only.
int AskYesNo(QWidget* owner, const QString& text);

// For the end of the program: every box open now is answered as its OK would be (a question as
// No), and every later one at once, unshown (a hook is not asked either). User-interface thread only.
void AnswerMessageBoxesFromNowOn();
// Boxes are shown again (a test that ended a dialog this way goes on with the next).
void ShowMessageBoxesAgain();

// The executable's file name without its extension.
QString ApplicationName();
