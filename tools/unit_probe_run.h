// Runs Find's concurrent probe (tasks/find_candidates.h) and puts each device's outcome in the
// dialog's words. Called off the user-interface thread; it touches no widget.
#pragma once

#include <vector>

#include "tools/unit_finder.h"

// One outcome per candidate, answering units first, otherwise in the candidates' order.
std::vector<FindOutcome> ProbeCandidates(const std::vector<FindCandidate>& candidates);
