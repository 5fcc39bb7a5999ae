/*
 * Turns a ship type code into a status and matching English and Chinese wording. DescribeShipType
 * settles 0 and codes above 99 first, then splits the rest into two digits. First digits 3 and 5
 * have a table with one name per code; the others join a kind from KindOf with the wording for the
 * second digit. In all the tables a null English name marks a reserved entry, and the tables are
 * constant, so calls do not affect each other.
 */
#include "presentation/ship_types.h"

namespace {

// Both names are null together. Test `english` before building a std::string from either, since a
// null pointer there is undefined behaviour.
struct Name {
    const char* english;
    const char* chinese;
};

// First digit 3 and 5: one name per code.
constexpr Name kThirties[10] = {
    {"fishing", "捕捞"},
    {"towing", "拖带"},
    {"towing, length over 200 m or breadth over 25 m", "拖带（长度超过 200 米或宽度超过 25 米）"},
    {"dredging or underwater operations", "疏浚或水下作业"},
    {"diving operations", "潜水作业"},
    {"military operations", "军事行动"},
    {"sailing", "帆船"},
    {"pleasure craft", "游艇"},
    {nullptr, nullptr},
    {nullptr, nullptr},
};

// Entries 6 and 7 are reported as kLocal by a test on codes 56 and 57 in DescribeShipType, so the
// two places must change together.
constexpr Name kFifties[10] = {
    {"pilot vessel", "引航船"},
    {"search and rescue vessel", "搜救船"},
    {"tug", "拖轮"},
    {"port tender", "港口供应船"},
    {"anti-pollution equipment", "防污染船"},
    {"law enforcement", "执法船"},
    {"spare, for local vessels", "备用，供地方船舶使用"},
    {"spare, for local vessels", "备用，供地方船舶使用"},
    {"medical transport", "医疗运输船"},
    {"non-combatant ship (RR Resolution No. 18)", "非战斗船舶（《无线电规则》第 18 号决议）"},
};

// First digits 2, 4, 6, 7, 8 and 9: a kind, and the second digit says the hazard category.
const Name* KindOf(unsigned first) {
    // `first` must be 0 to 9. Rows 3 and 5 are empty because those digits never reach this table;
    // rows 0 and 1 make codes 1 to 19 reserved.
    static constexpr Name kKinds[10] = {
        {nullptr, nullptr},
        {nullptr, nullptr},
        {"wing in ground (WIG)", "地效翼船"},
        {nullptr, nullptr},
        {"high-speed craft (HSC)", "高速船"},
        {nullptr, nullptr},
        {"passenger ship", "客船"},
        {"cargo ship", "货船"},
        {"tanker", "油轮"},
        {"other type of ship", "其他类型船舶"},
    };
    return kKinds[first].english ? &kKinds[first] : nullptr;
}

constexpr Name kSecondDigit[10] = {
    {"all ships of this type", "所有此类船舶"},
    {"hazardous category A", "危险品 A 类"},
    {"hazardous category B", "危险品 B 类"},
    {"hazardous category C", "危险品 C 类"},
    {"hazardous category D", "危险品 D 类"},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {"no additional information", "无附加信息"},
};

ShipTypeName Reserved() { return {ShipTypeStatus::kReserved, "reserved for future use", "保留，未定义"}; }

}  // namespace

ShipTypeName DescribeShipType(unsigned code) {
    if (code == 0) return {ShipTypeStatus::kNotAvailable, "not available", "未提供"};
    // This bound keeps both digits within 0 to 9, and with them every table index below.
    if (code > 99) return Reserved();
    const unsigned first = code / 10;
    const unsigned second = code % 10;
    if (first == 3 || first == 5) {
        const Name& n = (first == 3 ? kThirties : kFifties)[second];
        if (!n.english) return Reserved();
        const bool local = code == 56 || code == 57;
        return {local ? ShipTypeStatus::kLocal : ShipTypeStatus::kDefined, n.english, n.chinese};
    }
    const Name* kind = KindOf(first);
    if (!kind) return Reserved();
    const Name& detail = kSecondDigit[second];
    // The kind is still known when only the second digit is reserved: 75 gives "cargo ship,
    // reserved for future use", whereas 74 gives "cargo ship, hazardous category D".
    if (!detail.english) {
        return {ShipTypeStatus::kReserved, std::string(kind->english) + ", reserved for future use",
                std::string(kind->chinese) + "，保留，未定义"};
    }
    return {ShipTypeStatus::kDefined, std::string(kind->english) + ", " + detail.english,
            std::string(kind->chinese) + "，" + detail.chinese};
}
