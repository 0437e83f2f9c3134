#pragma once
#include <cstddef>

// How the streaming engine splits its work. The defaults suit real files; tests
// set small windows to put many window boundaries into small inputs.
struct EngineOptions {
    // Threads of the shared pool to use: 0 for all of them (the hardware count),
    // 1 for the plain sequential engine on the calling thread.
    unsigned threads = 0;
    // Input bytes per window (at least 1): plain bytes when encoding, cipher text
    // when decoding.
    std::size_t windowBytes = std::size_t{1} << 20;
    // Input bytes before a window over which an encoding worker runs its guessed
    // chain so that it meets the true one before the window begins.
    std::size_t warmUpBytes = std::size_t{512} << 10;
};
