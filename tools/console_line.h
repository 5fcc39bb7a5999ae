// The Traffic panel's line to type a sentence into: Enter sends it and goes no further (in the
// dialog it would be the OK command, which closes a valid form); Up and Down recall the last
// kHistory distinct sentences of this run; Escape is left to the dialog.
#pragma once

#include <QLineEdit>
#include <QString>

#include <cstddef>
#include <deque>

class ConsoleLine : public QLineEdit {
    Q_OBJECT
public:
    static constexpr size_t kHistory = 100;

    explicit ConsoleLine(QWidget* parent);

    // A sentence sent: it goes to the end of the history, once; the oldest go beyond kHistory.
    void Remember(const QString& text);
    const std::deque<QString>& History() const { return m_history; }

signals:
    void submitted(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::deque<QString> m_history;  // oldest first
    size_t m_at = 0;                // the entry shown while recalling; m_history.size() when none
    QString m_draft;                // what was typed before recalling began
};
