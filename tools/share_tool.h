// Share: every line received goes to chart software (NMEA over TCP on 127.0.0.1:10110, or where
// VELMOR_SHARE says), only while connected; receiving stays on between cycles meanwhile. A target
// that cannot be used is said in a box, and Share stays off.
#pragma once

#include <QTimer>

#include <functional>
#include <string>
#include <string_view>

#include "share/traffic_share.h"

class DialogLink;

class ShareTool {
public:
    // `shownOff` shows the tool off again (its button) when a start fails or sharing stops; `note`
    // says in the traffic where the share listens.
    ShareTool(DialogLink& dlg, std::function<void()> shownOff, std::function<void(const std::string&)> note);

    // On starts sharing, while connected; off stops it (and is harmless when it is off already).
    void Set(bool on);
    // On the receive thread, for every line received; nothing while not sharing.
    void Publish(std::string_view line) { m_share.Publish(line); }
    const TrafficShare& Share() const { return m_share; }

private:
    DialogLink& m_dlg;
    std::function<void()> m_shownOff;
    std::function<void(const std::string&)> m_note;
    TrafficShare m_share;
    QTimer m_keepSharing;  // keeps receiving on while sharing
};
