// Standard streams closed as the program starts: their numbers are held on the
// null device, so that no file opened later takes one and gets what is meant for
// the stream (a message on standard error written into the user's output), and
// the stream is still known to have been closed.
#include "system/File.h"
#include "tests/system/SystemTestSupport.h"
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

bool IsNullDevice(int fd) {
    struct stat held {
    }, null{};
    return ::fstat(fd, &held) == 0 && ::stat("/dev/null", &null) == 0 && S_ISCHR(held.st_mode) &&
           held.st_rdev == null.st_rdev;
}

// In a child: closes the streams in `closed` (bit per number), holds them, and
// reports by its exit status what is wrong (0: nothing).
int CloseAndHold(int closed, const std::string& file) {
    for (int fd = 0; fd <= 2; ++fd)
        if (closed & (1 << fd))
            ::close(fd);
    zsys::ReserveStandardStreams();
    for (int fd = 0; fd <= 2; ++fd)
        if ((closed & (1 << fd)) && !IsNullDevice(fd))
            return 10 + fd;
    const zsys::File opened = zsys::File::Create(file, zsys::Lock::None);
    if (opened.Handle() <= 2)
        return 20;
    const auto refused = [](auto open) {
        try {
            open();
        } catch (const zsys::SystemError& error) {
            return error.Kind() == zsys::ErrorKind::StreamClosed;
        }
        return false;
    };
    if (refused([] { zsys::File::StandardInput("in"); }) != bool(closed & 1))
        return 30;
    if (refused([] { zsys::File::StandardOutput("out"); }) != bool(closed & 2))
        return 31;
    if ((closed & 4) && zsys::StandardErrorIsTerminal())
        return 32;
    return 0;
}

} // namespace

TEST(SystemStandardStreams, ClosedOnesAreHeldOnTheNullDevice) {
    ScratchFolder folder;
    for (const int closed : {1, 2, 4, 5, 7}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            ::_exit(CloseAndHold(closed, folder.Path("file")));
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "streams closed: " << closed;
    }
}
