/*
 * A line edit that filters what the user enters and can limit it by its length in code page 936
 * bytes. Typed keys and input-method commits go through Typed, which takes or refuses the whole
 * piece. Pastes from the keyboard, the middle button and the context menu go through
 * PasteFiltered, which drops refused characters one by one and keeps the rest.
 */
#include "form/form_edit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <memory>

#include "form/cp936_text.h"

namespace {

// Backspace, Enter and Escape carry control characters as their text; failing here sends them on
// to QLineEdit as commands.
bool IsPrintable(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    }
    return true;
}

bool IsAllDigits(const QString& text) {
    for (QChar c : text) {
        if (c < u'0' || c > u'9') return false;
    }
    return true;
}

}  // namespace

FormEdit::FormEdit(bool digitsOnly, bool upperCase, QWidget* parent)
    : QLineEdit(parent), m_digitsOnly(digitsOnly), m_upperCase(upperCase) {
    setAcceptDrops(false);  // the form takes text only from the keyboard and the clipboard
}

// Measures the whole text as it would become, with the selection replaced. In "ABCD" with "BC"
// selected, one Chinese character gives 1 + 2 + 1 = 4 bytes.
int FormEdit::BytesAfterInsert(const QString& text) const {
    QString after = this->text();
    if (hasSelectedText()) {
        after.remove(selectionStart(), selectedText().size());
        after.insert(selectionStart(), text);
    } else {
        after.insert(cursorPosition(), text);
    }
    return static_cast<int>(ToCp936(after).size());
}

bool FormEdit::Carries(const QString& text) const {
    return m_digitsOnly ? Cp936Carries(text) : FieldTextCarries(text);
}

// An empty result means refused. The limit is tested after upper-casing, on the text that would
// really go in; a limit of 0 means none.
QString FormEdit::Typed(const QString& text) const {
    const QString in = m_upperCase ? text.toUpper() : text;
    if (m_digitsOnly && !IsAllDigits(in)) return QString();
    if (!Carries(in)) return QString();
    if (m_limitBytes > 0 && BytesAfterInsert(in) > m_limitBytes) return QString();
    return in;
}

void FormEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        if (!isReadOnly()) PasteFiltered();
        event->accept();
        return;
    }
    // Shift, the keypad and the group switch help to make ordinary characters, so they are left
    // out. Ctrl alone goes to QLineEdit for its shortcuts, while Ctrl with Alt still counts as
    // text.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if (!isReadOnly() && IsPrintable(event->text()) && mods != Qt::ControlModifier) {
        if (mods == Qt::AltModifier) {
            event->ignore();  // Alt with a letter is for menus and the dialog, never text
            return;
        }
        const QString in = Typed(event->text());
        if (in.isEmpty()) {
            QApplication::beep();
        } else {
            insert(in);
        }
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void FormEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Without a commit only the composition preview changes, so there is nothing to filter yet.
    if (event->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    const QString in = Typed(event->commitString());
    if (in.isEmpty()) QApplication::beep();
    // Sent on even when the commit is refused, so that QLineEdit still updates its composition
    // state.
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(in, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
    event->setAccepted(filtered.isAccepted());
}

void FormEdit::PasteFiltered(QClipboard::Mode mode) {
    QString clip = QGuiApplication::clipboard()->text(mode);
    // A single-line box takes the clipboard's first line only.
    if (const qsizetype nl = clip.indexOf(u'\n'); nl >= 0) {
        clip.truncate(nl > 0 && clip[nl - 1] == u'\r' ? nl - 1 : nl);
    }
    if (m_upperCase) clip = clip.toUpper();
    clip.truncate(maxLength());

    // The room left once the selection is gone: with a limit of 20 and 12 bytes of which 4 are
    // selected, 12. Without a limit, two bytes for each character the box can hold.
    int budget = m_limitBytes > 0 ? m_limitBytes - BytesAfterInsert(QString()) : maxLength() * 2;
    QString in;
    for (qsizetype i = 0; i < clip.size(); ++i) {
        const qsizetype len = clip[i].isHighSurrogate() && i + 1 < clip.size() ? 2 : 1;
        const QString one = clip.mid(i, len);
        i += len - 1;
        const auto bytes = ToCp936Exact(one);
        if (one[0].unicode() < 0x20 || !bytes || !Carries(one)) continue;  // refused, the rest still goes in
        // Ends the paste here instead of trying narrower characters further on, which would leave
        // a gap in the text.
        if (static_cast<int>(bytes->size()) > budget) break;
        budget -= static_cast<int>(bytes->size());
        in += one;
    }
    if (in.isEmpty() && !hasSelectedText()) return;
    // The clipboard's later lines were cut before this comparison, so losing them makes no sound.
    if (in.size() < clip.size()) QApplication::beep();
    insert(in);
}

void FormEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() && !isReadOnly()) {
        // QLineEdit's own middle-button paste would put the selection in unfiltered.
        PasteFiltered(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void FormEdit::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    if (QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        // The standard action pastes straight into the box, so its connections are removed and it
        // is tied to the filtered paste.
        paste->disconnect();
        connect(paste, &QAction::triggered, this, [this] { PasteFiltered(); });
    }
    menu->exec(event->globalPos());
}
