#include "tools/traffic_text.h"

#include <chrono>
#include <cstdio>

#include "presentation/line_description.h"

QString TrafficLineText(const TrafficLine& line) {
    if (line.direction == TrafficDirection::kNote) {
        return QString::fromStdString(FormatTraceNote(std::chrono::milliseconds(line.ms), line.bytes));
    }
    std::string text = FormatTraceLine(std::chrono::milliseconds(line.ms), line.direction, line.bytes);
    if (line.truncated) text += " [longer than this; the rest not kept]";
    if (line.answer) text += "  [answer (应答)]";
    return QString::fromStdString(text);  // UTF-8, every unsafe byte already a \xNN
}

bool TrafficLineFlagged(const TrafficLine& line) {
    return line.direction != TrafficDirection::kNote && DescribeLine(line.direction, line.bytes).checksum != ChecksumState::kGood;
}
