// IDD_MAIN_DIALOG, 399 x 349 units.
#include "form/form_template.h"
#include "res/resource.h"
#include "res/control_ids.h"

namespace {

using K = ControlKind;
// For number boxes that take both styles: MMSI, IMO, ship type, group ID and SART number. The four
// distance boxes and the version box take kDigitsOnly alone. The style does not set a range: for
// the boxes that DoDataExchange reads, the bounds are tested there, from 0 to the writable field's
// maximum. Leading zeros are digits too, so an MMSI of 1234, which a reply shows as 000001234,
// fits this style.
constexpr unsigned kDigitsUpper = kDigitsOnly | kUpperCase;
// For the button that opens a radio pair, IDC_TX_ON and IDC_SOTDMA; the second button of each pair
// has kNoTabStop without the group start. DoDataExchange hands DDX_Radio only the first button's
// ID, so each pair must stay together with its first button ahead. The group start on IDC_SOTDMA
// also parts the mode pair from the TX pair earlier in the table. Order carries meaning: the first
// button stands for 0 in the record, as ShowTxSwitch and ShowTdmaMode have it.
constexpr unsigned kRadioFirst = kGroupStart | kNoTabStop;

// clang-format off
constexpr ControlSpec kControls[] = {
    {IDC_STATIC,   "IDC_STATIC",   K::Label,      "MMSI Number (MMSI 编号)",          23,  72,  91, 14, kStyleNone, 0},
    {IDC_MMSI,     "IDC_MMSI",     K::Edit,       "",                                 131, 69, 159, 14, kDigitsUpper, 1},
    {IDC_STATIC,   "IDC_STATIC",   K::Label,      "Call Sign (呼号)",                 23, 106,  91, 14, kStyleNone, 0},
    {IDC_STATIC,   "IDC_STATIC",   K::Label,      "IMO (IMO编号)",                    23, 125,  91, 14, kStyleNone, 0},
    {IDC_STATIC,   "IDC_STATIC",   K::Label,      "Name (船名)",                      23, 142,  91, 14, kStyleNone, 0},
    {IDC_STATIC,   "IDC_STATIC",   K::Label,      "Ship Type (船类型)",               23, 181,  60, 14, kStyleNone, 0},
    {IDC_STATIC,   "IDC_STATIC",   K::Label,      "Distance A (距离A)",               23, 198,  60, 14, kStyleNone, 0},
    {IDC_STATIC,   "IDC_STATIC",   K::Label,      "Distance B (距离B)",               23, 217,  58, 14, kStyleNone, 0},
    {IDC_STATIC,   "IDC_STATIC",   K::Label,      "Distance C (距离C)",               23, 234,  58, 14, kStyleNone, 0},
    {IDC_STATIC,   "IDC_STATIC",   K::Label,      "Distance D (距离D)",               23, 253,  61, 14, kStyleNone, 0},
    {IDC_READ,     "IDC_READ",     K::PushButton, "Read(读取)",                       34, 321,  45, 16, kStyleNone, 0},
    {IDC_WRITE,    "IDC_WRITE",    K::PushButton, "Write(写入)",                      120, 321, 45, 16, kStyleNone, 0},
    {IDC_CALLSIGN, "IDC_CALLSIGN", K::Edit,       "",                                 131, 104, 159, 14, kUpperCase, 3},
    {IDC_IMO,      "IDC_IMO",      K::Edit,       "",                                 131, 122, 159, 14, kDigitsUpper, 4},
    {IDC_NAME,     "IDC_NAME",     K::Edit,       "",                                 131, 140, 159, 14, kUpperCase, 5},
    {IDC_SHIPTYPE, "IDC_SHIPTYPE", K::Edit,       "",                                 91, 178,  37, 14, kDigitsUpper, 6},
    {IDC_DIM_A,    "IDC_DIM_A",    K::Edit,       "",                                 91, 198,  37, 14, kDigitsOnly, 7},
    {IDC_DIM_B,    "IDC_DIM_B",    K::Edit,       "",                                 91, 215,  37, 14, kDigitsOnly, 8},
    {IDC_DIM_C,    "IDC_DIM_C",    K::Edit,       "",                                 91, 234,  37, 14, kDigitsOnly, 9},
    {IDC_DIM_D,    "IDC_DIM_D",    K::Edit,       "",                                 91, 251,  37, 14, kDigitsOnly, 10},
    {IDC_STATIC,   "IDC_STATIC",   K::GroupBox,   "AIS information(信息)",            7,  58, 362, 252, kNoTabStop, 0},
    {IDC_STATIC,   "IDC_STATIC",   K::GroupBox,   "Serial(串口)",                     18, 14, 207, 40, kNoTabStop, 0},
    {IDC_STATIC,   "IDC_STATIC",   K::Label,      "Serial port",                      35, 33,  40, 14, kStyleNone, 0},
    {IDC_CONNECT,  "IDC_CONNECT",  K::PushButton, "NOT Connect(未连接)",              137, 30, 80, 14, kStyleNone, 0},
    {IDC_PORT,     "IDC_PORT",     K::ComboBox,   "",                                 77, 30,  48, 92, kStyleNone, 23},
    {IDC_STATIC,   "IDC_STATIC",   K::Picture,    kShipOutlinePath,                   141, 178, 143, 69, kStyleNone, 0},
    {IDC_STATIC,   "IDC_STATIC",   K::GroupBox,   "TX Switch(上报开关)",              147, 246, 155, 25, kNoTabStop, 0},
    {IDC_TX_ON,    "IDC_TX_ON",    K::Radio,      "TX_ON (开启发射)",                 151, 256, 74, 10, kRadioFirst, 0},
    {IDC_TX_OFF,   "IDC_TX_OFF",   K::Radio,      "TX_OFF (关闭发射)",                225, 256, 72, 10, kNoTabStop, 0},
    {IDC_STATIC,   "IDC_STATIC",   K::Label,      "Tracking Group ID(网位仪组编号)",  23, 161, 105, 14, kStyleNone, 0},
    {IDC_GROUPID,  "IDC_GROUPID",  K::Edit,       "",                                 130, 158, 161, 14, kDigitsUpper, 30},
    {IDC_STATIC,   "IDC_STATIC",   K::GroupBox,   "Mode(发射模式)",                   146, 275, 155, 26, kNoTabStop, 0},
    {IDC_SOTDMA,   "IDC_SOTDMA",   K::Radio,      "SO-TDMA",                          152, 287, 46, 10, kRadioFirst, 0},
    {IDC_CSTDMA,   "IDC_CSTDMA",   K::Radio,      "CS-TDMA",                          226, 285, 72, 10, kNoTabStop, 0},
    {IDC_STATIC,   "IDC_STATIC",   K::Label,      "Version( 版本号)",                 22, 270,  61, 14, kStyleNone, 0},
    {IDC_VERSION,  "IDC_VERSION",  K::Edit,       "",                                 90, 267,  37, 14, kDigitsOnly, 35},
    {IDC_STATIC,   "IDC_STATIC",   K::Label,      "SART Number (SART 编号)",          22,  89,  91, 14, kStyleNone, 0},
    {IDC_SART,     "IDC_SART",     K::Edit,       "",                                 131, 87, 159, 14, kDigitsUpper, 37},
};
// clang-format on

}  // namespace

// The size is in the same units as the table's places, and the dialog's size is fixed, so every
// control has to fit inside it. The widest reach is the AIS group box, 7 + 362 = 369 of 399, and
// the lowest is the Read and Write row, 321 + 16 = 337 of 349. Labels, group boxes and the picture
// share IDC_STATIC, so an ID lookup cannot single one out. IDC_VERSION is filled by a reply but
// has no step in DoDataExchange, so its text never enters the record that FormRecord builds.
const DialogTemplate kMainDialogTemplate = {IDD_MAIN_DIALOG, "velmor", 399, 349, kControls};
