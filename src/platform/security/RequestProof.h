#pragma once
// The web database's request proofs: an MD5 digest of ASCII text, where each non-ASCII
// character (a UTF-8 sequence or a stray byte) enters as one "?". Client and server share it.
#include <string>
#include <string_view>

namespace platform {

std::string AsciiOf(std::string_view input);
// MD5 of AsciiOf(input) as 32 hexadecimal digits.
std::string Md5Hex(std::string_view input, bool upperCase);

} // namespace platform
