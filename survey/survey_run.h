// One survey as it was run: the evidence, every item judged, where and when. The command's JSON
// and text, the PDF report and the dialog's tool all take this one record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "survey/survey_items.h"

struct SurveyRun {
    SurveyEvidence evidence;
    std::vector<SurveyItemResult> items;
    std::string port;         // as the user named it
    int64_t startedUnix = 0;  // seconds since the epoch, UTC
};

// Judges the evidence into a run.
SurveyRun MakeSurveyRun(SurveyEvidence evidence, std::string port, int64_t startedUnix);

// "2027-01-04T18:04:44Z"
std::string SurveyTimeText(int64_t unixSeconds);
// The remarks block: each alarm active during the test and each text heard, one line each,
// "alarm 026: AIS: no sensor position in use", "text: AIS: internal GNSS in use".
std::vector<std::string> SurveyRemarks(const SurveyEvidence& evidence);
