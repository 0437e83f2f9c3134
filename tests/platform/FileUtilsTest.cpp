/*
 * Tries the file helpers on real files in a temporary directory: opening, creating, sharing,
 * seeking, renaming, deleting and comparing paths. Handles mostly sit in a Held object, and
 * several tests use the end of its scope as the moment the file becomes free again. Content is
 * checked through QFile, which can read a file even while a helper's handle holds it. Where a
 * second process matters, the test forks a child, which reports by its exit code or through a
 * pipe.
 */
#include "platform/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    // Only builds the path; nothing is created, so tests also use it for names that must not
    // exist.
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // The local QFile closes on return, so the new file is held by nobody when a test starts to
    // open it.
    QString MakeFile(const QString& name, const QByteArray& content) const {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    static QByteArray Content(const QString& path) {
        QFile file(path);
        // The marker keeps a file that can't be opened apart from an empty one, which gives an
        // empty array; the test of FileCreate relies on that difference.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Runs `body` in a child process and returns its exit code.
    template <class Body> static int InChild(Body body) {
        const pid_t child = fork();
        // The child leaves through _exit, which runs no destructors or exit handlers. A normal
        // exit could remove the temporary directory that the parent is still using, or print the
        // test report twice.
        if (child == 0)
            _exit(body());
        int status = 0;
        waitpid(child, &status, 0);
        // A child ended by a signal gives -1, so a crash can't pass for the expected 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // GoogleTest builds a new fixture for each test, so names such as "old.BAK" can be used again
    // without meeting another test's files.
    QTemporaryDir dir_;
};

// Closes a handle at the end of a scope, so a failing check leaks nothing.
struct Held {
    explicit Held(int h) : handle(h) {}
    ~Held() {
        // A refused open leaves a negative handle here, and there is nothing to close then.
        if (handle >= 0)
            FileClose(handle);
    }
    int handle;
};

TEST_F(FileUtilsTest, FileExistsOnlyForEntriesNotDirectories) {
    const QString file = MakeFile("f.txt", "x");
    QDir(dir_.path()).mkdir("sub");
    // A link counts as what it points to: the one to a file exists, the dangling one does not,
    // although its own directory entry is there.
    QFile::link(file, Path("link"));
    QFile::link(Path("gone"), Path("dangling"));
    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(FileExists(Path("link")));
    EXPECT_FALSE(FileExists(Path("sub")));
    EXPECT_FALSE(FileExists(Path("missing")));
    EXPECT_FALSE(FileExists(Path("dangling")));
    EXPECT_FALSE(FileExists(""));
}

TEST_F(FileUtilsTest, PathsAreTheFileNamesOwnBytes) {
    EXPECT_EQ(FileSystemPath(QString::fromUtf8("/密匙/a.key")), QByteArray("/密匙/a.key"));
    const QString name = MakeFile(QString::fromUtf8("名字.txt"), "abc");
    const Held held(FileOpen(name, fmOpenRead));
    ASSERT_GE(held.handle, 0);
    // The zeros end the string: FileRead fills 3 of the 8 bytes and adds no terminator.
    char buffer[8] = {};
    EXPECT_EQ(FileRead(held.handle, buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "abc");
}

TEST_F(FileUtilsTest, ASecondOpenerIsRefusedUntilTheFirstCloses) {
    const QString file = MakeFile("held.txt", "content");
    const int first = FileOpen(file, fmOpenRead);
    ASSERT_GE(first, 0);
    // Without a share flag an open is exclusive, even between two readers in the same process.
    EXPECT_EQ(FileOpen(file, fmOpenRead), INVALID_FILE_HANDLE);
    EXPECT_EQ(FileOpen(file, fmOpenReadWrite), INVALID_FILE_HANDLE);
    // The child opens the file anew instead of using the handle it inherited. It returns 0 for a
    // refusal, so success here means that the file was closed to it.
    EXPECT_EQ(InChild([&] { return FileOpen(file, fmOpenRead) == INVALID_FILE_HANDLE ? 0 : 1; }), 0)
        << "another process could open a held file";
    EXPECT_TRUE(FileClose(first));

    const Held again(FileOpen(file, fmOpenRead));
    EXPECT_GE(again.handle, 0);
}

TEST_F(FileUtilsTest, AFileHeldInAnotherProcessIsRefusedHere) {
    const QString file = MakeFile("other.txt", "content");
    // One pipe tells the parent that the child holds the file, the other tells the child that it
    // may stop. Without them the parent might try too early or too late.
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    const pid_t child = fork();
    if (child == 0) {
        const int handle = FileOpen(file, fmOpenRead);
        const char ready = handle >= 0 ? 'y' : 'n';
        (void)!write(toParent[1], &ready, 1);
        char done;
        (void)!read(toChild[0], &done, 1); // hold until the parent has tried
        _exit(0);
    }
    char ready = 0;
    // Blocks until the child has tried its open; "y" then proves that the refusals below come from
    // a file really held elsewhere.
    ASSERT_EQ(read(toParent[0], &ready, 1), 1);
    EXPECT_EQ(ready, 'y');
    EXPECT_EQ(FileOpen(file, fmOpenRead), INVALID_FILE_HANDLE);
    EXPECT_EQ(FileCreate(file), INVALID_FILE_HANDLE);
    EXPECT_FALSE(DeleteFile(file));
    (void)!write(toChild[1], "x", 1);
    // The child's handle goes with its process, so waiting for its end guarantees that the file is
    // free for the last open.
    waitpid(child, nullptr, 0);
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
        close(fd);
    // FileCreate was refused before it emptied the file, and DeleteFile left it in place.
    EXPECT_EQ(Content(file), "content");
    const Held after(FileOpen(file, fmOpenRead));
    EXPECT_GE(after.handle, 0);
}

TEST_F(FileUtilsTest, CreateRefusesAHeldFileWithoutEmptyingIt) {
    const QString file = MakeFile("out.txt", "older output");
    {
        const Held holder(FileOpen(file, fmOpenRead));
        ASSERT_GE(holder.handle, 0);
        EXPECT_EQ(FileCreate(file), INVALID_FILE_HANDLE);
        EXPECT_EQ(Content(file), "older output");
    }
    // With the holder gone the same call succeeds and empties the file, which shows that only the
    // hold stood in the way.
    const Held created(FileCreate(file));
    ASSERT_GE(created.handle, 0);
    EXPECT_EQ(Content(file), "");
    EXPECT_EQ(FileCreate(file), INVALID_FILE_HANDLE) << "a created file is not shared either";
}

// The exclusive form opens nothing that holds the name, a link least of all, and
// the system's reason is kept for the caller's message.
TEST_F(FileUtilsTest, CreateNewMakesNewFilesOnly) {
    const QString taken = MakeFile("taken.txt", "older output");
    const QString elsewhere = Path("elsewhere.txt");
    // The link points to a file that does not exist. A create that followed it would make
    // elsewhere.txt, which is checked for below.
    ASSERT_EQ(symlink(FileSystemPath(elsewhere).constData(),
                      FileSystemPath(Path("link.txt")).constData()),
              0);
    for (const QString& name : {taken, Path("link.txt")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(FileCreateNew(name), INVALID_FILE_HANDLE);
        ASSERT_TRUE(LastFileError().has_value());
        EXPECT_EQ(LastFileError()->Kind(), zsys::ErrorKind::AlreadyExists);
    }
    EXPECT_EQ(Content(taken), "older output");
    EXPECT_FALSE(QFile::exists(elsewhere));
    // A missing folder gives a different reason from a taken name, so a caller can tell the two
    // apart.
    EXPECT_EQ(FileCreateNew(Path("nofolder/out.txt")), INVALID_FILE_HANDLE);
    EXPECT_EQ(LastFileError()->Kind(), zsys::ErrorKind::NotFound);

    const Held created(FileCreateNew(Path("new.txt")));
    ASSERT_GE(created.handle, 0);
    EXPECT_FALSE(LastFileError().has_value()) << "a call that succeeds leaves no reason behind";
    // The handle is matched with the file a path names now: true for the new file, false for
    // another existing one.
    EXPECT_TRUE(IsOpenFileAt(created.handle, Path("new.txt")));
    EXPECT_FALSE(IsOpenFileAt(created.handle, taken));
    EXPECT_EQ(FileOpen(Path("new.txt"), fmOpenRead), INVALID_FILE_HANDLE)
        << "a created file is not shared";
}

TEST_F(FileUtilsTest, CreatedFilesUse64BitPositions) {
    const Held file(FileCreate(Path("big.bin")));
    ASSERT_GE(file.handle, 0);
    // 5 * 2^30 + 3 is 5368709123, above the 4294967296 that 32 bits can count. The ll suffix makes
    // the shift itself 64 bits wide, as it would overflow an int.
    const std::int64_t far = (5ll << 30) + 3; // past 4 GiB, sparse
    EXPECT_EQ(FileSeek(file.handle, far, SEEK_FROM_BEGINNING), far);
    EXPECT_EQ(FileWrite(file.handle, "xyz", 3), 3);
    // The three bytes end at 5368709126, and going back 3 from there returns to where they begin.
    // Each successful seek gives the new position counted from the start of the file.
    EXPECT_EQ(FileSeek(file.handle, 0, SEEK_FROM_END), far + 3);
    EXPECT_EQ(FileSeek(file.handle, -3, SEEK_FROM_CURRENT), far);
    char back[4] = {};
    EXPECT_EQ(FileRead(file.handle, back, 10), 3) << "a read stops at the end of the file";
    EXPECT_STREQ(back, "xyz");
    EXPECT_EQ(FileRead(file.handle, back, 10), 0);
    // An origin that is none of the three constants fails with -1, as does a position before the
    // start of the file.
    EXPECT_EQ(FileSeek(file.handle, 0, 7), -1);
    EXPECT_EQ(FileSeek(file.handle, -1, SEEK_FROM_BEGINNING), -1);
}

TEST_F(FileUtilsTest, FailuresAreReported) {
    QDir(dir_.path()).mkdir("sub");
    EXPECT_EQ(FileOpen(Path("missing"), fmOpenRead), INVALID_FILE_HANDLE);
    EXPECT_EQ(FileOpen(Path("sub"), fmOpenRead), INVALID_FILE_HANDLE);
    EXPECT_EQ(FileCreate(Path("sub")), INVALID_FILE_HANDLE);
    EXPECT_EQ(FileCreate(Path("nofolder/out.txt")), INVALID_FILE_HANDLE);
    // A NUL would make the system call see a shorter, different path.
    EXPECT_EQ(FileCreate(Path("cut") + QChar(0) + "tail"), INVALID_FILE_HANDLE);
    // Shows that the name was refused as a whole, not cut at the NUL and created as "cut".
    EXPECT_FALSE(QFile::exists(Path("cut")));

    // A named pipe nobody writes to opens at once and reads as empty.
    ASSERT_EQ(mkfifo(FileSystemPath(Path("pipe")).constData(), 0600), 0);
    const Held pipe(FileOpen(Path("pipe"), fmOpenRead));
    ASSERT_GE(pipe.handle, 0);
    char byte;
    EXPECT_EQ(FileRead(pipe.handle, &byte, 1), 0);

    const Held reader(FileOpen(MakeFile("r.txt", "abc"), fmOpenRead));
    ASSERT_GE(reader.handle, 0);
    // The handle was opened for reading only, so the write reports -1 rather than 0 bytes written.
    EXPECT_EQ(FileWrite(reader.handle, "x", 1), -1);
    EXPECT_EQ(FileRead(-1, nullptr, 1), -1);

    const int closing = FileCreate(Path("c.txt"));
    ASSERT_GE(closing, 0);
    EXPECT_TRUE(FileClose(closing));
    // Nothing is opened between the two closes, so the number can't have been given to another
    // file and the second close has to fail.
    EXPECT_FALSE(FileClose(closing));
    EXPECT_FALSE(FileClose(INVALID_FILE_HANDLE));
}

TEST_F(FileUtilsTest, AWriteThatCannotFinishFailsWhole) {
    // A file-size limit stands in for a full disk: the first write is cut short,
    // the next one fails, and the caller must see a failure, not a short count. The
    // limit's signal is at its default, as the window is started: the write must
    // fail rather than end the window.
    const QString path = Path("limited.txt");
    // The limit and the signal setting belong to a process, so they are changed in a child and the
    // other tests keep theirs.
    const int code = InChild([&] {
        signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{10, 10};
        setrlimit(RLIMIT_FSIZE, &limit);
        const int handle = FileCreate(path);
        // Exit code 2 tells a failed create from a write that reported the wrong result, which
        // gives 1.
        if (handle < 0)
            return 2;
        const char data[100] = {};
        return FileWrite(handle, data, sizeof data) == -1 ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    // Of the 100 bytes the 10 that fit stay in the file: the failure is reported but not undone,
    // so a caller has to deal with the partial output itself.
    EXPECT_EQ(Content(path).size(), 10);
}

TEST_F(FileUtilsTest, RenameAndDeleteFailWhileTheFileIsHeld) {
    const QString file = MakeFile("busy.txt", "data");
    {
        const Held holder(FileOpen(file, fmOpenRead));
        ASSERT_GE(holder.handle, 0);
        EXPECT_FALSE(RenameFile(file, Path("moved.txt")));
        EXPECT_FALSE(DeleteFile(file));
        EXPECT_EQ(Content(file), "data");
        EXPECT_FALSE(QFile::exists(Path("moved.txt")));
    }
    // The same rename now succeeds, so the refusals above came from the open handle and not from
    // the names.
    EXPECT_TRUE(RenameFile(file, Path("moved.txt")));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(Content(Path("moved.txt")), "data");
    EXPECT_TRUE(DeleteFile(Path("moved.txt")));
    EXPECT_FALSE(QFile::exists(Path("moved.txt")));
    EXPECT_FALSE(DeleteFile(Path("moved.txt")));
}

TEST_F(FileUtilsTest, RenameNeverReplacesAnExistingTarget) {
    const QString from = MakeFile("new.txt", "new");
    const QString to = MakeFile("old.BAK", "old");
    // POSIX rename() would silently replace the target, so this refusal protects an older backup
    // from being lost.
    EXPECT_FALSE(RenameFile(from, to));
    EXPECT_EQ(Content(from), "new");
    EXPECT_EQ(Content(to), "old");
    EXPECT_FALSE(RenameFile(Path("missing"), Path("elsewhere")));
    EXPECT_FALSE(RenameFile(from, Path("nofolder/x")));
    EXPECT_EQ(Content(from), "new");
}

TEST_F(FileUtilsTest, DeleteKeepsReadOnlyFiles) {
    const QString file = MakeFile("old.BAK", "protected");
    // On Linux the right to remove a file comes from its folder, not from its own mode, so the
    // refusal has to come from DeleteFile itself. Giving the owner write permission back makes the
    // same call succeed.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
    EXPECT_FALSE(DeleteFile(file));
    EXPECT_EQ(Content(file), "protected");
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_TRUE(DeleteFile(file));
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(FileUtilsTest, DeletingALinkLeavesItsHeldTargetAlone) {
    const QString target = MakeFile("target.txt", "kept");
    QFile::link(target, Path("link"));
    const Held holder(FileOpen(target, fmOpenRead));
    ASSERT_GE(holder.handle, 0);
    // Only the link's own entry goes. The hold is on the target, so it does not stop the call, and
    // the target keeps its content.
    EXPECT_TRUE(DeleteFile(Path("link")));
    EXPECT_EQ(Content(target), "kept");
    QDir(dir_.path()).mkdir("sub");
    EXPECT_FALSE(DeleteFile(Path("sub")));
}

TEST_F(FileUtilsTest, SameFileComparesIdentityNotSpelling) {
    const QString file = MakeFile("a.txt", "x");
    // Both files hold the same "x", so a comparison by content would wrongly take them for one.
    const QString other = MakeFile("b.txt", "x");
    QFile::link(file, Path("symlink"));
    ASSERT_EQ(::link(FileSystemPath(file).constData(), FileSystemPath(Path("hard")).constData()),
              0);
    EXPECT_TRUE(SameFile(file, file));
    EXPECT_TRUE(SameFile(file, Path("symlink")));
    EXPECT_TRUE(SameFile(Path("hard"), file));
    EXPECT_TRUE(SameFile(file, dir_.path() + "/./a.txt"));
    EXPECT_FALSE(SameFile(file, other));
    EXPECT_FALSE(SameFile(file, Path("missing")));
    // A path with no file behind it has no identity to compare, so it is not even the same as
    // itself.
    EXPECT_FALSE(SameFile(Path("missing"), Path("missing")));
}

// The window's readers deny writers only: two operations may read one input or key
// at once, while creating it (a writer) is refused until both are done.
TEST_F(FileUtilsTest, ReadersShareAFileThatWritersMayNotTake) {
    const QString path = MakeFile("in.bin", "input");
    {
        const Held first(FileOpen(path, fmOpenRead | fmShareDenyWrite));
        const Held second(FileOpen(path, fmOpenRead | fmShareDenyWrite));
        ASSERT_GE(first.handle, 0);
        EXPECT_GE(second.handle, 0);
        // Without a share flag this open asks for the file alone, so it is refused although it
        // would only read.
        EXPECT_EQ(FileOpen(path, fmOpenRead), INVALID_FILE_HANDLE);
        EXPECT_EQ(FileCreate(path), INVALID_FILE_HANDLE);
        EXPECT_EQ(Content(path), "input");
    }
    const Held writer(FileCreate(path));
    ASSERT_GE(writer.handle, 0);
    // Denying writers also fails when a writer is already there, so such a reader can't start on a
    // file that is still being written.
    EXPECT_EQ(FileOpen(path, fmOpenRead | fmShareDenyWrite), INVALID_FILE_HANDLE);
    // A reader that denies nobody gets in beside the writer. The unnamed Held closes its handle at
    // the end of this statement.
    EXPECT_GE(Held(FileOpen(path, fmOpenRead | fmShareDenyNone)).handle, 0);
}

} // namespace
