// The exchange from the form: integer reading, bounds, prompts, and where the focus goes.
#include <QFileInfo>

#include "form/data_exchange.h"
#include "support/dialog_fixture.h"

namespace {

// Leading white space is skipped, then one sign may follow, then digits up to the first other
// character. A sign without a digit right after it gives no number.
TEST(ScanInt, ReadsAsPercentD) {
    struct Case {
        const char* text;
        IntScan::Kind kind;
        int32_t value;
    };
    // A value outside 32 bits is reported as too large and held at the nearer limit, so 2147483648
    // gives INT32_MAX. The value decides and not the number of digits: the 22 digits that amount
    // to 1 are accepted.
    const Case cases[] = {
        {"", IntScan::kNoNumber, 0},
        {"abc", IntScan::kNoNumber, 0},
        {"- 5", IntScan::kNoNumber, 0},
        {"+-5", IntScan::kNoNumber, 0},
        {" 7", IntScan::kNumber, 7},
        {"\t\n+42", IntScan::kNumber, 42},
        {"-1", IntScan::kNumber, -1},
        {"12AB", IntScan::kNumber, 12},
        {"0000000000000000000001", IntScan::kNumber, 1},
        {"2147483647", IntScan::kNumber, 2147483647},
        {"-2147483648", IntScan::kNumber, INT32_MIN},
        {"2147483648", IntScan::kTooLarge, INT32_MAX},
        {"-2147483649", IntScan::kTooLarge, INT32_MIN},
        {"99999999999999999999999999", IntScan::kTooLarge, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const IntScan scan = ScanInt(c.text);
        EXPECT_EQ(scan.kind, c.kind);
        // Without a number the value carries no meaning, so it is not compared.
        if (c.kind != IntScan::kNoNumber) {
            EXPECT_EQ(scan.value, c.value);
        }
    }
}

struct ValidationCase {
    const char* label;
    std::vector<std::pair<int, const char*>> texts;  // set as the program sets them
    const char* prompt;                              // nullptr: passes
    int focusId;                                     // the box focused after the prompt
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of ValidationCase.
// A failure then shows the label.
void PrintTo(const ValidationCase& c, std::ostream* os) { *os << c.label; }

class ValidationTest : public DialogTest, public ::testing::WithParamInterface<ValidationCase> {};

// Each case changes only the boxes it lists and leaves the others as the fixture set them, so
// those must be valid for the expected prompt to appear.
TEST_P(ValidationTest, ReportsTheFirstFaultyBox) {
    const ValidationCase& c = GetParam();
    for (const auto& [id, text] : c.texts) SetText(id, QString::fromUtf8(text));

    // true reads the form into the members; false, used further down, writes the members to the
    // form.
    const bool passed = m_dlg->UpdateData(true);

    // A passing case has no box and no focus to check, so it ends before m_boxes[0] is used.
    if (c.prompt == nullptr) {
        EXPECT_TRUE(passed);
        EXPECT_TRUE(m_boxes.empty());
        return;
    }
    EXPECT_FALSE(passed);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, QString::fromUtf8(c.prompt));
    EXPECT_EQ(m_boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(m_boxes[0].caption, QStringLiteral("dialog_test"));  // the executable's name
    EXPECT_EQ(FocusId(), c.focusId);
    // The whole text of the faulty box is selected, so the next typing replaces it.
    EXPECT_EQ(Edit(c.focusId)->selectedText(), Text(c.focusId));
}

const char* const kMmsiRange = "请输入一个 0 至 999999999 之间的整数。";

// The label becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. In SeveralFaultyBoxes the prompt is for IDC_DIM_B although IDC_SART is set first:
// the order of the exchange decides, not the order of setting.
INSTANTIATE_TEST_SUITE_P(
    Form, ValidationTest,
    ::testing::Values(
        ValidationCase{"EmptyMmsi", {{IDC_MMSI, ""}}, "请输入一个整数。", IDC_MMSI},
        ValidationCase{"LettersOnly", {{IDC_IMO, "AB12"}}, "请输入一个整数。", IDC_IMO},
        ValidationCase{"MmsiTooLarge", {{IDC_MMSI, "1000000000"}}, kMmsiRange, IDC_MMSI},
        ValidationCase{"MmsiUpperBound", {{IDC_MMSI, "999999999"}}, nullptr, 0},
        ValidationCase{"MmsiNegative", {{IDC_MMSI, "-1"}}, kMmsiRange, IDC_MMSI},
        ValidationCase{"SartBeyond32Bits", {{IDC_SART, "99999999999"}}, kMmsiRange, IDC_SART},
        ValidationCase{"DistanceA511", {{IDC_DIM_A, "511"}}, nullptr, 0},
        ValidationCase{"DistanceD512", {{IDC_DIM_D, "512"}}, "请输入一个 0 至 511 之间的整数。", IDC_DIM_D},
        ValidationCase{"ShipType256", {{IDC_SHIPTYPE, "256"}}, "请输入一个 0 至 255 之间的整数。", IDC_SHIPTYPE},
        ValidationCase{"GroupId100000", {{IDC_GROUPID, "100000"}}, "请输入一个 0 至 99999 之间的整数。", IDC_GROUPID},
        ValidationCase{"Name21Bytes", {{IDC_NAME, "ABCDEFGHIJKLMNOPQRSTU"}}, "输入的字符请不要多于 20 个。", IDC_NAME},
        ValidationCase{"TenChineseCharacters", {{IDC_NAME, "一二三四五六七八九十"}}, nullptr, 0},
        ValidationCase{"ElevenChineseCharacters", {{IDC_NAME, "一二三四五六七八九十百"}}, "输入的字符请不要多于 20 个。",
                       IDC_NAME},
        ValidationCase{"CallSign8Bytes", {{IDC_CALLSIGN, "ABCDEFGH"}}, "输入的字符请不要多于 7 个。", IDC_CALLSIGN},
        ValidationCase{"SeveralFaultyBoxes",
                       {{IDC_SART, ""}, {IDC_SHIPTYPE, "300"}, {IDC_DIM_B, "600"}},
                       "请输入一个 0 至 511 之间的整数。",
                       IDC_DIM_B}),
    [](const ::testing::TestParamInfo<ValidationCase>& info) { return std::string(info.param.label); });

TEST_F(DialogTest, AcceptedTextsAreReadAsNumbers) {
    SetText(IDC_MMSI, QStringLiteral("12AB"));  // pasted: digits only filters typing only
    SetText(IDC_IMO, QStringLiteral(" 7"));
    SetText(IDC_GROUPID, QStringLiteral("+00042"));
    SetText(IDC_NAME, QString::fromUtf8("一二三四五六七八九十"));
    SetText(IDC_VERSION, QStringLiteral("not a number"));  // the version box is never read
    // The texts need only start with a number: "12AB" is read as 12 and "+00042" as 42.
    ASSERT_TRUE(m_dlg->UpdateData(true));
    EXPECT_EQ(m_dlg->m_nMMSI, 12);
    EXPECT_EQ(m_dlg->m_nIMO, 7);
    EXPECT_EQ(m_dlg->m_nGroupID, 42);
    // The member holds code page 936, two bytes for each of the ten characters, which is just the
    // 20 allowed.
    EXPECT_EQ(m_dlg->m_strName, "\xD2\xBB\xB6\xFE\xC8\xFD\xCB\xC4\xCE\xE5\xC1\xF9\xC6\xDF\xB0\xCB\xBE\xC5\xCA\xAE");
}

// Members exchanged before the failing box keep their new values; the later ones are not read.
TEST_F(DialogTest, AFailureStopsTheExchangeWhereItIs) {
    SetText(IDC_MMSI, QStringLiteral("5"));
    SetText(IDC_IMO, QString());
    SetText(IDC_SART, QStringLiteral("77"));
    EXPECT_FALSE(m_dlg->UpdateData(true));
    EXPECT_EQ(m_dlg->m_nMMSI, 5);
    // The box holds 77, but the exchange stopped at the empty IMO box before it got here, so the
    // member still has its earlier 0.
    EXPECT_EQ(m_dlg->m_nSART, 0);
}

TEST_F(DialogTest, RadioGroupsReadAsButtonNumbers) {
    m_dlg->CheckDlgButton(IDC_TX_ON, 0);
    // CheckDlgButton changes just the one button, so the old choice has to be cleared before the
    // other is set.
    m_dlg->CheckDlgButton(IDC_SOTDMA, 0);
    m_dlg->CheckDlgButton(IDC_CSTDMA, 1);
    ASSERT_TRUE(m_dlg->UpdateData(true));
    EXPECT_EQ(m_dlg->m_nTxSwitch, -1);  // none on, and no message
    // Buttons are numbered from 0 within their group, so the second one reads as 1.
    EXPECT_EQ(m_dlg->m_nTdmaMode, 1);
    EXPECT_TRUE(m_boxes.empty());
}

// Towards the form there is no range test; a radio member outside its group turns both off.
TEST_F(DialogTest, ExchangeToTheFormShowsAnyValue) {
    m_dlg->m_nMMSI = -5;
    m_dlg->m_nShipType = 1000;
    // The group has two buttons, 0 and 1, so 7 selects neither.
    m_dlg->m_nTxSwitch = 7;
    m_dlg->m_nTdmaMode = 1;
    m_dlg->m_strCallSign = "AB";
    ASSERT_TRUE(m_dlg->UpdateData(false));
    EXPECT_EQ(Text(IDC_MMSI), QStringLiteral("-5"));
    EXPECT_EQ(Text(IDC_SHIPTYPE), QStringLiteral("1000"));
    EXPECT_EQ(Text(IDC_CALLSIGN), QStringLiteral("AB"));
    // A sum of 0 shows that both buttons are off.
    EXPECT_EQ(m_dlg->IsDlgButtonChecked(IDC_TX_ON) + m_dlg->IsDlgButtonChecked(IDC_TX_OFF), 0);
    EXPECT_EQ(m_dlg->IsDlgButtonChecked(IDC_SOTDMA), 0);
    EXPECT_EQ(m_dlg->IsDlgButtonChecked(IDC_CSTDMA), 1);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(DialogTest, FirstExchangeSetsTheInputLimits) {
    // No exchange is called here: the limits must already be in place when the fixture hands over
    // the dialog.
    EXPECT_EQ(Edit(IDC_NAME)->LimitText(), 20);
    EXPECT_EQ(Edit(IDC_CALLSIGN)->LimitText(), 7);
    EXPECT_EQ(Edit(IDC_MMSI)->LimitText(), 0);
}

}  // namespace
