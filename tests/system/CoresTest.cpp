#include "system/Cores.h"
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// A cgroup's cpu.max: the quota over the period, rounded up to whole cores; no
// limit, and anything that is not the kernel's pair, gives nothing.
TEST(SystemCores, CpuMaxGivesWholeCoresOrNoLimit) {
    const struct {
        const char* text;
        std::optional<unsigned> cores;
    } cases[] = {
        {"max 100000\n", std::nullopt}, {"200000 100000\n", 2u},     {"150000 100000", 2u},
        {"50000 100000\n", 1u},         {"100000 100000", 1u},       {"", std::nullopt},
        {"100000", std::nullopt},       {"0 100000", std::nullopt},  {"x 100000", std::nullopt},
        {"100000 0", std::nullopt},     {"12x 100000", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(zsys::CoresOfCpuMax(c.text), c.cores) << '"' << c.text << '"';
}

// The affinity counts: a child process pinned to one core may use one; unpinned,
// the count lies between 1 and the machine's cores.
TEST(SystemCores, TheAffinityLimitsTheUsableCores) {
    const unsigned machine = std::max(1u, std::thread::hardware_concurrency());
    const unsigned here = zsys::UsableCores();
    EXPECT_GE(here, 1u);
    EXPECT_LE(here, machine);

    cpu_set_t mine;
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    int first = 0;
    while (!CPU_ISSET(first, &mine))
        ++first;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0)
            _exit(2);
        _exit(zsys::UsableCores() == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
