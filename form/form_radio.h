// A radio button of the form. Its group is the run of buttons that the template starts with a
// group-start button; clicking one turns it on and the others of its group off, while setting a
// button from the program changes that one button only.
#pragma once

#include <QList>
#include <QRadioButton>

class FormRadio : public QRadioButton {
    Q_OBJECT
public:
    FormRadio(const QString& text, QWidget* parent);

    void SetGroup(const QList<FormRadio*>& group) { m_group = group; }
    const QList<FormRadio*>& Group() const { return m_group; }
    // Where the keyboard enters the group: the button that is on, or the first when none is.
    FormRadio* Entry();

protected:
    void nextCheckState() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QList<FormRadio*> m_group;
};
