#include "device_config.h"

#include <cstring>

#include "record_text.h"

WrittenSnapshot g_lastWritten;

void RememberWritten(const DeviceConfig& d) {
    g_lastWritten.mmsi = d.mmsi;
    g_lastWritten.imo = d.imo;
    std::memcpy(g_lastWritten.name, d.name, sizeof g_lastWritten.name);
    std::memcpy(g_lastWritten.callSign, d.callSign, sizeof g_lastWritten.callSign);
    g_lastWritten.dimA = d.dimA;
    g_lastWritten.dimB = d.dimB;
    g_lastWritten.dimC = d.dimC;
    g_lastWritten.dimD = d.dimD;
    g_lastWritten.shipType = d.shipType;
    g_lastWritten.txSwitch = d.txSwitch;
    g_lastWritten.tdmaMode = d.tdmaMode;
    g_lastWritten.groupId = d.groupId;
    g_lastWritten.sartNumber = d.sartNumber;
}

int ListWrittenDifferences(const DeviceConfig& d, const char** names, int capacity) {
    const WrittenSnapshot& w = g_lastWritten;
    // Comparison order: the numbers, then the name, then the call sign.
    const struct {
        const char* name;
        bool differs;
    } fields[] = {
        {"mmsi", d.mmsi != w.mmsi},
        {"imo", d.imo != w.imo},
        {"dimA", d.dimA != w.dimA},
        {"dimB", d.dimB != w.dimB},
        {"dimC", d.dimC != w.dimC},
        {"dimD", d.dimD != w.dimD},
        {"shipType", d.shipType != w.shipType},
        {"txSwitch", d.txSwitch != w.txSwitch},
        {"tdmaMode", d.tdmaMode != w.tdmaMode},
        {"groupId", d.groupId != w.groupId},
        {"sartNumber", d.sartNumber != w.sartNumber},
        {"name", RecordText(d.name) != RecordText(w.name)},
        {"callSign", RecordText(d.callSign) != RecordText(w.callSign)},
    };
    int count = 0;
    for (const auto& f : fields) {
        if (!f.differs) continue;
        if (count < capacity && names != nullptr) names[count] = f.name;
        ++count;
    }
    return count;
}

int CompareWithWritten(const DeviceConfig& d) {
    const char* first = nullptr;
    if (ListWrittenDifferences(d, &first, 1) == 0) return kWriteSame;
    const std::string_view field(first);
    if (field == "name") return kWriteNameDiffers;
    if (field == "callSign") return kWriteCallSignDiffers;
    return kWriteNumberDiffers;
}
