// The form's data exchange: the one place that maps controls and members.
#include "dialog/cvelmor_dlg.h"
#include "form/data_exchange.h"
#include "protocol/writable_fields.h"

namespace {

// The bounds come from the table of writable fields; the steps and their order are the form's.
constexpr int32_t Max(WritableFieldId id) { return static_cast<int32_t>(Writable(id).max); }

}  // namespace

bool CvelmorDlg::UpdateData(bool bSaveAndValidate) {
    return CallOnUiThread<bool>(
        [this, bSaveAndValidate] {
            CDataExchange dx(this, bSaveAndValidate);
            return DoDataExchange(&dx);
        },
        false);
}

// Each range test directly follows the reading of its own box, so a failure points at it; the
// first failure ends the exchange.
bool CvelmorDlg::DoDataExchange(CDataExchange* pDX) {
    return DDX_Control(pDX, IDC_PORT, m_comboPort) &&
           DDX_Text(pDX, IDC_MMSI, m_nMMSI) && DDV_MinMaxInt(pDX, m_nMMSI, 0, Max(kFieldMmsi)) &&
           DDX_Text(pDX, IDC_IMO, m_nIMO) && DDV_MinMaxInt(pDX, m_nIMO, 0, Max(kFieldImo)) &&
           DDX_Text(pDX, IDC_DIM_A, m_nDimension[0]) && DDV_MinMaxInt(pDX, m_nDimension[0], 0, Max(kFieldDimA)) &&
           DDX_Text(pDX, IDC_DIM_B, m_nDimension[1]) && DDV_MinMaxInt(pDX, m_nDimension[1], 0, Max(kFieldDimB)) &&
           DDX_Text(pDX, IDC_DIM_C, m_nDimension[2]) && DDV_MinMaxInt(pDX, m_nDimension[2], 0, Max(kFieldDimC)) &&
           DDX_Text(pDX, IDC_DIM_D, m_nDimension[3]) && DDV_MinMaxInt(pDX, m_nDimension[3], 0, Max(kFieldDimD)) &&
           DDX_Text(pDX, IDC_NAME, m_strName) && DDV_MaxChars(pDX, m_strName, Max(kFieldName)) &&
           DDX_Text(pDX, IDC_CALLSIGN, m_strCallSign) && DDV_MaxChars(pDX, m_strCallSign, Max(kFieldCallSign)) &&
           DDX_Text(pDX, IDC_SHIPTYPE, m_nShipType) && DDV_MinMaxInt(pDX, m_nShipType, 0, Max(kFieldShipType)) &&
           DDX_Radio(pDX, IDC_TX_ON, m_nTxSwitch) &&
           DDX_Text(pDX, IDC_GROUPID, m_nGroupID) && DDV_MinMaxInt(pDX, m_nGroupID, 0, Max(kFieldGroupId)) &&
           DDX_Radio(pDX, IDC_SOTDMA, m_nTdmaMode) &&
           DDX_Text(pDX, IDC_SART, m_nSART) && DDV_MinMaxInt(pDX, m_nSART, 0, Max(kFieldSartNumber));
}

// The form's member for each writable field. The steps above name the members in the form's
// order; everything else that moves members and record walks this, by the field table's rows.
std::array<CvelmorDlg::FormValue, kWritableFieldCount> CvelmorDlg::FormValues() {
    return {{
        {kFieldMmsi, &m_nMMSI, nullptr},
        {kFieldImo, &m_nIMO, nullptr},
        {kFieldDimA, &m_nDimension[0], nullptr},
        {kFieldDimB, &m_nDimension[1], nullptr},
        {kFieldDimC, &m_nDimension[2], nullptr},
        {kFieldDimD, &m_nDimension[3], nullptr},
        {kFieldShipType, &m_nShipType, nullptr},
        {kFieldTxSwitch, &m_nTxSwitch, nullptr},
        {kFieldTdmaMode, &m_nTdmaMode, nullptr},
        {kFieldGroupId, &m_nGroupID, nullptr},
        {kFieldSartNumber, &m_nSART, nullptr},
        {kFieldName, nullptr, &m_strName},
        {kFieldCallSign, nullptr, &m_strCallSign},
    }};
}

// A Write's store: every validated number (a wider value keeps its low bits, as the record's
// stores always do), and the texts as read from their boxes, whole arrays.
void CvelmorDlg::StoreFormValues(DeviceConfig& d, const DeviceConfig& texts) {
    for (const FormValue& v : FormValues()) {
        const WritableField& f = Writable(v.field);
        if (v.number != nullptr) {
            f.setNumber(d, static_cast<uint32_t>(*v.number));
        } else {
            f.copy(d, texts);
        }
    }
}

// The validated members over the record as last read: the voyage data and the version describe
// the unit and stay as they are.
std::optional<DeviceConfig> CvelmorDlg::FormRecord() {
    if (!UpdateData(true)) return std::nullopt;
    DeviceConfig d = DeviceSnapshot();
    for (const FormValue& v : FormValues()) {
        const WritableField& f = Writable(v.field);
        if (v.text != nullptr) {
            f.setText(d, *v.text);
        } else if (*v.number >= 0) {  // -1 (neither button of a switch on) keeps the unit's value
            f.setNumber(d, static_cast<uint32_t>(*v.number));
        }
    }
    return d;
}
