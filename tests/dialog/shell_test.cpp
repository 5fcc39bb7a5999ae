// The application around the dialog: the window menu, the About box, F1, and the modal run.
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include "app/about_dlg.h"
#include "app/cvelmor_app.h"
#include "app/help.h"
#include "support/dialog_fixture.h"
#include "link/port_map.h"

namespace {

class ShellTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        CvelmorApp::ConnectShell(*m_dlg);
    }
};

struct AboutSeen {
    bool opened = false;
    QString caption;
    QStringList labels;
    QString button;
    bool buttonIsDefault = false;
};

// Once the About box runs modally, notes what it shows and closes it with Enter.
void InspectAboutBoxWhenOpen(AboutSeen& seen) {
    QTimer::singleShot(0, [&seen] {
        auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
        if (about == nullptr) return;
        seen.opened = true;
        seen.caption = about->windowTitle();
        for (const QLabel* label : about->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) seen.labels << label->text();
        }
        if (auto* ok = about->findChild<QPushButton*>(QStringLiteral("IDOK"))) {
            seen.button = ok->text();
            seen.buttonIsDefault = ok->isDefault();
        }
        QTest::keyClick(about, Qt::Key_Return);
    });
}

TEST_F(ShellTest, AboutItemOpensTheAboutBoxModally) {
    AboutSeen seen;
    InspectAboutBoxWhenOpen(seen);
    m_dlg->GetSystemMenu()->actions().back()->trigger();  // returns when the box has closed

    EXPECT_TRUE(seen.opened);
    EXPECT_EQ(seen.caption, QString::fromUtf8("关于 velmor"));
    EXPECT_EQ(seen.labels, QStringList{QString::fromUtf8("velmor，1.4 版")});
    EXPECT_EQ(seen.button, QString::fromUtf8("确定"));
    EXPECT_TRUE(seen.buttonIsDefault);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(m_dlg->isVisible());
}

TEST_F(ShellTest, RightClickOnTheBackgroundOffersTheWindowMenu) {
    QWidget* shown = nullptr;
    QTimer::singleShot(0, [&shown] {
        shown = QApplication::activePopupWidget();
        if (shown != nullptr) shown->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), m_dlg->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(m_dlg.get(), &event);
    EXPECT_EQ(shown, m_dlg->GetSystemMenu());
}

// Alt+Space opens the same menu where the window manager leaves the key to the program; the
// key types nothing into the box that has the focus.
TEST_F(ShellTest, AltSpaceOffersTheWindowMenu) {
    QWidget* shown = nullptr;
    QTimer::singleShot(0, [&shown] {
        shown = QApplication::activePopupWidget();
        if (shown != nullptr) shown->close();
    });
    QTest::keyClick(Edit(IDC_NAME), Qt::Key_Space, Qt::AltModifier);
    EXPECT_EQ(shown, m_dlg->GetSystemMenu());
    EXPECT_EQ(Text(IDC_NAME), QString());
}

TEST_F(ShellTest, F1ShowsTheHelp) {
    QTest::keyClick(Edit(IDC_MMSI), Qt::Key_F1);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, HelpText());
    EXPECT_EQ(m_boxes[0].icon, MsgIcon::Information);
    EXPECT_EQ(m_boxes[0].caption, ApplicationName());
}

// The help's port map is made from the map itself, so an override shows as it is.
TEST(Help, ExplainsConnectingTheKeysThePortMapAndTheSimulatedUnit) {
    for (int n = 1; n <= kPortCount; ++n) qunsetenv(qPrintable(QStringLiteral("VELMOR_COM%1").arg(n)));
    qputenv("VELMOR_COM1", "/tmp/unit");
    const QString help = HelpText();
    qunsetenv("VELMOR_COM1");
    for (const char* part : {"NOT Connect(未连接)", "COM1 → /tmp/unit\n", "COM2-COM8 → /dev/ttyUSB1-7",
                             "COM9-COM12 → /dev/ttyACM0-3", "COM13-COM20 → /dev/ttyS0-7", "velmor-sim",
                             "F6 goes round TX Switch, Mode", "Do not press Enter to confirm a choice"}) {
        SCOPED_TRACE(part);
        EXPECT_TRUE(help.contains(QString::fromUtf8(part)));
    }
}

TEST(Application, InitInstanceRunsTheDialogOnceAndReturnsFalse) {
    QString title;
    QTimer::singleShot(0, [&title] {
        QWidget* dlg = QApplication::activeModalWidget();
        if (dlg == nullptr) return;
        title = dlg->windowTitle();
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    CvelmorApp app;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(title, QStringLiteral("Brintel Quaymate"));
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::none_of(windows.cbegin(), windows.cend(),
                             [](QWidget* w) { return qobject_cast<CvelmorDlg*>(w) != nullptr; }));  // destroyed
}

}  // namespace
