// Resource, string and command IDs of the two dialogs.
#pragma once

#include "res/control_ids.h"

inline constexpr int IDC_STATIC = -1;

inline constexpr int IDOK = 1;
// The answers of a question box.
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr int IDD_MAIN_DIALOG = 102;

// Window-menu commands. The low four bits of a command are the window system's own.
inline constexpr unsigned IDM_ABOUTBOX = 0x0010;
inline constexpr unsigned SC_CLOSE = 0xF060;

// The validation prompts of the data exchange.
inline constexpr int AFX_IDP_PARSE_INT = 61712;
inline constexpr int AFX_IDP_PARSE_INT_RANGE = 61714;
inline constexpr int AFX_IDP_PARSE_STRING_SIZE = 61716;

// Artwork, compiled in from res/velmor.qrc.
inline constexpr const char* kIconPath = ":/res/icon128.png";
inline constexpr const char* kShipOutlinePath = ":/res/ship_outline.png";
