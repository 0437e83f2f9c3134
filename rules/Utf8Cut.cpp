#include "rules/Utf8Cut.h"

namespace {

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

std::string_view CutUtf8(std::string_view text, std::size_t limit) {
    if (text.size() <= limit)
        return text;
    std::size_t cut = limit;
    std::size_t steps = 0;
    while (cut > 0 && steps < 3 && IsContinuationByte(text[cut])) {
        --cut;
        ++steps;
    }
    if (IsContinuationByte(text[cut]))
        cut = limit;
    return text.substr(0, cut);
}
