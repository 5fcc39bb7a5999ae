// velmor-report.so: the report for velmor-cli, which loads it only to write one.
#include "report/survey_pdf.h"
#include "survey/report_entry.h"

extern "C" bool velmor_survey_report_pdf(const SurveyRun& run, std::string& pdf, std::string& error) {
    return SurveyReportPdf(run, pdf, error);
}

// The module's entry has the type velmor-cli calls it by.
[[maybe_unused]] static constexpr SurveyReportEntry kEntry = velmor_survey_report_pdf;
