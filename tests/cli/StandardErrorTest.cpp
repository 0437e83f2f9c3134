// Standard error that takes nothing (a full disk, here /dev/full): the tool's
// message is lost, but the tool still ends with its status instead of trying
// again forever.
#include "tests/cli/CliHarness.h"
#include <cstdlib>
#include <sys/wait.h>

TEST_F(CliTest, AStandardErrorThatFailsDoesNotHoldTheToolUp) {
    ASSERT_EQ(::access("/dev/full", W_OK), 0) << "no /dev/full here";
    // `timeout` ends a tool that hangs, with status 124.
    const std::string command = "cd '" + PathOf("") + "' && timeout 20 '" + ZANDREL_CLI_PATH +
                                "' encrypt -k missing.key missing.in out 2>/dev/full";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_FALSE(Exists("out"));
}
