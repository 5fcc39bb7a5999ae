#include "protocol/device_config.h"

#include "protocol/writable_fields.h"

// `persons` is the one member whose default is not zero (63), hence the lambda.
DeviceConfig g_lastWritten = [] {
    DeviceConfig snapshot;
    snapshot.persons = 0;  // nothing but the writable fields is ever set in the snapshot
    return snapshot;
}();

void CopyWritableFields(DeviceConfig& to, const DeviceConfig& from) {
    for (const WritableField& f : kWritableFields) f.copy(to, from);
}

std::string FieldKeys(FieldSet fields, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < kWritableFields.size(); ++i) {
        if ((fields & FieldBit(i)) == 0) continue;
        if (!out.empty()) out += separator;
        out += kWritableFields[i].key;
    }
    return out;
}

FieldSet FieldsOutOfBounds(const DeviceConfig& device) {
    FieldSet out = 0;
    for (size_t i = 0; i < kWritableFields.size(); ++i) {
        const WritableField& f = kWritableFields[i];
        if (!f.isText() && f.number(device) > f.max) out |= FieldBit(i);
    }
    return out;
}

FieldSet DifferingFields(const DeviceConfig& written, const DeviceConfig& readBack) {
    FieldSet set = 0;
    for (size_t i = 0; i < kWritableFields.size(); ++i) {
        if (!kWritableFields[i].equal(written, readBack)) set |= FieldBit(i);
    }
    return set;
}

void RememberWritten(const DeviceConfig& d, DeviceConfig& snapshot) { CopyWritableFields(snapshot, d); }

int CompareWithWritten(const DeviceConfig& d, const DeviceConfig& snapshot) {
    for (const WritableField& f : kWritableFields) {
        if (!f.equal(snapshot, d)) return f.differs;
    }
    return kWriteSame;
}
