// A stand-in for velmor-report.so that a test puts where velmor-cli must never look: when it
// is loaded, it says so.
#include "survey/report_entry.h"

extern "C" bool velmor_survey_report_pdf(const SurveyRun&, std::string&, std::string& error) {
    error = "a decoy report module ran";
    return false;
}
