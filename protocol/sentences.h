// What we send: the fixed query burst and the seven configuration sentences.
// Each builder writes one NUL-terminated sentence, "\n" included, into the caller's buffer.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "protocol/device_config.h"

inline constexpr size_t kSentenceBufferSize = 100;
using SentenceBuffer = char[kSentenceBufferSize];

// Sent in this order; the VSD query goes last because its reply ends a Read or Write cycle.
inline constexpr std::array<std::string_view, 8> kQueryBurst = {
    "$PAMC,Q,DBG,30,0,,,,,,*3C\n",
    "$PAMC,Q,MID,0,*3E\n",
    "$PAMC,Q,MOD,0,*38\n",
    "$PAMC,Q,NET,0,*21\n",
    "$PAMC,Q,VER,0,*3F\n",
    "$PAMC,Q,SRT,0,*2B\n",
    "$ECAIQ,SSD*37\n",
    "$ECAIQ,VSD*32\n",
};

void BuildMidSentence(const DeviceConfig& d, SentenceBuffer& out);
void BuildSsdSentence(const DeviceConfig& d, SentenceBuffer& out);
void BuildVsdSentence(const DeviceConfig& d, SentenceBuffer& out);
void BuildDbgSentence(const DeviceConfig& d, SentenceBuffer& out);
void BuildModSentence(const DeviceConfig& d, SentenceBuffer& out);
void BuildNetSentence(const DeviceConfig& d, SentenceBuffer& out);
void BuildSrtSentence(const DeviceConfig& d, SentenceBuffer& out);

// The builders in the order a Write sends them: MID, SSD, VSD, DBG, MOD, NET, SRT.
using SentenceBuilder = void (*)(const DeviceConfig&, SentenceBuffer&);
inline constexpr std::array<SentenceBuilder, 7> kConfigBuilders = {
    BuildMidSentence, BuildSsdSentence, BuildVsdSentence, BuildDbgSentence,
    BuildModSentence, BuildNetSentence, BuildSrtSentence,
};

// Appends "*hh\n" to a body already in `out` (NUL-terminated) and returns the sentence length.
// Also used by the simulated unit to frame its replies.
size_t FrameSentence(char* out, size_t capacity, const char* lineEnd = "\n");
