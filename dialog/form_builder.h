// Makes a dialog's window and controls from its template.
#pragma once

#include <QDialog>

#include "dialog_units.h"
#include "form_controls.h"
#include "form_template.h"

// Sets the dialog's font, caption, fixed size and frame, then creates the controls in template
// order: their places, styles, objectName (the ID's name), numeric ID and accessible names.
FormControls BuildForm(QDialog& dialog, const DialogTemplate& tpl);
