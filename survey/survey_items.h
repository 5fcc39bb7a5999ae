// The annual test's form, item by item: each row is one numbered item with its English and
// Chinese names and the function that judges it from the evidence. Everything that lists the
// items (the command's JSON and text, the report, the dialog's tool) reads this one table.
//
//   {"2.4", "Name of ship", "船名", JudgeName},
//
// Items that need an instrument or another station are rows too, with their fixed status, so
// the report names every item of the form in its order.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "survey/survey_evidence.h"

enum class SurveyStatus : uint8_t {
    kPass,
    kWarn,
    kFail,
    kNotHeard,         // the unit did not transmit what the item needs while the survey listened
    kNeedsInstrument,  // a measuring instrument judges it
    kForInspector,     // the inspector sees to it, or another station must confirm it
};
// "pass", "warn", "fail", "not-heard", "needs-instrument", "for-inspector".
std::string_view SurveyStatusName(SurveyStatus status);
// "合格", "警告", ...: the status in Chinese, for the report.
std::string_view SurveyStatusNameZh(SurveyStatus status);

// A value as configured or as transmitted, in its natural type: absent, a number, a text (UTF-8),
// or named numbers ({"A": 10, "B": 5, ...}).
struct SurveyValue {
    enum class Kind : uint8_t { kNone, kNumber, kText, kFields };
    Kind kind = Kind::kNone;
    double number = 0;
    std::string text;
    std::vector<std::pair<std::string_view, double>> fields;

    static SurveyValue None() { return {}; }
    static SurveyValue Number(double n) { return {Kind::kNumber, n, {}, {}}; }
    static SurveyValue Text(std::string t) { return {Kind::kText, 0, std::move(t), {}}; }
    static SurveyValue Fields(std::vector<std::pair<std::string_view, double>> f) {
        return {Kind::kFields, 0, {}, std::move(f)};
    }
    bool operator==(const SurveyValue&) const = default;
};
// The value as a person reads it: "" for none, "413999999", "A 10, B 5, C 3, D 2".
std::string SurveyValueText(const SurveyValue& value);

struct SurveyVerdict {
    SurveyStatus status = SurveyStatus::kForInspector;
    SurveyValue configured;
    SurveyValue onAir;
    std::string note;  // a short reason, English
};

struct SurveyItemRow {
    std::string_view id;  // the form's number, "2.4"
    std::string_view name;
    std::string_view nameZh;
    // Judges the item; null for the items whose status is fixed (`fixed`).
    SurveyVerdict (*judge)(const SurveyEvidence& evidence);
    SurveyStatus fixed = SurveyStatus::kForInspector;
};

struct SurveySection {
    char number;  // '1' .. '6'
    std::string_view name;
    std::string_view nameZh;
};

// Every item of the form, in its order.
std::span<const SurveyItemRow> SurveyItems();
// The six sections, in order.
std::span<const SurveySection> SurveySections();
const SurveyItemRow* FindSurveyItem(std::string_view id);

struct SurveyItemResult {
    const SurveyItemRow* row = nullptr;
    SurveyVerdict verdict;
};

// Every item judged, in the table's order.
std::vector<SurveyItemResult> JudgeSurvey(const SurveyEvidence& evidence);
bool AnySurveyFail(const std::vector<SurveyItemResult>& results);
// The on-air items still waiting for their reports: "own position report (3.1-3.7, 6.1)", ...
std::vector<std::string> SurveyWaitingFor(const SurveyOwnReports& own, const ReceptionReport& reception);
