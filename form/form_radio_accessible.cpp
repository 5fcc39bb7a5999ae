#include "form/form_radio_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGroupBox>

#include "form/form_radio.h"

namespace {

// "&Yes" reads "Yes", "&&" reads "&".
QString WithoutMnemonic(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The character after an ampersand is copied without being tested, so "A&&B" gives "A&B";
        // an ampersand at the very end is kept.
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

class FormRadioAccessible : public QAccessibleWidget {
public:
    explicit FormRadioAccessible(FormRadio* radio) : QAccessibleWidget(radio, QAccessible::RadioButton) {
        addControllingSignal(QStringLiteral("toggled(bool)"));
    }

    QString text(QAccessible::Text t) const override {
        // Text the base class finds, such as an accessible name set on the widget, wins over the
        // caption and group title.
        const QString own = QAccessibleWidget::text(t);
        if (!own.isEmpty()) return own;
        switch (t) {
            case QAccessible::Name: return WithoutMnemonic(Radio()->text());
            case QAccessible::Description: return GroupTitle();
            default: return QString();
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = Radio()->isChecked();
        return s;
    }

    // The group's frame labels the button, so a screen reader says which group the focus entered.
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override {
        QList<QPair<QAccessibleInterface*, QAccessible::Relation>> found = QAccessibleWidget::relations(match);
        if ((match & QAccessible::Label) != 0) {
            if (QGroupBox* box = Group()) {
                if (QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(box)) {
                    found.append({frame, QAccessible::Label});
                }
            }
        }
        return found;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (widget()->isEnabled()) names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (!widget()->isEnabled()) return;
        if (action == toggleAction() || action == pressAction()) {
            Radio()->click();  // turns this one on and the rest of its group off, as a click does
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

private:
    FormRadio* Radio() const { return static_cast<FormRadio*>(widget()); }

    // The group box whose frame holds the button names the group; the buttons are its siblings.
    QGroupBox* Group() const {
        const QWidget* parent = widget()->parentWidget();
        if (parent == nullptr) return nullptr;
        const QRect mine = widget()->geometry();
        for (QGroupBox* box : parent->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
            if (box->geometry().contains(mine)) return box;
        }
        return nullptr;
    }

    QString GroupTitle() const {
        const QGroupBox* box = Group();
        return box != nullptr ? WithoutMnemonic(box->title()) : QString();
    }
};

QAccessibleInterface* FormRadioFactory(const QString& key, QObject* object) {
    // Null leaves the other classes to Qt's remaining factories.
    if (key != QLatin1String("FormRadio")) return nullptr;
    auto* radio = qobject_cast<FormRadio*>(object);
    return radio != nullptr ? new FormRadioAccessible(radio) : nullptr;
}

}  // namespace

void InstallFormRadioAccessibility() {
    // Every FormRadio constructor comes through here; the static's initializer runs on the first
    // call only.
    static const bool installed = [] {
        QAccessible::installFactory(FormRadioFactory);
        return true;
    }();
    (void)installed;
}
