// The hints for what a command is about to write (write --set/--from, and the rows of a plan):
// warnings only, and only about the fields the edits set, judged before any port is opened. A
// field the edits leave alone is the unit's business and is not known yet.
#pragma once

#include <vector>

#include "text/record_json.h"
#include "presentation/hints.h"

// The distances are judged as a whole (length against beam) only when all four are set; a
// single distance is judged alone, by what AIS can send. The texts of the hints are UTF-8.
std::vector<FieldHint> EditWarnings(const std::vector<FieldEdit>& edits);

// "imo: IMO 9123456: the check digit should be 3, not 6" for a warning line.
std::string HintLine(const FieldHint& hint);
