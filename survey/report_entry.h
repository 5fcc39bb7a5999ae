// The installation report's entry point, as the module that draws it exports it. velmor-cli
// loads that module (velmor-report.so) only when it writes a report: cairo brings the X client
// libraries with it, and the command line otherwise needs nothing of a display.
#pragma once

#include <string>

#include "survey/survey_run.h"

// As SurveyReportPdf (report/survey_pdf.h): the whole PDF, or false with `error` set.
using SurveyReportEntry = bool (*)(const SurveyRun& run, std::string& pdf, std::string& error);
inline constexpr const char* kSurveyReportEntryName = "velmor_survey_report_pdf";
// The module's file name; velmor-cli looks for it in one folder only, given by its own location.
inline constexpr const char* kSurveyReportModuleName = "velmor-report.so";
