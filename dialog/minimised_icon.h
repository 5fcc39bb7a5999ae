// Where a minimised window draws its icon: centred, each offset (client - icon + 1) / 2 in
// signed arithmetic, truncating toward zero (a client narrower than the icon gives a negative
// offset). Qt does not paint minimised windows; this is kept for toolkits that do.
#pragma once

constexpr int MinimisedIconOffset(int clientExtent, int iconExtent) { return (clientExtent - iconExtent + 1) / 2; }
