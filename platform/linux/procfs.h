// The one /proc reader that the process snapshot and the terminator share.
#pragma once

#include "platform.h"

#include <cstddef>

namespace platform::procfs {

// Fills `info` for the process whose /proc folder is reached as `rel` relative to
// `dirfd` (either "1234" under /proc, or "." under /proc/1234 itself). False for kernel
// threads, zombies and processes that are gone.
bool readProcess(int dirfd, const char* rel, uint32_t pid, ProcessInfo* info);

// Parses a /proc entry name; 0 when it is not a process folder.
uint32_t parsePid(const char* name);

} // namespace platform::procfs
