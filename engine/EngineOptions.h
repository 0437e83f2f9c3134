#pragma once
#include <cstddef>

// How the streaming engine splits its work. The defaults suit real files; tests
// set small windows to put many window boundaries into small inputs.
struct EngineOptions {
    // Threads of the shared pool to use: 0 for all of them (the hardware count),
    // 1 for the plain sequential engine on the calling thread.
    unsigned threads = 0;
    // Input bytes per window (at least 1): plain bytes when encoding, cipher text
    // when decoding (where fewer are taken if the windows of all workers would not
    // fit the memory budget). Windows of this size let every worker of 15 have one
    // within the budget.
    std::size_t windowBytes = std::size_t{512} << 10;
    // Input bytes before a window over which an encoding worker runs its guessed
    // chain so that it meets the true one before the window begins. Chains from a
    // random start meet the true one after some 40 kB typically; a window whose
    // chain has not met it yet costs the writer the stretch until it does.
    std::size_t warmUpBytes = std::size_t{256} << 10;
};
