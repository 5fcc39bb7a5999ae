// The exchange between the form's controls and the dialog's members, in one direction at a
// time, with validation from the form. Each routine returns false when the exchange must stop:
// its prompt has been shown and the failing control has the focus with its text selected.
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

class QComboBox;
class QWidget;
class FormWindow;

// Reads an integer as "%d" does: leading blanks skipped, one sign, then digits up to the first
// other character. A number beyond 32 bits is kTooLarge, with the value clamped.
struct IntScan {
    enum Kind { kNoNumber, kNumber, kTooLarge } kind = kNoNumber;
    int32_t value = 0;
};
IntScan ScanInt(std::string_view text);

class CDataExchange {
public:
    CDataExchange(FormWindow* pDlg, bool bSaveAndValidate) : m_pDlgWnd(pDlg), m_bSaveAndValidate(bSaveAndValidate) {}

    // Makes `id` the control that a failing test points at.
    QWidget* PrepareCtrl(int id);
    // Shows the prompt, then focuses the last prepared control with its text selected.
    bool Fail(const QString& prompt);

    FormWindow* m_pDlgWnd;
    bool m_bSaveAndValidate;  // true: from the form, with validation
    int m_idLastControl = 0;
    bool m_lastTooLarge = false;  // the last integer read had more digits than 32 bits hold
};

bool DDX_Control(CDataExchange* pDX, int id, QComboBox*& control);
bool DDX_Text(CDataExchange* pDX, int id, int32_t& value);
// Text members hold code page 936 bytes.
bool DDX_Text(CDataExchange* pDX, int id, std::string& value);
// value: the number of the button that is on, counting from `firstId` in template order; -1 none.
bool DDX_Radio(CDataExchange* pDX, int firstId, int32_t& value);

bool DDV_MinMaxInt(CDataExchange* pDX, int32_t value, int32_t minVal, int32_t maxVal);
// Limits the text to nChars bytes, and sets the box's input limit to the same.
bool DDV_MaxChars(CDataExchange* pDX, const std::string& value, int nChars);
