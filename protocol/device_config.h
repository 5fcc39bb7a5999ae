// The unit's configuration as one plain record, and the write snapshot that a Write's read-back is
// compared with.
#pragma once

#include <cstdint>

struct DeviceConfig {
    uint32_t mmsi = 0;
    uint32_t imo = 0;
    char callSign[8] = {};     // up to 7 bytes of code page 936 and a NUL
    char name[21] = {};        // up to 20 bytes and a NUL
    uint16_t dimA = 0;         // bow to antenna, metres
    uint16_t dimB = 0;         // antenna to stern
    uint16_t dimC = 0;         // port side to antenna
    uint16_t dimD = 0;         // antenna to starboard
    uint8_t shipType = 0;
    char draught[6] = {};      // as received, e.g. "5.2"
    uint16_t persons = 63;
    char destination[21] = {};
    char etaTime[7] = {};      // hhmmss as received
    uint8_t etaDay = 0;
    uint8_t etaMonth = 0;
    uint8_t navStatus = 0;
    uint8_t txSwitch = 0;      // 0 transmitter on, 1 off
    uint8_t tdmaMode = 0;      // 0 SO-TDMA, 1 CS-TDMA
    uint32_t groupId = 0;      // 0..99999
    char version[10] = {};
    uint32_t sartNumber = 0;

    bool operator==(const DeviceConfig&) const = default;
};

// Results of CompareWithWritten, in the order the comparison runs.
enum WriteCompare : int {
    kWriteSame = 0,
    kWriteNumberDiffers = 1,
    kWriteNameDiffers = 2,
    kWriteCallSignDiffers = 3,
};

// The write snapshot: a record of which only the writable fields (protocol/writable_fields.h)
// are used; everything else stays as constructed. The dialog's; each velmor-cli session keeps
// a snapshot of its own, so that sessions on several ports never compare against each other's.
extern DeviceConfig g_lastWritten;

// Copies the writable fields into the snapshot, the texts as whole arrays.
void RememberWritten(const DeviceConfig& device, DeviceConfig& snapshot = g_lastWritten);
// 0 when every writable field equals its copy in the snapshot, else the first difference's
// WriteCompare result: the numbers are compared first, then the name, then the call sign.
int CompareWithWritten(const DeviceConfig& device, const DeviceConfig& snapshot = g_lastWritten);
