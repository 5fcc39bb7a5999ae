#include "survey/survey_run.h"

#include <ctime>

SurveyRun MakeSurveyRun(SurveyEvidence evidence, std::string port, int64_t startedUnix) {
    SurveyRun run;
    run.evidence = std::move(evidence);
    run.items = JudgeSurvey(run.evidence);
    run.port = std::move(port);
    run.startedUnix = startedUnix;
    return run;
}

std::string SurveyTimeText(int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    if (::gmtime_r(&t, &tm) == nullptr) return "1970-01-01T00:00:00Z";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

std::vector<std::string> SurveyRemarks(const SurveyEvidence& evidence) {
    std::vector<std::string> remarks;
    for (const OnAirAlarm& a : evidence.air.alarms) {
        if (a.active) remarks.push_back("alarm " + a.id + ": " + a.text);
    }
    for (const OnAirText& t : evidence.air.texts) {
        remarks.push_back((t.mmsi != 0 ? "message from " + std::to_string(t.mmsi) : std::string("text")) + ": " +
                          t.text);
    }
    return remarks;
}
