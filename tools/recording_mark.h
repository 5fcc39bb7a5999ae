// While Record session runs, the window says so in the form's free top right corner, beside the
// connection: a red dot and "Recording (记录中)", with the file in its tooltip and accessible
// description. The window's title stays the dialog's own.
#pragma once

#include <QString>

class QLabel;
class QWidget;

class RecordingMark {
public:
    explicit RecordingMark(QWidget& window);  // hidden until Show
    void Show(const QString& path);
    void Hide();
    QLabel* Label() const { return m_label; }

private:
    QLabel* m_label = nullptr;  // the window's child
};
