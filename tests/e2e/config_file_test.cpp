// Save... and Open... against the simulated unit, in velmor-cli's JSON.
#include <QDir>

#include "text/record_json.h"
#include "tools/config_file.h"
#include "tools/form_hints.h"
#include "protocol/record_text.h"
#include "support/device_config_printer.h"
#include "tools_e2e_fixture.h"

namespace {

using ConfigFileTest = ToolsEndToEndTest;

// Every box and radio button of the form, to see that it did not change.
struct FormState {
    std::vector<QString> texts;
    std::vector<bool> checks;
    bool operator==(const FormState&) const = default;
};

FormState StateOf(CvelmorDlg& dlg) {
    FormState s;
    for (int id : {IDC_MMSI, IDC_IMO, IDC_CALLSIGN, IDC_NAME, IDC_SHIPTYPE, IDC_DIM_A, IDC_DIM_B, IDC_DIM_C, IDC_DIM_D,
                   IDC_GROUPID, IDC_VERSION, IDC_SART}) {
        s.texts.push_back(ControlText(dlg.GetDlgItem(id)));
    }
    for (int id : {IDC_TX_ON, IDC_TX_OFF, IDC_SOTDMA, IDC_CSTDMA}) s.checks.push_back(dlg.IsDlgButtonChecked(id) == 1);
    return s;
}

// A unit read, saved, changed on the form, opened again, written: the unit ends with what was saved,
// and the file is velmor-cli's JSON of the unit.
TEST_F(ConfigFileTest, SaveThenOpenRoundTripsAndOpenSendsNothingUntilWrite) {
    DeviceConfig unit = DefaultSimConfig();
    StoreRecordText(unit.name, "\xBA\xA3\xD0\xC7 1");  // 海星 1
    unit.txSwitch = 1;
    unit.groupId = 7;
    m_unit->SetConfig(unit);
    Connect();
    ReadUnit();

    m_answer = PathIn("unit.json");
    QTest::keyClick(m_dlg->GetDlgItem(IDC_MMSI), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(m_prompts.size(), 1u);
    EXPECT_TRUE(m_prompts[0].save);
    EXPECT_EQ(QFileInfo(m_prompts[0].suggestion).fileName(), QStringLiteral("Unit_412345678.json"));
    const QByteArray saved = ReadAll(m_answer);
    EXPECT_EQ(saved.toStdString(), JsonLine(DeviceToJson(unit))) << "exactly what velmor-cli read --json prints";
    EXPECT_TRUE(saved.contains("\"name\": \"海星 1\""));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("unit.json")}) << "no temporary left";
    const RecordEdits forCli = EditsFromJsonFile(m_answer.toStdString());  // what write --from reads
    ASSERT_TRUE(forCli.ok());
    EXPECT_EQ(forCli.edits.size(), size_t{kWritableFieldCount});

    const FormState read = StateOf(*m_dlg);
    SetText(IDC_MMSI, QStringLiteral("413000001"));
    SetText(IDC_NAME, QStringLiteral("OTHER"));
    SetText(IDC_GROUPID, QStringLiteral("99"));
    Click(IDC_TX_ON);
    const size_t linesBefore = m_unit->ReceivedLines().size();

