// The port list's presence marks: which COM entries have a device now, the adapter in the
// tooltip, and a refresh (a plug or an unplug) that keeps the user's selection and typed text.
// What counts as present (PresenceOf) is tested with the link, in tests/link.
#include <QAbstractItemView>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QSignalSpy>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/dialog_tools.h"
#include "tools/port_list_presence.h"
#include "support/dialog_fixture.h"
#include "support/scratch_dir.h"

namespace {

// The controller end of a pseudo-terminal; its terminal end is a character device while it is open.
class Pty {
public:
    Pty() {
        m_fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_fd >= 0 && ::grantpt(m_fd) == 0 && ::unlockpt(m_fd) == 0) m_path = ::ptsname(m_fd);
    }
    ~Pty() { Close(); }
    void Close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    const std::string& Path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};

class PresenceTest : public DialogTest {
protected:
    // COM3 is a link to the terminal, as udev's by-id names are: unplugging removes the link, and
    // no other test's new terminal can take its place (a freed /dev/pts number is given out again
    // at once while tests run side by side).
    void SetUp() override {
        ASSERT_FALSE(m_pty.Path().empty());
        ASSERT_FALSE(m_dir.Path().empty());
        ASSERT_EQ(::symlink(m_pty.Path().c_str(), Link().c_str()), 0) << std::strerror(errno);
        setenv("VELMOR_COM3", Link().c_str(), 1);
        setenv("VELMOR_COM4", "/dev/velmor-no-such-device", 1);
        DialogTest::SetUp();
    }
    void TearDown() override {
        DialogTest::TearDown();
        unsetenv("VELMOR_COM3");
        unsetenv("VELMOR_COM4");
    }
    std::string Link() const { return (m_dir.Path() / "unit").string(); }
    // The adapter goes away: its terminal closes and its link is removed.
    void Unplug() {
        m_pty.Close();
        ::unlink(Link().c_str());
    }
    QComboBox* Combo() const { return m_dlg->m_comboPort; }
    bool Bold(int index) const { return Combo()->itemData(index, Qt::FontRole).value<QFont>().bold(); }
    bool Greyed(int index) const { return Combo()->itemData(index, Qt::ForegroundRole).isValid(); }

    Pty m_pty;
    ScratchDir m_dir{"velmor-presence"};
};

TEST_F(PresenceTest, PresentEntriesAreMarkedAbsentOnesGreyedAndStillSelectable) {
    ASSERT_NE(m_dlg->Tools()->Presence(), nullptr);
    EXPECT_TRUE(Bold(2));
    EXPECT_FALSE(Greyed(2));
    EXPECT_TRUE(Combo()->itemData(2, Qt::AccessibleDescriptionRole).toString().contains(QStringLiteral("present")));
    EXPECT_FALSE(Bold(3));
    EXPECT_TRUE(Greyed(3));
    EXPECT_TRUE(Combo()->itemData(3, Qt::AccessibleDescriptionRole).toString().contains(QStringLiteral("absent")));
    EXPECT_EQ(Combo()->itemData(3, Qt::ToolTipRole).toString(), QStringLiteral("/dev/velmor-no-such-device"));
    EXPECT_TRUE(Combo()->model()->flags(Combo()->model()->index(3, 0)) & Qt::ItemIsSelectable);

    Combo()->setCurrentIndex(3);
    EXPECT_EQ(m_dlg->GetPortSelection(), 3);
    EXPECT_EQ(Combo()->currentText(), QStringLiteral("COM4"));
}

TEST_F(PresenceTest, ARefreshFollowsTheDevicesAndKeepsSelectionAndTypedText) {
    Combo()->setCurrentIndex(2);
    QLineEdit* edit = Combo()->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("/dev/tty"));
    edit->setCursorPosition(3);

    Unplug();
    m_dlg->Tools()->Presence()->Refresh();

    EXPECT_FALSE(Bold(2));
    EXPECT_TRUE(Greyed(2));
    EXPECT_EQ(Combo()->currentIndex(), 2);
    EXPECT_EQ(Combo()->currentText(), QStringLiteral("/dev/tty"));
    EXPECT_EQ(edit->cursorPosition(), 3);
}

// A network port's URL typed into the box is longer than the box shows: its tooltip and accessible
// description say it whole. Typing adds no entry and leaves the box its template's size; choosing
// an entry again says that entry's device.
TEST_F(PresenceTest, TheBoxSaysATypedUrlWholeAndKeepsItsEntriesAndSize) {
    const QRect box = Combo()->geometry();
    const QString url = QStringLiteral("rfc2217://bench-server.example.lan:4001");
    QLineEdit* edit = Combo()->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, url);
    EXPECT_LT(edit->width(), edit->fontMetrics().horizontalAdvance(url)) << "the box shows only part of it";
    EXPECT_EQ(Combo()->toolTip(), url);
    EXPECT_EQ(Combo()->accessibleDescription(), url);
    m_dlg->GetDlgItem(IDC_MMSI)->setFocus();  // leaving the box
    EXPECT_EQ(Combo()->count(), 20);
    EXPECT_EQ(Combo()->geometry(), box);

    Combo()->setCurrentIndex(3);
    EXPECT_EQ(Combo()->toolTip(), QStringLiteral("/dev/velmor-no-such-device"));
    EXPECT_TRUE(Combo()->accessibleDescription().startsWith(QStringLiteral("/dev/velmor-no-such-device, absent")));
}

// The drop-down list is as wide as its longest entry (in bold when present), beside its scroll bar.
TEST_F(PresenceTest, TheDropDownListShowsEveryEntryWhole) {
    ASSERT_TRUE(Bold(2));
    // A longer entry than any COM name: the list must follow its texts, not the box's width.
    Combo()->setItemText(2, QStringLiteral("COM3 — USB serial adapter"));
    m_dlg->Tools()->Presence()->Refresh();
    Combo()->showPopup();
    QAbstractItemView* view = Combo()->view();
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }, 5000));
    for (int i = 0; i < Combo()->count(); ++i) {
        SCOPED_TRACE(Combo()->itemText(i).toStdString());
        const QVariant font = Combo()->itemData(i, Qt::FontRole);
        const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : view->font());
        EXPECT_GE(view->viewport()->width(), metrics.horizontalAdvance(Combo()->itemText(i)));
    }
    Combo()->hidePopup();
    Combo()->setItemText(2, QStringLiteral("COM3"));
}

// A real event from the kernel (root may ask for one): the list is scanned again by itself.
TEST_F(PresenceTest, AKernelTtyEventRefreshesTheList) {
    ASSERT_TRUE(m_dlg->Tools()->Presence()->Watching());
    QSignalSpy refreshed(m_dlg->Tools()->Presence(), &PortListPresence::refreshed);
    Combo()->setEditText(QStringLiteral("COM7x"));
    const int trigger = ::open("/sys/class/tty/ptmx/uevent", O_WRONLY | O_CLOEXEC);
    if (trigger < 0) GTEST_SKIP() << "cannot ask the kernel for a tty event without root: " << std::strerror(errno);
    const ssize_t written = ::write(trigger, "change", 6);
    ::close(trigger);
    ASSERT_EQ(written, 6);
    EXPECT_TRUE(QTest::qWaitFor([&] { return refreshed.count() > 0; }, 10'000));
    EXPECT_EQ(Combo()->currentText(), QStringLiteral("COM7x"));
}

}  // namespace
