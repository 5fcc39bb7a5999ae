/*
 * Builds a dialog's window and controls from a template. BuildForm measures the dialog font first,
 * since places and sizes are converted from dialog units with it, then takes the rows in order:
 * MakeControl creates the widget, ApplyFocusPolicy and Place set it up, and Add enters it under
 * its ID. Radio buttons are gathered on the way and linked when their group is complete. The
 * widgets are children of the dialog, which owns them; FormControls holds plain pointers.
 */
#include "form/form_builder.h"

#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>

#include "form/form_edit.h"
#include "form/form_radio.h"

namespace {

constexpr int kSystemIconSize = 32;

QLabel* MakeLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);  // an "&" stays an "&"
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

QComboBox* MakeCombo(QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);  // typing never adds entries
    // An editable combo box would otherwise complete typed text from its entries.
    combo->setCompleter(nullptr);
    return combo;
}

// A picture takes its image's own size; an icon is shown at the system icon size.
QLabel* MakeImage(const ControlSpec& row, QWidget* parent) {
    auto* label = new QLabel(parent);
    if (row.kind == ControlKind::Icon) {
        label->setPixmap(QIcon(QString::fromUtf8(row.text)).pixmap(QSize(kSystemIconSize, kSystemIconSize)));
    } else {
        label->setPixmap(QPixmap(QString::fromUtf8(row.text)));
    }
    return label;
}

QWidget* MakeControl(const ControlSpec& row, QWidget* parent) {
    const QString text = QString::fromUtf8(row.text);
    switch (row.kind) {
        case ControlKind::Label: return MakeLabel(text, parent);
        case ControlKind::Edit:
            return new FormEdit((row.style & kDigitsOnly) != 0, (row.style & kUpperCase) != 0, parent);
        case ControlKind::PushButton: {
            // No push button becomes the default on focus: Enter is the dialog's to route.
            auto* button = new QPushButton(text, parent);
            button->setAutoDefault(false);
            return button;
        }
        case ControlKind::DefPushButton: {
            auto* button = new QPushButton(text, parent);
            button->setDefault(true);
            return button;
        }
        case ControlKind::GroupBox: return new QGroupBox(text, parent);
        case ControlKind::ComboBox: return MakeCombo(parent);
        case ControlKind::Picture:
        case ControlKind::Icon: return MakeImage(row, parent);
        case ControlKind::Radio: return new FormRadio(text, parent);
    }
    // A new ControlKind needs its own case above, because BuildForm uses the control without a
    // null test.
    return nullptr;
}

void Place(QWidget* control, const ControlSpec& row, const DialogBaseUnits& base) {
    const QRect r = UnitsToPixels(base, row.x, row.y, row.w, row.h);
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // The template's height is the dropped-down list's; the closed box is one line high.
        const int closed = combo->sizeHint().height();
        combo->setGeometry(r.x(), r.y(), r.width(), closed);
        // This row is the height of one list line in pixels and hides the parameter of that name.
        // With a template height of 100 pixels, a closed box of 24 and lines of 20, (100 - 24) /
        // 20 shows 3 entries; a small template height still shows one.
        const int row = combo->fontMetrics().height() + 4;
        combo->setMaxVisibleItems(std::max(1, (r.height() - closed) / row));
    } else if (row.kind == ControlKind::Picture || row.kind == ControlKind::Icon) {
        control->setGeometry(QRect(r.topLeft(), control->sizeHint()));
    } else {
        control->setGeometry(r);
    }
}

void ApplyFocusPolicy(QWidget* control, const ControlSpec& row) {
    const bool takesFocus = row.kind == ControlKind::Edit || row.kind == ControlKind::ComboBox ||
                            row.kind == ControlKind::PushButton || row.kind == ControlKind::DefPushButton ||
                            row.kind == ControlKind::Radio;
    if (!takesFocus) {
        control->setFocusPolicy(Qt::NoFocus);
    } else if ((row.style & kNoTabStop) != 0) {
        // A click gives it the focus but Tab passes it by, so FirstTabStop does not return it
        // either.
        control->setFocusPolicy(Qt::ClickFocus);
    } else {
        control->setFocusPolicy(Qt::StrongFocus);
    }
}

}  // namespace

FormControls BuildForm(QDialog& dialog, const DialogTemplate& tpl) {
    const QFont font = DialogFont();
    const DialogBaseUnits base = BaseUnitsOf(font);
    dialog.setFont(font);
    dialog.setWindowTitle(QString::fromUtf8(tpl.caption));
    // CustomizeWindowHint turns off the default frame hints, so the window asks for only the parts
    // named here.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint);
    dialog.setFixedSize(UnitsToPixelsX(base, tpl.cx), UnitsToPixelsY(base, tpl.cy));

    FormControls form;
    std::vector<QWidget*> behind;  // group boxes: drawn under the controls they frame
    QList<FormRadio*> group;
    // Gives each gathered button the complete list, in template order, which is the order
    // DDX_Radio counts in. With nothing gathered it does nothing, so it can be called at every
    // boundary.
    auto closeGroup = [&group] {
        for (FormRadio* radio : group) radio->SetGroup(group);
        group.clear();
    };
    for (const ControlSpec& row : tpl.controls) {
        QWidget* control = MakeControl(row, &dialog);
        control->setObjectName(QString::fromUtf8(row.name));
        ApplyFocusPolicy(control, row);
        Place(control, row, base);
        // labelRow counts rows from 1, and 0 means no label: a 3 takes its text from controls[2].
        // Screen readers then announce an edit box by its label.
        if (row.labelRow > 0 && row.labelRow <= static_cast<int>(tpl.controls.size())) {
            control->setAccessibleName(QString::fromUtf8(tpl.controls[row.labelRow - 1].text));
        }
        if (row.kind == ControlKind::Radio) {
            // The old group is closed before this button joins, so two groups can follow each
            // other directly: four radio rows with kGroupStart on the first and third make two
            // pairs.
            if ((row.style & kGroupStart) != 0) closeGroup();
            group.append(static_cast<FormRadio*>(control));
        } else if ((row.style & kGroupStart) != 0 || row.kind == ControlKind::Label) {
            // A label, or another row that starts a group, ends the radio group; a plain edit box
            // between two buttons does not.
            closeGroup();
        }
        if (row.kind == ControlKind::GroupBox) {
            // Like the dialog manager's group boxes, they let clicks through to what they frame.
            control->setAttribute(Qt::WA_TransparentForMouseEvents);
            behind.push_back(control);
        }
        form.Add(row.id, control);
    }
    // The last group may have no later row to close it.
    closeGroup();
    // lower() puts a box beneath all its siblings, so it cannot cover its contents even when the
    // template lists it after them.
    for (QWidget* box : behind) box->lower();
    return form;
}
