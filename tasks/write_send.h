// The seven configuration sentences of a Write, built from one record and sent in the order the
// unit takes them, the same for the dialog and velmor-cli:
//
//   $PAMC,C,MID,...  $ECSSD,...  $ECVSD,...  $PAMC,C,DBG,...  $PAMC,C,MOD,...  $PAMC,C,NET,...
//   $PAMC,C,SRT,...  ─► the write snapshot (RememberWritten)
//
// Each front end keeps its own cycle around it: what it puts into the record beforehand, the
// deadline, the settle and the read-back afterwards, and what it tells the user.
#pragma once

#include <cstddef>
#include <functional>

#include "link/receive_loop.h"
#include "protocol/device_config.h"

struct WriteSend {
    size_t sent = 0;                         // sentences that went out whole
    SendOutcome ended = SendOutcome::kSent;  // kStalled or kCancelled: that sentence ended the sending
};

// What a front end adds to the sending; either may be left empty.
struct WriteSendSteps {
    // After each sentence that neither stalled nor was cancelled, with its outcome: false ends the
    // sending there (velmor-cli's check for a port gone).
    std::function<bool(SendOutcome)> afterSentence;
    // Takes the write snapshot from the record sent; empty: RememberWritten into g_lastWritten.
    std::function<void(const DeviceConfig&)> remember;
};

// Builds each sentence from `device` and sends it through `host` by `deadline`, in order; the
// first that stalls or is cancelled ends the sending, and the rest is not sent. Right after the
// seventh, or the sentence that ended the sending, the snapshot is taken.
WriteSend SendWriteSentences(ReceiveHost& host, const DeviceConfig& device, ReceiveHost::Clock::time_point deadline,
                             const WriteSendSteps& steps = {});
