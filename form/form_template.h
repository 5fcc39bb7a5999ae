// A dialog template: caption, size and controls, in dialog units, in template order (which is
// also the tab order). Texts are UTF-8.
#pragma once

#include <span>

enum class ControlKind { Label, Edit, PushButton, DefPushButton, GroupBox, ComboBox, Picture, Icon, Radio };

enum ControlStyle : unsigned {
    kStyleNone = 0,
    kDigitsOnly = 1u << 0,  // the keyboard enters only 0-9
    kUpperCase = 1u << 1,   // typed letters become upper case
    kGroupStart = 1u << 2,  // starts a control group (closes the radio group before it)
    kNoTabStop = 1u << 3,
};

struct ControlSpec {
    int id;
    const char* name;  // the ID's name, which becomes the widget's objectName
    ControlKind kind;
    const char* text;  // caption, or the resource path of a picture or icon
    int x, y, w, h;
    unsigned style;
    int labelRow;  // for an edit or combo box: the 1-based row of the label that names it
};

struct DialogTemplate {
    int id;
    const char* caption;
    int cx, cy;
    std::span<const ControlSpec> controls;
};

// IDD_MAIN_DIALOG.
extern const DialogTemplate kMainDialogTemplate;
