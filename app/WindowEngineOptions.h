#pragma once
#include "engine/EngineOptions.h"

// How the window has the engine split a run over the `cores` it may use.
//
// The window holds some 53 MiB of its own (the toolkit and its libraries, the
// fonts, the dialogs, the key) beside the engine's windows in flight, one per
// worker and one more, which grow with the worker count: an encoding window of
// 512 KiB takes some 2.7 MiB on a random key and input (a little more since each
// runs as two chains side by side), so on 15 workers the window peaked at 98 MiB
// and on 24 at 104. Encrypting, it uses at most MostEncodingWorkers: 12 of them
// peaked at 96.2 MiB with the two chains, 11 at 93.3 MiB, and 11 were as fast
// (512 MiB on 15 cores, best of five: 0.53 s against 0.56 s). Fewer
// workers rather than smaller windows, as the engine itself does when its windows
// do not fit: a smaller window costs every worker the same warm-up and setup (on
// 5 workers, windows of 384 KiB took 10 % longer and of 256 KiB 25 %), while the
// last workers on a machine of many cores compete with the calling thread, which
// writes, for a core. Decrypting keeps one worker per core: the engine holds its
// windows near 35 MiB at any count (the window peaked at 77 MiB on 15).
inline constexpr unsigned MostEncodingWorkers = 11;

enum class WindowRun { Encrypt, Decrypt };

EngineOptions WindowEngineOptions(WindowRun run, unsigned cores);
