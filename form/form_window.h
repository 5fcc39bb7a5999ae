// What the data exchange asks of the window whose controls it reads and sets: controls by ID,
// their texts in code page 936, and the window's prompt.
#pragma once

#include <QString>

#include <string_view>

#include "form/message_box.h"

class QWidget;

class FormWindow {
public:
    // The control with this ID; on the user-interface thread only.
    virtual QWidget* GetDlgItem(int id) const = 0;
    virtual bool SetDlgItemText(int id, std::string_view text) = 0;
    // Copies at most n - 1 bytes and a NUL, never half a double-byte character; returns the
    // bytes copied.
    virtual int GetDlgItemText(int id, char* buffer, int n) = 0;
    virtual int AfxMessageBox(const QString& text, MsgIcon icon = MsgIcon::Exclamation) = 0;

protected:
    ~FormWindow() = default;
};
