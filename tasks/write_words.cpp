#include "tasks/write_words.h"

std::string UnverifiedWriteWords(bool inPart, std::string_view then) {
    return std::string(inPart ? "unverified: the configuration went out in part, then "
                              : "unverified: the configuration was sent, then ") +
           std::string(then) + "; read the unit to see what it holds";
}

std::string UnverifiedWriteWordsChinese(bool inPart, std::string_view then) {
    return std::string(inPart ? "未确认：配置只发出了一部分，随后" : "未确认：配置已发送，随后") + std::string(then) +
           "；请读取设备，查看其中保存的内容";
}
