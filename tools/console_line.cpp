#include "tools/console_line.h"

#include <QKeyEvent>

#include <algorithm>

ConsoleLine::ConsoleLine(QWidget* parent) : QLineEdit(parent) {}

void ConsoleLine::Remember(const QString& text) {
    if (text.isEmpty()) return;
    const auto same = std::find(m_history.begin(), m_history.end(), text);
    if (same != m_history.end()) m_history.erase(same);
    m_history.push_back(text);
    while (m_history.size() > kHistory) m_history.pop_front();
    m_at = m_history.size();
    m_draft.clear();
}

void ConsoleLine::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit submitted(text());
        event->accept();  // the dialog never sees it
        return;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        m_at = std::min(m_at, m_history.size());
        if (key == Qt::Key_Up && m_at > 0) {
            if (m_at == m_history.size()) m_draft = text();
            setText(m_history[--m_at]);
        } else if (key == Qt::Key_Down && m_at < m_history.size()) {
            ++m_at;
            setText(m_at == m_history.size() ? m_draft : m_history[m_at]);
        }
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
