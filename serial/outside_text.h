// Text that comes from outside the program (a path typed or set in the environment, a name a
// device gives itself) printed where a terminal or a list shows it: control characters, which a
// terminal takes as commands and a list as line breaks, are shown as \xNN.
//
//   EscapeControls("/dev/pts/3\n\x1B[2J")  ->  "/dev/pts/3\x0A\x1B[2J" (as written here, literally)
#pragma once

#include <string>
#include <string_view>

// UTF-8 text as it can be shown: C0 controls and DEL as \xNN, C1 controls (U+0080..U+009F) as
// their two bytes \xC2\xNN, and every byte that is not part of a valid UTF-8 character as \xNN
// (a terminal in an 8-bit mode takes a lone 0x9B as the start of a command). Anything else is
// kept as it is.
std::string EscapeControls(std::string_view text);

// Whether EscapeControls would change `text`.
bool HasControls(std::string_view text);
