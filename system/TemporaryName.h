#pragma once
#include <cstddef>
#include <string>

namespace zsys {

// Marks our temporary files, so that one left behind can be recognised.
inline constexpr const char* TemporaryMark = "zandrel-tmp.";
// Room for the dot and the marked suffix within a file name's 255 bytes.
inline constexpr std::size_t LongestNameInTemporaryName = 200;

// Six letters and digits from the secure generator, as mkstemp would choose them.
std::string RandomNameSuffix();

} // namespace zsys
