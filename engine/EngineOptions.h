#pragma once
#include <cstddef>

// The most workers a run uses, whatever it is asked for; the command line's
// --threads accepts exactly 1 to this.
inline constexpr unsigned MostThreads = 256;

// How the streaming engine splits its work. The defaults suit real files; tests
// set small windows to put many window boundaries into small inputs.
struct EngineOptions {
    // Workers: 0 for one per core, 1 for everything on the calling thread, more
    // for that many workers of the shared pool (which grows to them), besides the
    // calling thread's ordered steps; at most MostThreads. Read in one place, PlanRun.
    unsigned threads = 0;
    // Input bytes per window (at least 1): plain bytes when encoding, cipher text
    // when decoding (where fewer are taken if the windows of all workers would not
    // fit the memory budget; encoding keeps the size and has fewer windows in
    // flight instead). At this size an encoding run keeps a window for each of its
    // workers within the budget up to 17 workers (80 MiB for 18 windows); with
    // six workers or fewer its windows grow to 1 MiB, inline to 2 MiB, where the
    // budget holds them.
    std::size_t windowBytes = std::size_t{512} << 10;
    // Input bytes before a window over which an encoding worker runs its guessed
    // chain so that it meets the true one before the window begins. Chains from a
    // random start meet the true one after some 40 kB typically; a window whose
    // chain has not met it yet costs the writer the stretch until it does. Only
    // two workers warm up: from three on, each window is joined to the end the
    // window before's worker expects.
    std::size_t warmUpBytes = std::size_t{256} << 10;
};
