// libFuzzer entry for the configuration-file reader that `write --from`, `provision --from` and the
// dialog's Open share: the input is the file's bytes, copied to a heap block of exactly its size.
// Properties: nothing crashes, however deep the nesting; a refused file gives no edits and names
// each problem; an accepted file nests no deeper than the limit and gives only values that pass
// their field's checks; the record those values make, saved as the dialog and `read --json`
// save it, reads back to the same values.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "text/record_json.h"
#include "protocol/wire_text.h"

namespace {

[[noreturn]] void Violated(const char* what, int line) {
    std::fprintf(stderr, "config_file_fuzz.cpp:%d: property violated: %s\n", line, what);
    std::abort();
}
#define CONFIG_REQUIRE(cond) ((cond) ? void() : Violated(#cond, __LINE__))

constexpr int kNestingLimit = 64;

// The deepest nesting of arrays and objects outside strings, as a plain model of JSON's lexing.
int DeepestNesting(std::string_view text) {
    text = text.substr(0, text.find('\0'));  // the JSON reader's input ends at a NUL
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

void CheckEdit(const FieldEdit& e) {
    CONFIG_REQUIRE(e.field != nullptr);
    if (e.field->isText()) {
        CONFIG_REQUIRE(e.gbk.size() <= e.field->max);
        CONFIG_REQUIRE(!FirstUnsendableByte(e.gbk).has_value());
    } else {
        CONFIG_REQUIRE(e.number <= e.field->max);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::unique_ptr<char[]> bytes(new char[size == 0 ? 1 : size]);
    if (size != 0) std::memcpy(bytes.get(), data, size);
    const std::string_view text(bytes.get(), size);

    const RecordEdits read = EditsFromJsonText(text);
    if (!read.ok()) {
        CONFIG_REQUIRE(read.edits.empty());
        for (const EditProblem& p : read.problems) {
            CONFIG_REQUIRE(!p.message.empty());
            if (p.kind == EditProblemKind::kNotJson) CONFIG_REQUIRE(p.key.empty());
            // A refusal for depth is one the model agrees with.
            if (p.message.starts_with("nested more than")) {
                CONFIG_REQUIRE(read.problems.size() == 1);
                CONFIG_REQUIRE(DeepestNesting(text) > kNestingLimit);
            }
        }
        return 0;
    }
    CONFIG_REQUIRE(DeepestNesting(text) <= kNestingLimit);
    for (const FieldEdit& e : read.edits) CheckEdit(e);

    // Saved and opened again: the same writable values.
    DeviceConfig record;
    ApplyEdits(read.edits, record);
    const RecordEdits again = EditsFromJsonText(JsonLine(DeviceToJson(record)));
    CONFIG_REQUIRE(again.ok());
    CONFIG_REQUIRE(again.edits.size() == kWritableFields.size());
    DeviceConfig reread;
    ApplyEdits(again.edits, reread);
    for (const WritableField& f : kWritableFields) CONFIG_REQUIRE(f.equal(record, reread));
    return 0;
}
