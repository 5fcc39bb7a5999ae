// The form's boxes for each writable field, in the field table's order: an edit box, or the two
// radio buttons of a switch. Hinted boxes are the ones whose values the hints judge.
#pragma once

#include <cstddef>
#include <iterator>

#include "res/control_ids.h"
#include "protocol/writable_fields.h"

struct FieldBoxes {
    WritableFieldId field;
    int ids[2];  // the second is 0 for an edit box
    bool hinted;
};

inline constexpr FieldBoxes kFieldBoxes[] = {
    {kFieldMmsi, {IDC_MMSI, 0}, true},
    {kFieldImo, {IDC_IMO, 0}, true},
    {kFieldDimA, {IDC_DIM_A, 0}, true},
    {kFieldDimB, {IDC_DIM_B, 0}, true},
    {kFieldDimC, {IDC_DIM_C, 0}, true},
    {kFieldDimD, {IDC_DIM_D, 0}, true},
    {kFieldShipType, {IDC_SHIPTYPE, 0}, true},
    {kFieldTxSwitch, {IDC_TX_ON, IDC_TX_OFF}, false},
    {kFieldTdmaMode, {IDC_SOTDMA, IDC_CSTDMA}, false},
    {kFieldGroupId, {IDC_GROUPID, 0}, false},
    {kFieldSartNumber, {IDC_SART, 0}, true},
    {kFieldName, {IDC_NAME, 0}, true},
    {kFieldCallSign, {IDC_CALLSIGN, 0}, true},
};
static_assert(std::size(kFieldBoxes) == kWritableFieldCount);

constexpr bool BoxesInFieldOrder() {
    for (size_t i = 0; i < std::size(kFieldBoxes); ++i) {
        if (kFieldBoxes[i].field != static_cast<WritableFieldId>(i)) return false;
    }
    return true;
}
static_assert(BoxesInFieldOrder());

constexpr const FieldBoxes& BoxesOf(WritableFieldId field) { return kFieldBoxes[field]; }
