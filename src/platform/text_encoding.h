#pragma once

#include <string>
#include <string_view>

namespace norvaldi {

// Conversions between this system's UTF-8 text and the Shift-JIS (code page 932) bytes that
// the handsets and their files use. Neither fails on its input: a character the target cannot
// hold, and every input byte that is not part of a well-formed character, becomes one "?".
// Both raise EConvertError only when the conversion itself is not available.

std::string Utf8ToShiftJis(std::string_view utf8);
std::string ShiftJisToUtf8(std::string_view shiftJis);

}  // namespace norvaldi
