// Survey...(检验): the annual test in the dialog. Its window runs the same check as velmor-cli
// survey, live, on what the Status panel hears and on the last Read of this connection: it sends
// nothing of its own (its Read button is the dialog's Read), keeps receiving on as the Status
// panel does, and saves the same report.
#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <mutex>
#include <string_view>

#include "survey/survey_run.h"

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class DialogLink;
class StatusFeed;

class SurveyTool : public QObject {
    Q_OBJECT
public:
    SurveyTool(DialogLink& dlg, StatusFeed& feed);
    ~SurveyTool() override;

    // On the receive thread: every received line, for the own reports the check needs whole.
    void LineReceived(std::string_view line);
    // The tool's action: shows the window and starts listening anew.
    void Open();

    // The survey as the window shows it now.
    SurveyRun Current() const;
    // Writes the report of Current() to `path`: "" when done, else why not.
    QString SaveReport(const QString& path) const;

    QDialog* Window() const { return m_window; }
    QTreeWidget* Items() const { return m_items; }

signals:
    // The window was shown, listening anew.
    void opened();

private:
    // Forgets the own reports heard and starts the listening time anew.
    void StartListening();
    void MakeWindow();
    void Refresh();
    void AskAndSave();

    DialogLink& m_dlg;
    StatusFeed& m_feed;
    mutable std::mutex m_ownMutex;  // the receive thread adds, the window reads
    SurveyOwnReports m_own;
    std::chrono::steady_clock::time_point m_opened{};
    int64_t m_openedUnix = 0;
    QDialog* m_window = nullptr;
    QLineEdit* m_maker = nullptr;
    QLineEdit* m_model = nullptr;
    QLabel* m_state = nullptr;
    QTreeWidget* m_items = nullptr;
    QPushButton* m_read = nullptr;
    QPushButton* m_save = nullptr;
    QTimer* m_timer = nullptr;
};
