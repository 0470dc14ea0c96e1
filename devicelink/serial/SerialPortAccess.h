#pragma once
// Opening a serial device for one program only and telling a port that went
// away, shared by every program's port object.
#include <string>

namespace kvserial {

// Opens a tty device for reading and writing, non-blocking and without
// becoming its controlling terminal, and locks it (flock) so that no other
// program, root's included, uses it at the same time. Returns the descriptor,
// or -1 with `error` set (EBUSY when another holds it, ENOTTY for no tty).
int OpenExclusive(const std::string& path, int& error);

// EIO, ENXIO, ENODEV and EBADF: the device is gone (a pulled adapter, a
// closed pseudo-terminal master).
bool IsPortGone(int error);

} // namespace kvserial
