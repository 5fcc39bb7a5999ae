// Makes a dialog's window and controls from its template.
#pragma once

#include <QDialog>

#include "form/dialog_units.h"
#include "form/form_controls.h"
#include "form/form_template.h"

// Sets the dialog's font, caption, fixed size and frame, then creates the controls in template
// order: their places, styles, objectName (the ID's name), numeric ID and accessible names.
FormControls BuildForm(QDialog& dialog, const DialogTemplate& tpl);
