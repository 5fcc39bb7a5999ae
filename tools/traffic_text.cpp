#include "tools/traffic_text.h"

#include <chrono>
#include <cstdio>

#include "presentation/line_description.h"

namespace {

TrafficDirection DirectionOf(const TrafficLine& line) {
    return line.kind == TrafficKind::kSent ? TrafficDirection::kSent : TrafficDirection::kReceived;
}

}  // namespace

QString TrafficLineText(const TrafficLine& line) {
    if (line.kind == TrafficKind::kNote) {
        return QString::fromStdString(FormatTraceNote(std::chrono::milliseconds(line.ms), line.bytes));
    }
    std::string text = FormatTraceLine(std::chrono::milliseconds(line.ms), DirectionOf(line), line.bytes);
    if (line.truncated) text += " [longer than this; the rest not kept]";
    return QString::fromStdString(text);  // UTF-8, every unsafe byte already a \xNN
}

bool TrafficLineFlagged(const TrafficLine& line) {
    return line.kind != TrafficKind::kNote && DescribeLine(DirectionOf(line), line.bytes).checksum != ChecksumState::kGood;
}
