// Text from outside the program made safe to show, in one way everywhere: the unit's replies and
// traffic, its alarms and texts, files, plans, paths, the environment. A byte that cannot be shown
// as it is becomes \xNN (two upper-case hex digits), and so does a backslash (\x5C): a text that
// itself reads "\x41" is shown "\x5Cx41", never the same as an escaped byte.
//
//   EscapeControls("/dev/pts/3\n\x1B[2J")  ->  "/dev/pts/3\x0A\x1B[2J"   (as written here, literally)
//   EscapeControls("C:\\x41")               ->  "C:\x5Cx41"
//
// Plain C++, no I/O: the protocol's describers and every front end share it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// "\xNN" for one byte.
void AppendEscapedByte(std::string& out, unsigned char byte);

// Bytes known to be fit to show (printable, or whole characters a decoder gave), appended as they
// are but for the backslash, which is escaped.
void AppendShown(std::string& out, std::string_view piece);

// One byte as a line of plain ASCII shows it: printable ASCII as it is, a backslash and anything
// else escaped.
void AppendAsciiShown(std::string& out, unsigned char byte);

// Every byte escaped.
std::string EscapeEveryByte(std::string_view bytes);

// The way back from any of the escapings here: each \xNN (either case of hex digit) becomes its
// byte, every other byte stays as it is. nullopt when a backslash starts no \xNN: a text that
// was not made here, or was damaged since.
std::optional<std::string> UnescapeBytes(std::string_view escaped);
// The same into `out` (cleared first), for a caller that reuses its buffer; false as nullopt.
bool UnescapeBytesInto(std::string_view escaped, std::string& out);

// UTF-8 text as it can be shown: C0 controls and DEL as \xNN, C1 controls (U+0080..U+009F) as
// their two bytes \xC2\xNN, every byte that is not part of a valid UTF-8 character as \xNN (a
// terminal in an 8-bit mode takes a lone 0x9B as the start of a command), and the backslash as
// \x5C. Anything else is kept as it is.
std::string EscapeControls(std::string_view text);

// A last pass over a line that may already hold escapes made by EscapeControls (a message that
// quotes a path, a key, a port): controls and bytes that are not UTF-8 escaped as there, a
// backslash kept, so that an escape made earlier is not doubled. Idempotent.
std::string EscapeControlsKeepingEscapes(std::string_view text);

// Where `text` first stops being valid UTF-8 (an overlong form, a surrogate, a value past U+10FFFF,
// a cut or stray byte), or npos when it is valid throughout.
size_t FirstInvalidUtf8(std::string_view text);

// Whether `text` holds a control character or a byte that is not UTF-8: what nothing that names a
// thing (a path, a device) should hold. A backslash does not count.
bool HasControls(std::string_view text);
