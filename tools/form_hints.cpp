#include "tools/form_hints.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>

#include <algorithm>

#include "text/cp936.h"
#include "res/control_ids.h"
#include "form/cp936_text.h"
#include "form/data_exchange.h"
#include "form/field_boxes.h"
#include "form/form_controls.h"
#include "protocol/writable_fields.h"
#include "tools/dialog_link.h"

namespace {

constexpr int kMarkerSize = 16;

// "MMSI Number (MMSI 编号)" -> "MMSI Number"
QString EnglishLabel(std::string_view label) {
    QString text = QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
    const qsizetype paren = text.indexOf(u'(');
    // A parenthesis at position 0 is not cut at, as that would leave an empty label. In the
    // example above it stands at 12, and trimming removes the space before it.
    return (paren > 0 ? text.left(paren) : text).trimmed();
}

QString LabelOf(std::string_view field) {
    const WritableField* f = FindWritableField(field);
    return f != nullptr ? EnglishLabel(f->label) : QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()));
}

std::string Utf8Lossy(std::string_view cp936) { return Cp936ToUtf8Lossy(cp936); }

}  // namespace

// Gives the first box of a hinted field, or 0 when no hinted entry has that key.
int HintedControlId(std::string_view field) {
    for (const FieldBoxes& boxes : kFieldBoxes) {
        if (boxes.hinted && Writable(boxes.field).key == field) return boxes.ids[0];
    }
    return 0;
}

QString HintText(const FieldHint& hint) {
    return QString::fromStdString(hint.english) + QStringLiteral(" — ") + QString::fromStdString(hint.chinese);
}

// Starts from a zeroed record, so a box that is skipped leaves its field at 0. The caller can tell
// that from a typed 0 only through `readable`: "-5" or a blank number box adds no key there.
DeviceConfig RecordFromBoxes(DialogLink& dlg, std::vector<std::string_view>* readable) {
    DeviceConfig d{};
    for (const FieldBoxes& boxes : kFieldBoxes) {
        if (!boxes.hinted) continue;
        const WritableField& field = Writable(boxes.field);
        const std::string text = ToCp936(ControlText(dlg.Control(boxes.ids[0])));
        if (field.isText()) {
            // The text is converted first because field.max is applied to its CP936 form;
            // Cp936Prefix then says how much of it to keep.
            field.setText(d, std::string_view(text).substr(0, Cp936Prefix(text, field.max)));
        } else {
            const IntScan scan = ScanInt(text);
            if (scan.kind != IntScan::kNumber || scan.value < 0) continue;  // the exchange will say so
            field.setNumber(d, static_cast<uint32_t>(scan.value));
        }
        if (readable != nullptr) readable->push_back(field.key);
    }
    return d;
}

FormHints::FormHints(DialogLink& dlg, QWidget* listParent) : QObject(&dlg.Window()), m_dlg(dlg) {
    m_list = new QListWidget(listParent);
    m_list->setObjectName(QStringLiteral("HintList"));
    m_list->setAccessibleName(QString::fromUtf8("Hints (提示)"));
    m_list->setWordWrap(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust);
    m_list->hide();
    m_title = new QLabel(QString::fromUtf8("Hints (提示)"), listParent);
    m_title->setObjectName(QStringLiteral("HintTitle"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setBuddy(m_list);
    m_title->hide();
    // Choosing a hint takes the keyboard to its box.
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        if (QWidget* box = m_dlg.Control(item->data(Qt::UserRole).toInt())) box->setFocus(Qt::OtherFocusReason);
    });
    m_list->installEventFilter(this);

    for (const FieldBoxes& boxes : kFieldBoxes) {
        const int id = boxes.ids[0];
        auto* edit = boxes.hinted ? qobject_cast<QLineEdit*>(dlg.Control(id)) : nullptr;
        if (edit == nullptr) continue;
        auto* marker = new QLabel(&dlg.Window());
        marker->setObjectName(QStringLiteral("Hint_") + edit->objectName());
        marker->setFocusPolicy(Qt::NoFocus);
        const QRect r = edit->geometry();
        marker->setGeometry(r.right() + 3, r.center().y() - kMarkerSize / 2, kMarkerSize, kMarkerSize);
        marker->hide();
        m_markers[id] = marker;
        m_baseTips[id] = edit->toolTip();
        connect(edit, &QLineEdit::textChanged, this, &FormHints::OnBoxChanged);
    }
}

