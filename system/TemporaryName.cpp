/*
 * Draws six secure random bytes and maps each to one character.
 */
#include "system/TemporaryName.h"
#include "system/SecureRandom.h"
#include <cstdint>

namespace zsys {

std::string RandomNameSuffix() {
    static constexpr char Letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uint8_t random[6];
    FillSecureRandom(random, sizeof random);
    std::string suffix;
    // sizeof counts the closing NUL, hence the 1 taken off: byte 200 % 62 gives index 14, 'O'.
    for (const std::uint8_t byte : random)
        suffix += Letters[byte % (sizeof Letters - 1)];
    return suffix;
}

} // namespace zsys
