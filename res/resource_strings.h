// The string table: the About item's text and the data exchange's prompts.
#pragma once

#include <QString>

// The string with this ID, or an empty string when the table has none.
QString LoadResString(int id);

// The prompt `id` with "%1" and "%2" replaced, as the prompts are formatted.
QString FormatResString(int id, const QString& arg1, const QString& arg2 = QString());
