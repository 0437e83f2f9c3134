#pragma once
// A file layer that fails on purpose. Linked into a test, or preloaded into a
// child (LD_PRELOAD with ZANDREL_FAULT=<kind>:<path>), it sits in front of the C
// library's open, read and mmap calls and, once armed for one file, makes that
// file misbehave:
//   vanish: the file is deleted just before the program opens it, as if another
//           program removed it between the program's checks and its read;
//   shrink: the file is cut to half its size just before the program's first read
//           of it (after it learned the size), or just after it maps it;
//   readerror: every read of the file (read, pread) fails with EIO, from its first
//           byte on, as on a disk with a bad sector.
// Vanish and shrink happen once. The file is recognised by device and inode,
// however the program spells its path.
// Three more behaviours, for a preloaded child only, each set by its own variable:
//   ZANDREL_FAULT_STOP_AFTER=<bytes>: the program stops itself (SIGSTOP) right after
//           the write that brings what it wrote to regular files to that many bytes,
//           so a test can signal it at a known point of its work;
//   ZANDREL_FAULT_NO_TMPFILE=1: opening an unnamed temporary file fails with
//           EOPNOTSUPP, as on file systems that have none (FUSE, some network ones);
//   ZANDREL_FAULT_LOG and ZANDREL_FAULT_FAIL: as ZandrelFaultLogTo and
//           ZandrelFaultFailCalls below.
extern "C" {
enum ZandrelFaultKind {
    ZandrelFaultNone = 0,
    ZandrelFaultVanish = 1,
    ZandrelFaultShrink = 2,
    ZandrelFaultReadError = 3,
};
void ZandrelFaultArm(const char* path, int kind);
void ZandrelFaultDisarm();
// True once the armed fault has happened.
int ZandrelFaultFired();

// The calls that make a file last and give it its name, logged one line each to
// the file at `logPath` (null: no more logging), in the order they return:
//   sync <device>:<inode> <path>   fsync or fdatasync of the descriptor of that
//                                  file (folders too) that succeeded;
//   name <device>:<inode> <path>   rename, renameat, renameat2, link or linkat that
//                                  gave that file the name <path>;
//   failed <call> <path>           one that ZandrelFaultFailCalls made fail.
// Paths are absolute; an unnamed file's is "<folder>/#<inode> (deleted)".
void ZandrelFaultLogTo(const char* logPath);
// Makes the calls fail with EIO: "sync:<prefix>" every fsync and fdatasync of a
// descriptor whose path starts with <prefix>, "name:<prefix>" every rename or link
// to a path that starts with it, "lock:<prefix>" every flock of such a descriptor.
// "sync/<error>/<times>:<prefix>" (and the same for name and lock) fails with that
// error instead (EIO, EEXIST, ENOSPC, EACCES or ENOLCK), and only the first <times>
// such calls. Null: none fails.
void ZandrelFaultFailCalls(const char* plan);
}
