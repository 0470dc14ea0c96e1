#pragma once
// The rate an open serial line runs at, as the kernel reports it (free
// rates included). Kept apart: the kernel's terminal definitions clash with
// <termios.h>.
namespace legacy {
// False when the descriptor's line state cannot be read.
bool ReadLineRate(int fd, long& baud);
}
