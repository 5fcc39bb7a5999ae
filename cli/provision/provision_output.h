// How a provision run shows each row's end and the whole: a text line or a JSON line per row,
// and a summary.
//
//   row 3	COM2	413000003	differs: mmsi, name	4.62 s
//   row 4	COM3	413000004	unverified: sent, no answer to the read-back	4.55 s
//   {"row":3,"port":"COM2","path":"/dev/ttyUSB1","result":"differs","fields":["mmsi","name"],"device":{...},"seconds":4.62}
//   {"row":4,"port":"COM3","path":"/dev/ttyUSB2","result":"unverified","fields":[...every field],"sent":{...},"device":null,"seconds":4.55}
//   {"summary":{"ok":18,"differs":1,"timeout":1,"openFailed":0,...,"unverified":1,"seconds":4.71}}
//
// "fields" names the fields not confirmed: those read back different (differs), or not carried
// whole by the read-back (unconfirmed; unverified: all of them). "device" is the record as read
// back, null when nothing was; an unverified row, whose unit may hold what was sent, carries
// that in "sent" (the writable fields, as `write --from` takes them).
#pragma once

#include <string>
#include <vector>

#include "cli/provision/provision_row.h"

struct ProvisionTally {
    int ok = 0;
    int differs = 0;
    int timeout = 0;
    int openFailed = 0;
    int notHeard = 0;
    int unconfirmed = 0;
    int incomplete = 0;
    int unverified = 0;
    bool onAirChecked = false;  // --verify-on-air: the summary says how many were not heard

    void Count(RowResult result);
    int Done() const { return ok + differs + timeout + openFailed + notHeard + unconfirmed + incomplete + unverified; }
};

// For the help: every phrase the result column can hold, "; " between them, with what a row fills
// in named in capitals ("differs: FIELDS; ..."). A test holds the lines to these.
std::string ResultPhrasesHelp();
// For the help: every word of "result" in the JSON and the report, as "\"ok\"|\"differs\"|...".
std::string ResultWordsHelp();

// Tab-separated, one line with its "\n": row, port, MMSI, result, seconds.
std::string ResultTextLine(const RowOutcome& outcome);
// One JSON object on one line, with its "\n".
std::string ResultJsonLine(const RowOutcome& outcome);
std::string SummaryJsonLine(const ProvisionTally& tally, double seconds);
// For standard error at the end of a text run.
std::string SummaryText(const ProvisionTally& tally, double seconds);
