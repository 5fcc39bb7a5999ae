// How a traffic line reads in the panel and in a saved log: time stamp, direction, checksum mark,
// the line (bytes that are not code page 936 as hex escapes), a few words for a reply, and
// "[answer (应答)]" after a line that answers the console's sentence.
#pragma once

#include <QString>

#include "tools/traffic_recorder.h"

QString TrafficLineText(const TrafficLine& line);
// A received or sent sentence whose checksum is wrong or missing.
bool TrafficLineFlagged(const TrafficLine& line);
