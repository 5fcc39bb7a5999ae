// What both front ends say when a Write's configuration went out and no read-back confirmed it:
// the unit may hold what was sent. One copy of the words, for velmor-cli's message and the
// dialog's note.
#pragma once

#include <string>
#include <string_view>

// "unverified: the configuration was sent, then THEN; read the unit to see what it holds", with
// "went out in part" for `inPart` (the port stopped taking it part way).
std::string UnverifiedWriteWords(bool inPart, std::string_view then);
// The same in Chinese, `then` given in Chinese: "未确认：配置已发送，随后THEN；请读取设备，查看其中保存的内容".
std::string UnverifiedWriteWordsChinese(bool inPart, std::string_view then);
