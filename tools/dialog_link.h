// What the tools beside the form may ask of the dialog they serve, and all they may ask: the main
// dialog implements it and hands it to each tool, so no tool knows the dialog's members. Every
// call is made on the user-interface thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/device_config.h"
#include "protocol/replies.h"
#include "protocol/writable_fields.h"

class QMenu;
class QWidget;

// The port the dialog is connected on.
struct ConnectedPort {
    std::string name;    // as the dialog names it: "COM3", or the device path that was typed
    std::string device;  // the device it opened
};

// A change of the connection, as the dialog has just made it.
struct ConnectionChange {
    bool connected = false;
    // Set when the dialog let go of a port that went away: the note that says so, naming it.
    std::string lostNote;
};

// What the last Read of this connection brought (a Write's read-back is one too), and whether a
// Write of this connection was confirmed by its read-back.
struct ReadProof {
    DeviceConfig record;
    BurstReceipt receipt;  // what that Read's replies were: whole or not
    bool writeConfirmed = false;
};

class DialogLink {
public:
    // The dialog's window: the parent of the tools' widgets and the owner of their boxes.
    virtual QWidget& Window() = 0;
    // The form's control with this ID (a field's box, the Connect button, the port list).
    virtual QWidget* Control(int id) const = 0;
    // The window menu, for the tools' items; null when the dialog has none.
    virtual QMenu* WindowMenu() const = 0;

    // The connected port, or nothing while the dialog is not connected.
    virtual std::optional<ConnectedPort> Connection() const = 0;
    // `watcher` hears of the connection after every Connect click, once the command is done, and
    // whenever the dialog lets go of a port that went away.
    virtual void WatchConnection(std::function<void(const ConnectionChange&)> watcher) = 0;
    // For a tool that watches what the unit transmits: turns receiving back on after the loop
    // stopped by itself (it does after a silence). Nothing happens while the dialog is not
    // connected, or while a command of the dialog holds receiving off (a Write from its first
    // sentence to its read-back), so the tool may call it at any moment.
    virtual void KeepReceiving() = 0;

    // A console's sentence (complete, "\n" included): turns receiving on as a query burst does and
    // writes it, here on the user-interface thread. False when it did not go out whole (not
    // connected, the port took no output in a Read's time-out).
    virtual bool SendConsoleSentence(std::string_view sentence) = 0;
    // Whether a Read or Write cycle runs: from its command's start until its VSD reply or its
    // time-out. `watcher` hears of every change, on the user-interface thread.
    virtual bool CycleRunning() const = 0;
    virtual void WatchCycles(std::function<void(bool running)> watcher) = 0;

    // The record as the unit last said it (or a Write last sent it).
    virtual DeviceConfig Record() = 0;
    // The form validated as a Write validates it (the same prompts and focus), as a record: the
    // form's values over the record as last read, which gives what the form has no box for.
    // Nothing when validation failed.
    virtual std::optional<DeviceConfig> FormRecord() = 0;
    // Shows `fields` of `device` in their boxes as a Read shows them. They count as set by the
    // user, so a Write sends them.
    virtual void ShowFields(const DeviceConfig& device, FieldSet fields) = 0;
    // Nothing until a Read of this connection has ended with its VSD reply.
    virtual std::optional<ReadProof> LastRead() const = 0;

protected:
    ~DialogLink() = default;
};
