/*
 * Moves values between the form's controls and the dialog's members, in the direction
 * m_bSaveAndValidate gives, and checks what comes from the form. The DDX_Text routines name their
 * control through PrepareCtrl. The DDV test of a value must follow its DDX call directly, because
 * the tests and Fail work on the last control named. A failed step ends in Fail, whose false tells
 * the caller to stop.
 */
#include "form/data_exchange.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <limits>

#include "form/cp936_text.h"
#include "form/form_window.h"
#include "form/form_controls.h"
#include "form/form_edit.h"
#include "form/form_radio.h"
#include "res/resource.h"
#include "res/resource_strings.h"

namespace {

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The integer boxes are read as the first 63 bytes of their text.
constexpr int kIntTextSize = 64;

}  // namespace

IntScan ScanInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    // One sign at most is consumed, so "+-5" holds no number.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || !IsDigit(text[i])) return {};

    // kLimit is 2147483648, a magnitude that fits only with a minus sign. Saturating at kLimit + 1
    // keeps "too large" distinct: "-2147483648" is a number, while "-2147483649" is kTooLarge with
    // the smallest value.
    constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
    int64_t magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        magnitude = std::min(magnitude * 10 + (text[i] - '0'), kLimit + 1);  // saturates, never wraps
    }
    if (magnitude > (negative ? kLimit : kLimit - 1)) {
        return {IntScan::kTooLarge, negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max()};
    }
    return {IntScan::kNumber, static_cast<int32_t>(negative ? -magnitude : magnitude)};
}

QWidget* CDataExchange::PrepareCtrl(int id) {
    m_idLastControl = id;
    // Cleared for each control, so that an earlier overflow cannot fail the next range test.
    m_lastTooLarge = false;
    return m_pDlgWnd->GetDlgItem(id);
}

bool CDataExchange::Fail(const QString& prompt) {
    m_pDlgWnd->AfxMessageBox(prompt, MsgIcon::Exclamation);
    if (QWidget* control = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
        control->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
    }
    return false;
}

bool DDX_Control(CDataExchange* pDX, int id, QComboBox*& control) {
    // Binds once: a pointer already set is kept, and the last control stays as it was. A control
    // that is not a combo box leaves the pointer null.
    if (control == nullptr) control = qobject_cast<QComboBox*>(pDX->PrepareCtrl(id));
    return true;
}

bool DDX_Text(CDataExchange* pDX, int id, int32_t& value) {
    pDX->PrepareCtrl(id);
    if (!pDX->m_bSaveAndValidate) {
        pDX->m_pDlgWnd->SetDlgItemText(id, std::to_string(value));
        return true;
    }
    char text[kIntTextSize];
    pDX->m_pDlgWnd->GetDlgItemText(id, text, kIntTextSize);
    const IntScan scan = ScanInt(text);
    // Without a number the member keeps its old value. "12ab" passes as 12, since the scan stops
    // at the first other character.
    if (scan.kind == IntScan::kNoNumber) return pDX->Fail(LoadResString(AFX_IDP_PARSE_INT));
    value = scan.value;
    // The clamped value may lie inside the permitted range, so DDV_MinMaxInt needs this mark to
    // refuse it.
    pDX->m_lastTooLarge = scan.kind == IntScan::kTooLarge;
    return true;
}

bool DDX_Text(CDataExchange* pDX, int id, std::string& value) {
    QWidget* control = pDX->PrepareCtrl(id);
    if (pDX->m_bSaveAndValidate) {
        value = ToCp936(ControlText(control));
    } else {
        pDX->m_pDlgWnd->SetDlgItemText(id, value);
    }
    return true;
}

bool DDX_Radio(CDataExchange* pDX, int firstId, int32_t& value) {
    auto* first = qobject_cast<FormRadio*>(pDX->PrepareCtrl(firstId));
    if (first == nullptr) return true;
    const QList<FormRadio*>& group = first->Group();
    if (pDX->m_bSaveAndValidate) value = -1;
    for (int i = 0; i < group.size(); ++i) {
        if (!pDX->m_bSaveAndValidate) {
            group[i]->setChecked(i == value);
        } else if (group[i]->isChecked()) {
            value = i;
        }
    }
    return true;
}

bool DDV_MinMaxInt(CDataExchange* pDX, int32_t value, int32_t minVal, int32_t maxVal) {
    if (!pDX->m_bSaveAndValidate) return true;
    if (!pDX->m_lastTooLarge && value >= minVal && value <= maxVal) return true;
    return pDX->Fail(FormatResString(AFX_IDP_PARSE_INT_RANGE, QString::number(minVal), QString::number(maxVal)));
}

bool DDV_MaxChars(CDataExchange* pDX, const std::string& value, int nChars) {
    // The size is in bytes: six Chinese characters take 12 and fail a limit of 10.
    if (pDX->m_bSaveAndValidate && value.size() > static_cast<size_t>(nChars)) {
        return pDX->Fail(FormatResString(AFX_IDP_PARSE_STRING_SIZE, QString::number(nChars)));
    }
    // Reached when the form is filled as well, so the box has its limit before the user types.
    if (auto* edit = qobject_cast<FormEdit*>(pDX->m_pDlgWnd->GetDlgItem(pDX->m_idLastControl))) {
        edit->SetLimitText(nChars);
    }
    return true;
}
