#pragma once
// A file layer that fails on purpose. Linked into a test, or preloaded into a
// child (LD_PRELOAD with ZANDREL_FAULT=<kind>:<path>), it sits in front of the C
// library's open, read and mmap calls and, once armed for one file, makes that
// file misbehave exactly once:
//   vanish: the file is deleted just before the program opens it, as if another
//           program removed it between the program's checks and its read;
//   shrink: the file is cut to half its size just before the program's first read
//           of it (after it learned the size), or just after it maps it.
// The file is recognised by device and inode, however the program spells its path.
// Two more behaviours, for a preloaded child only, each set by its own variable:
//   ZANDREL_FAULT_STOP_AFTER=<bytes>: the program stops itself (SIGSTOP) right after
//           the write that brings what it wrote to regular files to that many bytes,
//           so a test can signal it at a known point of its work;
//   ZANDREL_FAULT_NO_TMPFILE=1: opening an unnamed temporary file fails with
//           EOPNOTSUPP, as on file systems that have none (FUSE, some network ones).
extern "C" {
enum ZandrelFaultKind { ZandrelFaultNone = 0, ZandrelFaultVanish = 1, ZandrelFaultShrink = 2 };
void ZandrelFaultArm(const char* path, int kind);
void ZandrelFaultDisarm();
// True once the armed fault has happened.
int ZandrelFaultFired();
}
