// Save... and Open... of the dialog: the form as a JSON file in velmor-cli's own format, so that
// a file saved here feeds `velmor-cli write --from` and `velmor-cli read --json` opens here.
#pragma once

#include <QString>
#include <QStringList>

#include "protocol/device_config.h"

class DialogLink;

// Validates the form as a Write does (the same prompts), asks where, and writes the file through
// a temporary name. False when validation failed, the user cancelled, or the file could not be
// written (then a box says why).
bool SaveConfigurationFile(DialogLink& dlg);
// Writes the record (the form's values, validated) to `path`; an empty result, or why not.
QString WriteConfigurationFile(const DeviceConfig& record, const QString& path);

// Asks for a file and fills the form from it. Nothing is sent. A file with any problem is refused
// with one box naming the first ten problems and counting the rest, and the form stays as it was.
bool OpenConfigurationFile(DialogLink& dlg);
// The same for a given path: the problems, or an empty list when the form was filled.
QStringList LoadConfigurationFile(DialogLink& dlg, const QString& path);

// "Unit_<MMSI>.json"
QString DefaultConfigurationName(DialogLink& dlg);
