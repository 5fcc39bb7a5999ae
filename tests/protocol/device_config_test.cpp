#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "protocol/record_text.h"
#include "protocol/device_config.h"

namespace {

TEST(DeviceConfig, ConstructionValues) {
    const DeviceConfig d;
    EXPECT_EQ(d.persons, 63);
    DeviceConfig zero;
    std::memset(static_cast<void*>(&zero), 0, sizeof zero);
    zero.persons = 63;
    EXPECT_TRUE(d == zero);
}

struct CompareCase {
    const char* label;
    std::function<void(DeviceConfig&)> change;  // applied to the read-back
    int result;
};

TEST(CompareWithWritten, FirstDifferenceInComparisonOrder) {
    const CompareCase cases[] = {
        {"identical", [](DeviceConfig&) {}, kWriteSame},
        {"trailing space is not trimmed", [](DeviceConfig& d) { StoreRecordText(d.name, "ABC "); }, kWriteNameDiffers},
        {"case matters", [](DeviceConfig& d) { StoreRecordText(d.name, "abc"); }, kWriteNameDiffers},
        {"name and call sign", [](DeviceConfig& d) { StoreRecordText(d.name, "X"), StoreRecordText(d.callSign, "Y"); },
         kWriteNameDiffers},
        {"call sign only", [](DeviceConfig& d) { StoreRecordText(d.callSign, "BX12"); }, kWriteCallSignDiffers},
        {"a distance and the name", [](DeviceConfig& d) { d.dimC = 9, StoreRecordText(d.name, "X"); },
         kWriteNumberDiffers},
        {"sart number", [](DeviceConfig& d) { d.sartNumber = 1; }, kWriteNumberDiffers},
        {"transmit switch", [](DeviceConfig& d) { d.txSwitch = 0; }, kWriteNumberDiffers},
        {"voyage fields and version are not compared",
         [](DeviceConfig& d) {
             StoreRecordText(d.draught, "9.9");
             d.persons = 1;
             StoreRecordText(d.destination, "ELSEWHERE");
             StoreRecordText(d.etaTime, "000000");
             d.etaDay = 3, d.etaMonth = 4, d.navStatus = 5;
             StoreRecordText(d.version, "9999");
         },
         kWriteSame},
    };
    DeviceConfig written;
    written.mmsi = 412000001, written.imo = 9123456, written.groupId = 12, written.sartNumber = 970000001;
    written.dimA = 10, written.dimB = 20, written.dimC = 3, written.dimD = 4;
    written.shipType = 70, written.txSwitch = 1, written.tdmaMode = 1;
    StoreRecordText(written.name, "ABC");
    StoreRecordText(written.callSign, "BX123");
    RememberWritten(written);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DeviceConfig readBack = written;
        c.change(readBack);
        EXPECT_EQ(CompareWithWritten(readBack), c.result);
    }
}

TEST(RememberWritten, CopiesWholeTextArraysAndListsEveryDifference) {
    DeviceConfig d;
    std::memset(d.name, 'N', sizeof d.name - 1);
    std::memcpy(d.callSign, "AB\0CDEF", 8);
    RememberWritten(d);
    EXPECT_EQ(std::memcmp(g_lastWritten.name, d.name, sizeof d.name), 0);
    EXPECT_EQ(std::memcmp(g_lastWritten.callSign, d.callSign, sizeof d.callSign), 0);

    d.mmsi = 1, d.dimD = 2;
    StoreRecordText(d.callSign, "Z");
    const char* names[4] = {};
    ASSERT_EQ(ListWrittenDifferences(d, names, 4), 3);
    EXPECT_STREQ(names[0], "mmsi");
    EXPECT_STREQ(names[1], "dimD");
    EXPECT_STREQ(names[2], "callSign");
    EXPECT_EQ(ListWrittenDifferences(d, nullptr, 0), 3);
}

}  // namespace