    QTest::keyClick(m_dlg->GetDlgItem(IDC_MMSI), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(m_prompts.size(), 2u);
    EXPECT_FALSE(m_prompts[1].save);
    EXPECT_EQ(StateOf(*m_dlg), read) << "the form shows the file as a Read showed the unit";
    EXPECT_EQ(m_boxes.size(), 1u);

    m_unit->SetConfig(DefaultSimConfig());  // another unit on the same cable
    Click(IDC_WRITE);
    ASSERT_TRUE(WaitForBoxes(2));
    EXPECT_EQ(LastBox(), QStringLiteral("Successful Writing!!"));
    // Open sent nothing: after the Read come the Write's sentences and its read-back, and no more.
    const std::vector<std::string> lines = m_unit->ReceivedLines();
    ASSERT_EQ(lines.size(), linesBefore + kConfigBuilders.size() + kQueryBurst.size());
    EXPECT_TRUE(lines[linesBefore].starts_with("$PAMC,C,MID,")) << lines[linesBefore];
    DeviceConfig written = m_unit->Config();
    EXPECT_STREQ(written.name, unit.name);
    EXPECT_EQ(written.txSwitch, 1);
    EXPECT_EQ(written.groupId, 7u);
}

// What `velmor-cli read --json` printed for some unit opens as it is; only the writable fields land.
TEST_F(ConfigFileTest, OpensVelmorCliReadJson) {
    DeviceConfig other = DefaultSimConfig();
    other.mmsi = 2579;
    other.imo = 9074729;
    other.dimC = 11;
    other.tdmaMode = 1;
    StoreRecordText(other.callSign, "BX9");
    StoreRecordText(other.version, "9999");
    m_answer = PathIn("read.json");
    ASSERT_TRUE(WriteAll(m_answer, QByteArray::fromStdString(JsonLine(DeviceToJson(other)))));

    EXPECT_TRUE(Tools().OpenConfiguration());
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(Text(IDC_MMSI), QStringLiteral("000002579"));
    EXPECT_EQ(Text(IDC_IMO), QStringLiteral("009074729"));
    EXPECT_EQ(Text(IDC_CALLSIGN), QStringLiteral("BX9"));
    EXPECT_EQ(Text(IDC_DIM_C), QStringLiteral("11"));
    EXPECT_EQ(Text(IDC_SHIPTYPE), QStringLiteral("30"));
    EXPECT_TRUE(Checked(IDC_CSTDMA));
    EXPECT_FALSE(Checked(IDC_SOTDMA));
    EXPECT_EQ(Text(IDC_VERSION), QString()) << "the version describes a unit; it is not the form's to take";
    EXPECT_TRUE(Tools().Hints()->Active()) << "an opened file is judged at once";
}

// A file with several faults: one box names each, and the form stays exactly as it was.
TEST_F(ConfigFileTest, ABadFileIsRefusedWithEveryProblemAndTheFormUnchanged) {
    Connect();
    ReadUnit();
    const FormState before = StateOf(*m_dlg);
    m_answer = PathIn("bad.json");
    ASSERT_TRUE(WriteAll(m_answer, R"({"mmsi": 413000001, "shiptype": 70, "dimB": 600, "name": 5, "callSign": "BX1"})"));
    m_boxes.clear();

    EXPECT_FALSE(Tools().OpenConfiguration());
    ASSERT_EQ(m_boxes.size(), 1u);
    const QString box = m_boxes[0].text;
    EXPECT_TRUE(box.contains(m_answer));
    const QStringList problems = box.section(QStringLiteral("\n• "), 1).split(QStringLiteral("\n• "));
    ASSERT_EQ(problems.size(), 3) << box.toStdString();
    EXPECT_TRUE(problems[0].contains(QStringLiteral("shiptype")));
    EXPECT_TRUE(problems[1].contains(QStringLiteral("dimB")));
    EXPECT_TRUE(problems[2].contains(QStringLiteral("name")));
    EXPECT_EQ(StateOf(*m_dlg), before);

    m_answer = PathIn("missing.json");
    m_boxes.clear();
    EXPECT_FALSE(Tools().OpenConfiguration());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(StateOf(*m_dlg), before);
}

// A file nested 100000 deep, and one with thousands of problems: each is refused with one box
// that fits on the screen, and what the user typed stays on the form.
TEST_F(ConfigFileTest, HostileFilesAreRefusedWithOneShortBoxAndTheFormKept) {
    Connect();
    ReadUnit();
    SetText(IDC_MMSI, QStringLiteral("413000001"));
    const FormState before = StateOf(*m_dlg);
    const QByteArray deep = "{\"version\": " + QByteArray(100000, '[') + QByteArray(100000, ']') + ", \"mmsi\": 1}";
    QByteArray many = "{";
    for (int i = 0; i < 3000; ++i) many += "\"colour" + QByteArray::number(i) + "\": 1, ";
    many += "\"mmsi\": 1}";
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList shown;  // the problems the box names, each the start of one
        const char* more;   // the line that counts the rest, or nullptr
    } cases[] = {
        {"deep.json", deep, {QStringLiteral("nested more than 64 deep, not a record")}, nullptr},
        {"many.json", many,
         [] {
             QStringList first;
             for (int i = 0; i < 10; ++i) first << QStringLiteral("'colour%1' is no field of the record").arg(i);
             return first;
         }(),
         "… and 2990 more (另有 2990 个问题)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_answer = PathIn(c.name);
        ASSERT_TRUE(WriteAll(m_answer, c.bytes));
        m_boxes.clear();
        EXPECT_FALSE(Tools().OpenConfiguration());
        ASSERT_EQ(m_boxes.size(), 1u);
        QString list = m_boxes[0].text.section(QStringLiteral("\n• "), 1);
        if (c.more != nullptr) {
            const QString more = QStringLiteral("\n") + QString::fromUtf8(c.more);
            ASSERT_TRUE(list.endsWith(more)) << m_boxes[0].text.right(200).toStdString();
            list.chop(more.size());
        }
        EXPECT_EQ(list.split(QStringLiteral("\n• ")), c.shown);
        EXPECT_EQ(StateOf(*m_dlg), before);
    }
}

// Save validates the form as Write does: the same prompt, on the same box, and no file.
TEST_F(ConfigFileTest, SaveOfAnInvalidFormPromptsAndWritesNothing) {
    SetText(IDC_DIM_A, QStringLiteral("512"));
    m_answer = PathIn("never.json");
    EXPECT_FALSE(Tools().SaveConfiguration());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, QString::fromUtf8("请输入一个 0 至 511 之间的整数。"));
    EXPECT_TRUE(m_prompts.empty());
    EXPECT_FALSE(QFile::exists(m_answer));
}

}  // namespace
