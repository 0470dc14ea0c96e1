#pragma once
// Opening a serial device for one program only and telling a port that went
// away, shared by every program's port object.
#include <string>

#include <termios.h>

namespace kvserial {

// Opens a tty device for reading and writing, non-blocking and without
// becoming its controlling terminal, and locks it (flock) so that no other
// program, root's included, uses it at the same time. Returns the descriptor,
// or -1 with `error` set (EBUSY when another holds it, ENOTTY for no tty).
int OpenExclusive(const std::string& path, int& error);

// The termios size flag of 5 to 8 data bits, -1 for any other count.
int DataBitsFlag(int bits);

// Writes the block to a non-blocking descriptor, waiting (poll) while the
// driver's queue is full, until it is all sent or `timeoutMs` passed. Returns
// the bytes sent; `error` is the errno of a failed write (EIO when the other
// side hung up), else 0.
unsigned WriteWithin(int fd, const void* data, unsigned length, unsigned timeoutMs, int& error);

// Lifts the exclusive mark (TIOCEXCL) that the port's set-up put on the tty,
// drops DTR, discards what waits in either direction, puts back the line
// settings found at open (when given) and closes the descriptor. On a port
// that went away each step fails harmlessly; Linux releases the descriptor
// even when close reports an error, so the port counts as closed either way
// (retrying could close someone else's).
void CloseRestoring(int fd, const termios* saved);

// EIO, ENXIO, ENODEV and EBADF: the device is gone (a pulled adapter, a
// closed pseudo-terminal master).
bool IsPortGone(int error);

// EACCES and EPERM: the user may not open the device. On Linux that is how a
// port answers everyone outside the group that owns it (a user who is not in
// "dialout" on Debian), never a sign that someone else holds it.
bool IsNoAccess(int error);

// The name of the group that owns the device node behind `path`, and whether
// that group may read and write it; empty when it cannot be told.
std::string OwnerGroup(const std::string& path, bool* groupMayUse = nullptr);

// What a user who may not open the port at `path` is told: that it is a
// matter of permission, and what gives access (the owning group's
// membership). languageIndex 1 gives the German text, else the English one.
std::string NoAccessText(const std::string& path, int languageIndex);

// EBUSY from OpenExclusive: another program holds the port, or one that
// ended without closing it left the tty's exclusive mark behind.
bool IsInUse(int error);

// What a user is told whose port at `path` another program holds, in the
// language of `languageIndex` as NoAccessText.
std::string InUseText(const std::string& path, int languageIndex);

} // namespace kvserial
