// An edit box of the form. What the user types or pastes is filtered as the box's styles say;
// text the program sets with setText() is taken as it is. A box that is not digits-only (the
// name, the call sign) holds a text that goes into a sentence as it is, so the characters that
// would end its field there (, * $ ! \ ^ ~) are refused as a character without a code page 936
// form is.
#pragma once

#include <QClipboard>
#include <QLineEdit>

class FormEdit : public QLineEdit {
    Q_OBJECT
public:
    FormEdit(bool digitsOnly, bool upperCase, QWidget* parent);

    // The most code page 936 bytes the user may bring the text to; 0 for no limit.
    void SetLimitText(int bytes) { m_limitBytes = bytes; }
    int LimitText() const { return m_limitBytes; }

    // Pastes as Ctrl+V does: up to the clipboard's first line break, letters upper-cased, cut
    // to the limit; not digit-filtered.
    void PasteFiltered(QClipboard::Mode mode = QClipboard::Clipboard);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The typed text as it would go in, or an empty string when the box refuses it.
    QString Typed(const QString& text) const;
    // Whether the box may hold `text`, whatever its length.
    bool Carries(const QString& text) const;
    // Code page 936 bytes of the text with the selection replaced by `text`.
    int BytesAfterInsert(const QString& text) const;

    bool m_digitsOnly;
    bool m_upperCase;
    int m_limitBytes = 0;
};
