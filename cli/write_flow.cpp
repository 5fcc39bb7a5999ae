#include "cli/write_flow.h"

#include "cli/on_air_session.h"
#include "protocol/replies.h"
#include "tasks/write_rules.h"

FieldSet FieldsSetBy(const std::vector<FieldEdit>& edits) {
    FieldSet set = 0;
    for (const FieldEdit& edit : edits) {
        if (edit.field != nullptr) set |= FieldBit(*edit.field);
    }
    return set;
}

WriteFlowOutcome RunWriteFlow(OnAirSession& session, const std::vector<FieldEdit>& edits,
                              std::chrono::milliseconds timeout, int onAirSeconds) {
    WriteFlowOutcome out;
    // What the unit holds now: the fields not set, and its voyage data, go back as it said them.
    if (std::optional<CliFailure> f = session.Read(timeout)) {
        out.timeoutMessage = f->message;
        return out;
    }
    const FieldSet userSet = FieldsSetBy(edits);
    const BurstReceipt& first = session.ReadReceipt();
    const SendBackCheck check =
        CheckSendBack(GapsAfterRead(first), userSet, session.ReadRecord(), SendBackProof::kRepliesWhole);
    if (!check.Said()) {
        out.result = WriteResult::kIncomplete;
        out.missing = MissingReplies(first, RepliesNeededToSendBack(userSet), kAllWritableFields & ~userSet);
        return out;
    }
    // A text the unit reports may hold what would end its field on the way back.
    for (const UnsendableText& t : NameUnsendableTexts(session.ReadRecord(), check.unsendable)) {
        out.missing += (out.missing.empty() ? "" : "\n") + std::string("the unit's ") + std::string(t.key) + " holds " +
                       t.byte + ", which cannot be sent back: give " + std::string(t.key) + " with --set";
    }
    if (!out.missing.empty()) {
        out.result = WriteResult::kUnsendable;
        return out;
    }

    DeviceConfig wanted = session.ReadRecord();
    for (const FieldEdit& edit : edits) ApplyEdit(edit, wanted);
    out.mmsi = wanted.mmsi;
    const std::optional<CliFailure> unsent = session.SendConfiguration(wanted, timeout);
    if (unsent && !session.ConfigurationStarted()) {
        out.timeoutMessage = unsent->message;  // stopped before the first sentence: the unit was not touched
        return out;
    }
    out.sent = true;
    out.written = session.Written();
    if (unsent) {
        // A port that stopped taking the configuration part way, or a stop while sending: some of
        // it may have reached the unit, and what the unit holds is not known.
        out.result = WriteResult::kUnverified;
        out.stopped = IsStopStatus(unsent->status);
        out.stalled = !out.stopped;
        out.timeoutMessage = unsent->message;
        out.unconfirmed = kAllWritableFields;
        return out;
    }
    out.sentMs = session.MsOf(session.ConfigurationLeft());
    if (std::optional<CliFailure> f = session.Read(timeout)) {
        // The unit had it all and may have stored it: never the same as a unit not reached.
        out.result = WriteResult::kUnverified;
        out.stopped = IsStopStatus(f->status);
        out.timeoutMessage = out.stopped || session.PortLost() ? f->message : f->message + " to the read-back";
        out.unconfirmed = kAllWritableFields;
        return out;
    }

    const BurstReceipt& back = session.ReadReceipt();
    out.device = session.ReadRecord();
    const ReadBackVerdict verdict = JudgeReadBack(session.Written(), *out.device, back);
    out.differing = verdict.differing;
    out.unconfirmed = verdict.unconfirmed;
    if (out.unconfirmed != 0) out.missing = MissingReplies(back, RepliesCarrying(out.unconfirmed), out.unconfirmed);
    if (out.differing != 0) {
        out.result = WriteResult::kDiffers;
    } else if (out.unconfirmed != 0) {
        out.result = WriteResult::kUnconfirmed;
    } else if (onAirSeconds > 0) {
        out.onAir = VerifyOnAir(session, session.Written().mmsi, out.sentMs, onAirSeconds);
        out.result = out.onAir->heard ? WriteResult::kOk : WriteResult::kNotHeard;
    } else {
        out.result = WriteResult::kOk;
    }
    return out;
}
