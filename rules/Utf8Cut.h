#pragma once
#include <cstddef>
#include <string_view>

// `text` cut to at most `limit` bytes without splitting a UTF-8 character: the cut
// steps back to the start of the character it would split. A UTF-8 character has at
// most three continuation bytes, so a longer run is not UTF-8 and is cut where it
// stands.
std::string_view CutUtf8(std::string_view text, std::size_t limit);
