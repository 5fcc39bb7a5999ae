// What a survey judges from: the last Read of the unit, what a Write of this connection proved,
// and what the unit said on the air while the survey listened (its own reports, kept here whole,
// and the tracker's snapshot for the ships heard, alarms, texts and the reception check).
//
//   SurveyOwnReports own;
//   own.AddLine(line);                       // every received line
//   if (own.OnAirComplete(snapshot.reception)) stop listening;
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ais/ais_decoder.h"
#include "ais/on_air_tracker.h"
#include "protocol/device_config.h"
#include "protocol/replies.h"

// The unit's own messages (!AIVDO), the last of each kind, whole: the tracker keeps only the
// fields it shows, the survey needs every one (heading, time stamp, accuracy, RAIM, voyage data).
class SurveyOwnReports {
public:
    void AddLine(std::string_view line);

    const std::optional<AisMessage>& Position() const { return m_position; }  // 1, 2, 3, 18, 19
    const std::optional<AisMessage>& Voyage() const { return m_voyage; }      // 5
    const std::optional<AisMessage>& StaticA() const { return m_staticA; }    // 24 part A
    const std::optional<AisMessage>& StaticB() const { return m_staticB; }    // 24 part B
    // A Class B's own reports: type 18 or 19, or a static report of type 24 and none of type 5.
    bool ClassB() const;
    // The own static report is whole: type 5, or both parts of type 24.
    bool StaticHeard() const { return m_voyage.has_value() || (m_staticA.has_value() && m_staticB.has_value()); }
    // Every item judged on the air has its reports: an own position and a whole static report,
    // and reports of other stations for the reception (6.1). No need to listen longer.
    bool OnAirComplete(const ReceptionReport& reception) const {
        return m_position.has_value() && StaticHeard() && reception.reports > 0;
    }

private:
    AisDecoder m_decoder;
    std::optional<AisMessage> m_position, m_voyage, m_staticA, m_staticB;
};

// A Read whose every reply came whole with a good checksum (item 5.4).
bool SurveyReadWhole(const BurstReceipt& receipt);

// A Write of this survey (velmor-cli survey --write-check) that its read-back did not confirm.
struct SurveyWriteShortfall {
    bool differs = false;  // the unit read back other values than were sent
    bool sent = false;     // the configuration went out
    std::string detail;    // the fields that differ, or what was missing
};
// One line for both the warning and item 5.5: "nothing was sent: ...", ...
std::string SurveyWriteShortfallText(const SurveyWriteShortfall& shortfall);

struct SurveyEvidence {
    std::optional<DeviceConfig> read;  // the last Read; none when there was none
    bool readWhole = false;            // every reply of that Read came whole with a good checksum
    bool writeConfirmed = false;       // a Write of this connection was confirmed by its read-back
    std::optional<SurveyWriteShortfall> writeShortfall;  // or how the survey's own Write fell short
    std::string maker, model;          // as the surveyor gives them (UTF-8), empty when not given
    SurveyOwnReports own;
    OnAirSnapshot air;
    double listenedSeconds = 0;
};
