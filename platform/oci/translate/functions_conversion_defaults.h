#pragma once
// Checked conversions (VALIDATE_CONVERSION, DEFAULT … ON CONVERSION ERROR, CAST with a format)
// restated in the Oracle SQL the rewrite reads.
#include <string>

namespace qoci {

// True where text changed.
bool RestateCheckedConversions(std::string& text);

}  // namespace qoci
