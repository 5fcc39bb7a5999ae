#include "tools/recording_mark.h"

#include <QLabel>

#include "form/dialog_units.h"

namespace {

// Dialog units: right of the Serial box, above Share, within the form's width.
constexpr int kMarkX = 232, kMarkY = 16, kMarkW = 160, kMarkH = 10;

}  // namespace

RecordingMark::RecordingMark(QWidget& window) : m_label(new QLabel(&window)) {
    m_label->setObjectName(QStringLiteral("RecordingMark"));
    // The dot in red, the words in the window's own colour; never a link or markup from a path.
    m_label->setTextFormat(Qt::RichText);
    m_label->setText(QString::fromUtf8("<span style=\"color:#d00000; font-size:large\">●</span> <b>Recording (记录中)</b>"));
    m_label->setAccessibleName(QString::fromUtf8("Recording (记录中)"));
    const DialogBaseUnits base = BaseUnitsOf(window.font());
    m_label->setGeometry(UnitsToPixelsX(base, kMarkX), UnitsToPixelsY(base, kMarkY), UnitsToPixelsX(base, kMarkW),
                         UnitsToPixelsY(base, kMarkH));
    m_label->hide();
}

void RecordingMark::Show(const QString& path) {
    const QString what = QString::fromUtf8("Recording the session (正在记录会话) to ") + path;
    // Rich text for sure, so that a path is shown as it is, whatever characters it holds.
    m_label->setToolTip(QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(what.toHtmlEscaped()));
    m_label->setAccessibleDescription(what);
    m_label->show();
}

void RecordingMark::Hide() {
    m_label->hide();
    m_label->setToolTip(QString());
    m_label->setAccessibleDescription(QString());
}
