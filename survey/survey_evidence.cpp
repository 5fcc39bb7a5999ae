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

bool SurveyReadWhole(const BurstReceipt& receipt) {
    return MissingReplies(receipt, kAllReplies, kAllWritableFields).empty();
}

bool SurveyOwnReports::ClassB() const {
    if (m_position) return m_position->type == 18 || m_position->type == 19;
    return !m_voyage && (m_staticA || m_staticB);
}