// Enter in the list chooses a hint; left to the dialog, it would also close the dialog.
bool FormHints::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (QListWidgetItem* item = m_list->currentItem()) emit m_list->itemActivated(item);
            // The key is swallowed even when no item is current, so that the dialog doesn't get it
            // in that case either.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

QLabel* FormHints::Marker(int controlId) const {
    const auto it = m_markers.find(controlId);
    return it == m_markers.end() ? nullptr : it->second;
}

void FormHints::Arm() { m_armed = true; }

void FormHints::Activate() {
    m_armed = true;
    const bool first = !m_active;
    // Must be set before Recompute(), which returns at once while the hints are inactive.
    m_active = true;
    Recompute();
    if (first) {
        m_title->show();
        m_list->show();
        emit activated();
    }
}

void FormHints::ShowNote(const QString& text) {
    m_note = text;
    m_list->setAccessibleDescription(text);
    if (m_active) {
        Recompute();
    } else {
        Activate();
    }
}

void FormHints::ClearNote() {
    if (m_note.isEmpty()) return;
    m_note.clear();
    m_list->setAccessibleDescription(QString());
    Recompute();
}

void FormHints::OnBoxChanged() {
    if (!m_armed) return;
    // The first change after Arm() brings up the list even if it gives no hint; the list then says
    // so.
    if (!m_active) {
        Activate();
    } else {
        Recompute();
    }
}

void FormHints::Recompute() {
    if (!m_active) return;
    std::vector<std::string_view> readable;
    const DeviceConfig d = RecordFromBoxes(m_dlg, &readable);
    m_hints.clear();
    for (FieldHint& hint : HintsFor(d, &Utf8Lossy)) {
        // A box that holds no number has no value to judge: the exchange speaks for it.
        if (std::find(readable.begin(), readable.end(), hint.field) != readable.end()) m_hints.push_back(std::move(hint));
    }

    const QStyle* style = m_dlg.Window().style();
    const QPixmap warning = style->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(kMarkerSize, kMarkerSize);
    const QPixmap info = style->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(kMarkerSize, kMarkerSize);
    std::map<int, QStringList> texts;
    std::map<int, bool> warned;
    for (const FieldHint& hint : m_hints) {
        const int id = HintedControlId(hint.field);
        texts[id] << HintText(hint);
        warned[id] = warned[id] || hint.severity == HintSeverity::kWarning;
    }
    for (const auto& [id, marker] : m_markers) {
        QWidget* box = m_dlg.Control(id);
        const auto it = texts.find(id);
        if (it == texts.end()) {
            marker->hide();
            box->setAccessibleDescription(QString());
            box->setToolTip(m_baseTips[id]);
            continue;
        }
        const QString text = it->second.join(u'\n');
        marker->setPixmap(warned[id] ? warning : info);
        marker->setToolTip(text);
        marker->setAccessibleName(QString::fromUtf8(warned[id] ? "Warning (警告)" : "Note (说明)"));
        marker->setAccessibleDescription(text);
        marker->show();
        box->setAccessibleDescription(text);
        box->setToolTip(text);
    }

    m_list->clear();
    if (!m_note.isEmpty()) {
        auto* item = new QListWidgetItem(style->standardIcon(QStyle::SP_MessageBoxWarning), m_note);
        item->setData(Qt::UserRole, 0);  // no box of its own
        item->setData(Qt::AccessibleDescriptionRole, m_note);
        item->setForeground(QColor(0x9A, 0x4A, 0x00));
        m_list->addItem(item);
    }
    for (const FieldHint& hint : m_hints) {
        const bool warning_ = hint.severity == HintSeverity::kWarning;
        auto* item = new QListWidgetItem(warning_ ? warning : info, LabelOf(hint.field) + QStringLiteral(": ") + HintText(hint));
        item->setData(Qt::UserRole, HintedControlId(hint.field));
        item->setData(Qt::AccessibleDescriptionRole,
                      QString::fromUtf8(warning_ ? "warning (警告)" : "note (说明)"));
        if (warning_) item->setForeground(QColor(0x9A, 0x4A, 0x00));
        m_list->addItem(item);
    }
    if (m_hints.empty() && m_note.isEmpty()) {
        auto* item = new QListWidgetItem(QString::fromUtf8("No hints (无提示)"));
        item->setFlags(Qt::ItemIsEnabled);
        m_list->addItem(item);
    }
}
