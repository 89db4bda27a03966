#pragma once
// The tables of the single-byte code pages, free of Qt so that the Oracle client library (which
// links no Qt) converts with the same tables as the rest of the program.
#include <array>

namespace quarnel {

enum class TCodePage { Cp1251, Cp866 };

// The characters of bytes 0x80..0xFF; the lower half is ASCII in both pages.
const std::array<char16_t, 128>& CodePageHighHalf(TCodePage cp);

}  // namespace quarnel
