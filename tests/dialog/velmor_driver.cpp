// Loaded into the real velmor program (LD_PRELOAD) by the whole-program tests, which have no
// keyboard or mouse on the offscreen platform: it presses the buttons VELMOR_TEST_PRESS names
// ("IDC_CONNECT,IDC_READ"), one after the other as each becomes possible, answering the result
// boxes on the way with OK (the box after the last press stays open), and says on standard error
// what a test waits for: each press, each result box that opens and how it was answered, and the
// application's normal end (which a process killed by its signal never reaches).
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

void Say(const QString& what) {
    std::fprintf(stderr, "driver: %s\n", what.toUtf8().constData());
    std::fflush(stderr);
}

QAbstractButton* FindButton(const QString& name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        if (auto* button = window->findChild<QAbstractButton*>(name)) return button;
    }
    return nullptr;
}

void Start() {
    const QStringList presses = QString::fromLocal8Bit(std::getenv("VELMOR_TEST_PRESS")).split(u',', Qt::SkipEmptyParts);
    auto* timer = new QTimer(QCoreApplication::instance());
    auto next = std::make_shared<qsizetype>(0);
    auto shownBox = std::make_shared<QPointer<QMessageBox>>();
    QObject::connect(timer, &QTimer::timeout, [timer, presses, next, shownBox] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box != nullptr && box->isVisible() && *shownBox != box) {
            *shownBox = box;
            QObject::connect(box, &QMessageBox::finished, [](int result) { Say(QStringLiteral("box answered %1").arg(result)); });
            Say(QStringLiteral("box open: ") + box->text());
            return;
        }
        if (box != nullptr && box->isVisible() && *next < presses.size()) {
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
            return;
        }
        if (box != nullptr || *next >= presses.size()) return;
        QAbstractButton* button = FindButton(presses[*next]);
        if (button == nullptr || !button->isEnabled()) return;
        button->click();
        Say(QStringLiteral("pressed %1: %2").arg(presses[*next], button->text()));
        ++*next;
    });
    timer->start(20);
    qAddPostRoutine([] { Say(QStringLiteral("application ended")); });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Start)
