#pragma once
// Baud rates for the serial port: the termios table for the usual rates and
// the kernel's free-rate interface (termios2) for the others, such as 128000.
// Kept apart because <asm/termbits.h> cannot share a unit with <termios.h>.
#include <termios.h>

namespace kvserial {
// The termios speed constant for baud, or 0 when the table has none.
speed_t StandardSpeed(int baud);
// Sets a rate outside the table on an open descriptor; false when refused.
bool SetCustomSpeed(int fd, int baud);
}
