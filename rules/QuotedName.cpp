#include "rules/QuotedName.h"
#include <cstdint>

namespace {

// The length of the well-formed UTF-8 character at the start of `text`, 0 when it
// does not start with one (a stray continuation byte, an overlong form, a
// surrogate, beyond U+10FFFF, cut off).
std::size_t CharacterLength(std::string_view text, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t lowest = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1F, lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0F, lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07, lowest = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < lowest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

// C0, DEL and C1: what terminals take as commands rather than text.
bool IsControl(char32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

// One byte inside $'...': the shell's letter where it has one, else three octal digits.
void AppendEscaped(std::string& out, unsigned char byte) {
    constexpr std::string_view Letters = "abtnvfr"; // bytes 7 to 13
    if (byte >= 7 && byte <= 13) {
        out += '\\';
        out += Letters[byte - 7];
        return;
    }
    out += '\\';
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

} // namespace

std::string QuotedName(std::string_view name) {
    // Split into runs of text and runs of bytes to escape; a name of text alone is
    // returned as it is.
    std::string out;
    bool anyEscaped = false;
    enum class Run { None, Text, Escaped } run = Run::None;
    for (std::size_t at = 0; at < name.size();) {
        char32_t codePoint = 0;
        std::size_t length = CharacterLength(name.substr(at), codePoint);
        const bool escape = length == 0 || IsControl(codePoint);
        if (length == 0)
            length = 1;
        const Run wanted = escape ? Run::Escaped : Run::Text;
        if (wanted != run) {
            if (run != Run::None)
                out += '\'';
            out += escape ? "$'" : "'";
            run = wanted;
        }
        if (escape) {
            anyEscaped = true;
            for (std::size_t i = 0; i < length; ++i)
                AppendEscaped(out, static_cast<unsigned char>(name[at + i]));
        } else if (name[at] == '\'') {
            out += "'\\''"; // end the quote, an escaped quote, open it again
        } else {
            out.append(name.substr(at, length));
        }
        at += length;
    }
    if (!anyEscaped)
        return std::string(name);
    out += '\'';
    return out;
}
