// A file made private (a key) that the program may write but does not own: its
// mode cannot be changed, and the file is refused rather than written readable by
// others. Needs root to act as the unprivileged user `nobody`.
#include "system/File.h"
#include "tests/system/SystemTestSupport.h"
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(SystemFilePermissions, NotMadePrivateIsRefused) {
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || nobody == nullptr)
        GTEST_SKIP() << "needs root and the user nobody";
    ScratchFolder folder;
    const std::string path = folder.Write("shared.key", "someone else's file");
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(folder.Root().c_str(), 0777), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
            ::_exit(2);
        const auto failure =
            SystemFailureOf([&] { zsys::File::Create(path, zsys::Lock::Exclusive, 0600); });
        ::_exit(failure == zsys::ErrorKind::AccessDenied ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "created over a file it could not make private";
    EXPECT_EQ(ReadAll(path), "someone else's file");
}
