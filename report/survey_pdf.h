// The installation report that the ship keeps on board: one survey as a PDF of A4 pages
// (595.28 x 841.89 pt), English with Chinese, drawn with cairo and pango (no Qt, so the command
// line stays free of widgets). Every font is embedded as a subset with its Unicode map, so the
// text reads back; the family is named (WenQuanYi Micro Hei carries Latin and Chinese), so the
// page does not depend on the machine's choice of fonts; and the creation date is the survey's
// start, so two reports of the same survey compare.
//
//   header: ship, call sign, MMSI, IMO; port of registry, gross tonnage, keel laid (blank)
//   sections 1-6: each item's number, names, status, configured and on-air values, reason
//   the reception plot: the sectors' outline and the stations heard
//   interference question, remarks (alarms, texts), place, date, inspector, signature (blank)
#pragma once

#include <string>

#include "survey/survey_run.h"

inline constexpr double kReportPageWidthPt = 595.28;
inline constexpr double kReportPageHeightPt = 841.89;
// The font family every text of the report is set in.
inline constexpr const char* kReportFontFamily = "WenQuanYi Micro Hei";

// The whole PDF. False with `error` set when cairo could not make it.
bool SurveyReportPdf(const SurveyRun& run, std::string& pdf, std::string& error);
