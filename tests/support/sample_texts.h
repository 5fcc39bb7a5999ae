// Texts the tests give the unit, as they are on the line.
#pragma once

inline constexpr char kSeaStarGbk[] = "\xBA\xA3\xD0\xC7";  // 海星, in code page 936
