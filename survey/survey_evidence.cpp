#include "survey/survey_evidence.h"

void SurveyOwnReports::AddLine(std::string_view line) {
    AisMessage m;
    if (m_decoder.Decode(line, m) != AisResult::kMessage || m.origin != AisOrigin::kOwn) return;
    switch (m.type) {
        case 1:
        case 2:
        case 3:
        case 18:
        case 19: m_position = std::move(m); break;
        case 5: m_voyage = std::move(m); break;
        case 24:
            if (m.Value(AisField::kPartNumber) == 0) {
                m_staticA = std::move(m);
            } else {
                m_staticB = std::move(m);
            }
            break;
        default: break;
    }
}

std::string SurveyWriteShortfallText(const SurveyWriteShortfall& shortfall) {
    std::string detail;  // on one line
    for (const char c : shortfall.detail) detail += c == '\n' ? std::string("; ") : std::string(1, c);
    const char* what = shortfall.differs ? "the unit read back other values than were sent: "
                       : shortfall.sent  ? "sent, but its read-back did not confirm it: "
                                         : "nothing was sent: ";
    return what + detail;
}

bool SurveyReadWhole(const BurstReceipt& receipt) {
    return MissingReplies(receipt, kAllReplies, kAllWritableFields).empty();
}

bool SurveyOwnReports::ClassB() const {
    if (m_position) return m_position->type == 18 || m_position->type == 19;
    return !m_voyage && (m_staticA || m_staticB);
}
