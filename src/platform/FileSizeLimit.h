// The process's file-size limit (ulimit -f). A write past it raises SIGXFSZ, whose default action
// ends the process without a word and can leave a half-written file behind; with the signal
// ignored the write fails with EFBIG instead, as one fails on a full disk, which every writer of
// ours handles already.
#pragma once

#include <sys/types.h>

namespace kelvara::platform {

// For a program's main: a write past the limit fails instead of ending the program. A library
// never calls it: the signal's disposition belongs to the program that loaded it.
void IgnoreFileSizeLimitSignal();

// The reason a write that stopped short at file offset end most likely stopped: EFBIG when end has
// reached the file-size limit, else ENOSPC (a full disk). A short write carries no error of its own.
int ShortWriteError(off_t end);

}  // namespace kelvara::platform
