/*
 * Limits the worker count by direction: encrypting, 24 cores give 11 workers, 0 give 1.
 */
#include "app/WindowEngineOptions.h"

#include <algorithm>

EngineOptions WindowEngineOptions(WindowRun run, unsigned cores) {
    EngineOptions options;
    const unsigned most = run == WindowRun::Encrypt ? MostEncodingWorkers : MostThreads;
    options.threads = std::clamp(cores, 1u, most);
    return options;
}
