// The form's radio buttons keep their own grouping (Qt's automatic exclusivity is off, which makes
// Qt announce them as check boxes). This tells assistive technology what they are: radio
// buttons, checked or not, in the group their frame names.
#pragma once

// Installs the accessibility factory for FormRadio once per process; further calls do nothing.
void InstallFormRadioAccessibility();
