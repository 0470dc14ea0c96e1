/*
 * Fills baud with the line's output rate from TCGETS2, leaving it untouched when the descriptor is
 * negative or the request fails.
 */
#include "LegacyLineRate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace legacy {

bool ReadLineRate(int fd, long& baud)
{
    if (fd < 0)
        return false;
    struct termios2 t;
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    baud = long(t.c_ospeed);
    return true;
}

} // namespace legacy
