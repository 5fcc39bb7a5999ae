// The console in the Traffic panel: a sentence typed into its line is completed and checked
// (tasks/console_sentence.h), confirmed when it may change the unit or make it transmit, and sent
// through the dialog, which turns receiving on as a query burst does. The lines that answer it
// within a Read's time-out are marked in the panel. The line works while connected and no Read or
// Write runs; a Read or Write ends the time in which lines count as answers.
//
// Replies change the form as any reply does: a MID reply replaces the MMSI and IMO boxes, edits not
// yet written included, and a VSD reply ends a cycle as the Read's own would (its box says so).
#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <set>
#include <string>
#include <string_view>

#include "tasks/console_sentence.h"

class ConsoleLine;
class DialogLink;

class SentenceConsole : public QObject {
    Q_OBJECT
public:
    SentenceConsole(DialogLink& dlg, ConsoleLine& line);

    // From the receive thread: whether `received`, which began to arrive at `arrived`, answers a
    // sentence sent here (it is then one).
    bool Answers(std::string_view received, std::chrono::steady_clock::time_point arrived);
    // Enter in the line.
    void Submit(const QString& text);

private:
    void UpdateState();

    DialogLink& m_dlg;
    ConsoleLine& m_line;
    ConsoleAnswers m_answers{ConsoleAnswers::Keep::kOpenOnly};  // a run may last for hours
    std::set<std::string> m_confirmed;  // proprietary sentences confirmed once in this run
};
