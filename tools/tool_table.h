// The technician's tools, one row each: what kind of tool it is, what choosing it runs, and how it
// is shown and said (its button, its item in the window menu, its shortcut, what assistive
// technology is told). The tool row, the window menu and F6's round all read this table: a new
// tool is a new row here and the function its action calls.
#pragma once

#include <Qt>

#include <array>
#include <cstdint>

class DialogTools;

enum class Tool { kFind, kTraffic, kSave, kOpen, kStatus, kShare, kRecordSession, kOpenLog, kSurvey };
inline constexpr int kToolCount = 9;

enum class ToolKind : uint8_t {
    kCommand,      // a button and a menu item; choosing either runs the action once
    kToggle,       // a checkable button and a checkable menu item, kept in step
    kMenuCommand,  // menu only: an item of the window menu alone, with no button; runs once
    kMenuToggle,   // menu only, checkable: on shows that what it started still runs
};

constexpr bool HasButton(ToolKind kind) {
    return kind == ToolKind::kCommand || kind == ToolKind::kToggle;
}
constexpr bool Checkable(ToolKind kind) {
    return kind == ToolKind::kToggle || kind == ToolKind::kMenuToggle;
}

// What runs when the technician chooses the tool (a click, Space on its button, its shortcut, its
// menu item, assistive technology's action): `on` is the state chosen for a toggle, false for a
// command. A toggle with a button runs on every change of its state, so its action must take the
// state it already has calmly (a Share that could not start shows itself off: Share off again).
using ToolAction = void (*)(DialogTools& tools, bool on);

struct ToolRow {
    Tool tool;
    ToolKind kind;
    ToolAction action;
    // Enabled only while the dialog is connected; the arrows along the row pass it by (its
    // shortcut reaches it).
    bool whileConnected;
    const char* objectName;   // the button's; its menu item's is this and "Action"
    const char* caption;      // the button
    const char* menuText;     // the window menu's item
    const char* accessible;   // the accessible name
    const char* description;  // tooltip and accessible description
    QKeyCombination key;
};

// In the order of the window menu, which is the order of the row and of the arrows along it.
extern const std::array<ToolRow, kToolCount> kTools;

const ToolRow& ToolRowOf(Tool tool);
