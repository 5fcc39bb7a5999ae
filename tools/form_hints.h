// Plausibility hints beside the form's boxes: a marker right of each box that has a hint (a
// warning sign for an implausible value, an information sign for what a value says), the hint as
// the box's accessible description and tooltip, and every hint as readable text in a list in the
// column beside the form. Hints never block anything; they follow the boxes as the user types and
// as a Read or an opened file fills them.
#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <vector>

#include "presentation/hints.h"

class QLabel;
class QListWidget;
class QWidget;
class DialogLink;

// The hinted fields' boxes.
int HintedControlId(std::string_view field);

// The record as the form's boxes hold it now, for the hints: each number box that holds a
// number, the name and call sign. `readable` gets the JSON keys of the boxes that were read.
DeviceConfig RecordFromBoxes(DialogLink& dlg, std::vector<std::string_view>* readable = nullptr);

// "English — 中文"
QString HintText(const FieldHint& hint);

class FormHints : public QObject {
    Q_OBJECT
public:
    // The list and its title are made as children of `listParent`, hidden until the first hint is due.
    FormHints(DialogLink& dlg, QWidget* listParent);

    // From now on every change of a hinted box shows the hints (the form's first fill is not the
    // user's, so it shows none).
    void Arm();
    // Shows the hints now (after an Open, say) and from then on.
    void Activate();
    bool Active() const { return m_active; }
    void Recompute();
    // A note of the dialog's at the head of the list, with its text as the item's and the list's
    // accessible description; it shows the list. A later note takes its place; ClearNote ends it.
    void ShowNote(const QString& text);
    void ClearNote();
    const QString& Note() const { return m_note; }

    const std::vector<FieldHint>& Hints() const { return m_hints; }
    QListWidget* List() const { return m_list; }
    QLabel* Title() const { return m_title; }
    QLabel* Marker(int controlId) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The list was shown for the first time.
    void activated();

private:
    void OnBoxChanged();

    DialogLink& m_dlg;
    QLabel* m_title = nullptr;
    QListWidget* m_list = nullptr;
    std::map<int, QLabel*> m_markers;
    std::map<int, QString> m_baseTips;
    std::vector<FieldHint> m_hints;
    bool m_armed = false;
    bool m_active = false;
    QString m_note;
};
