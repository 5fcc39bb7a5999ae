#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "protocol/record_text.h"
#include "protocol/device_config.h"
#include "protocol/writable_fields.h"
#include "support/device_config_printer.h"

namespace {

TEST(DeviceConfig, ConstructionValues) {
    const DeviceConfig d;
    EXPECT_EQ(d.persons, 63);
    DeviceConfig zero;
    // Zeroing the raw bytes sets every field without naming it, so a field that gained another
    // starting value would make the comparison below fail.
    std::memset(static_cast<void*>(&zero), 0, sizeof zero);
    zero.persons = 63;
    EXPECT_EQ(d, zero);
}

struct CompareCase {
    const char* label;
    std::function<void(DeviceConfig&)> change;  // applied to the read-back
    int result;
};

TEST(CompareWithWritten, FirstDifferenceInComparisonOrder) {
    // Numbers are compared first, then the name, then the call sign. A changed distance therefore
    // hides a changed name, and a changed name hides a changed call sign.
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
    // These values must differ from what the cases set: txSwitch is 1 here because its case sets
    // 0, and dimC is 3 because its case sets 9.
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

// Each compared field alone, with the result the comparison must give for it.
TEST(CompareWithWritten, EveryWritableFieldIsComparedAlone) {
    const struct {
        const char* key;
        int result;
    } expected[] = {
        {"mmsi", kWriteNumberDiffers},     {"imo", kWriteNumberDiffers},        {"dimA", kWriteNumberDiffers},
        {"dimB", kWriteNumberDiffers},     {"dimC", kWriteNumberDiffers},       {"dimD", kWriteNumberDiffers},
        {"shipType", kWriteNumberDiffers}, {"txSwitch", kWriteNumberDiffers},   {"tdmaMode", kWriteNumberDiffers},
        {"groupId", kWriteNumberDiffers},  {"sartNumber", kWriteNumberDiffers}, {"name", kWriteNameDiffers},
        {"callSign", kWriteCallSignDiffers},
    };
    ASSERT_EQ(std::size(expected), kWritableFields.size());
    DeviceConfig written;
    StoreRecordText(written.name, "ABC");
    RememberWritten(written);
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].key);
        const WritableField* f = FindWritableField(expected[i].key);
        ASSERT_NE(f, nullptr);
        DeviceConfig readBack = written;
        if (f->isText()) {
            f->setText(readBack, "Z");
        } else {
            f->setNumber(readBack, 1);
        }
        EXPECT_EQ(CompareWithWritten(readBack), expected[i].result);
        EXPECT_EQ(DifferingFields(g_lastWritten, readBack), FieldBit(*f));
    }
}

TEST(RememberWritten, CopiesWholeTextArraysAndListsEveryDifference) {
    DeviceConfig d;
    std::memset(d.name, 'N', sizeof d.name - 1);
    std::memcpy(d.callSign, "AB\0CDEF", 8);
    StoreRecordText(d.destination, "NOT COPIED");
    RememberWritten(d);
    EXPECT_EQ(std::memcmp(g_lastWritten.name, d.name, sizeof d.name), 0);
    EXPECT_EQ(std::memcmp(g_lastWritten.callSign, d.callSign, sizeof d.callSign), 0);
    EXPECT_STREQ(g_lastWritten.destination, "");

    d.mmsi = 1, d.dimD = 2;
    StoreRecordText(d.callSign, "Z");
    const FieldSet differs = DifferingFields(g_lastWritten, d);
    EXPECT_EQ(differs, FieldBits(kFieldMmsi, kFieldDimD, kFieldCallSign));
}

}  // namespace
