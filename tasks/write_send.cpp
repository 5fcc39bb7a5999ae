#include "tasks/write_send.h"

#include "protocol/sentences.h"

WriteSend SendWriteSentences(ReceiveHost& host, const DeviceConfig& device, ReceiveHost::Clock::time_point deadline,
                             const WriteSendSteps& steps) {
    WriteSend out;
    SentenceBuffer sentence;
    for (const SentenceBuilder build : kConfigBuilders) {
        build(device, sentence);
        const SendOutcome outcome = host.SendSentence(sentence, deadline);
        if (outcome == SendOutcome::kStalled || outcome == SendOutcome::kCancelled) {
            out.ended = outcome;
            break;
        }
        if (steps.afterSentence && !steps.afterSentence(outcome)) break;
        if (outcome == SendOutcome::kSent) ++out.sent;
    }
    if (steps.remember) {
        steps.remember(device);
    } else {
        RememberWritten(device);
    }
    return out;
}
