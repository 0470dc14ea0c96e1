// Only the kernel's own terminal definitions here: they clash with <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace kvserial {

bool SetCustomSpeed(int fd, int baud)
{
    if (baud <= 0)
        return false;
    struct termios2 t;
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    t.c_cflag &= ~CBAUD;
    t.c_cflag |= BOTHER;
    t.c_cflag &= ~(CBAUD << IBSHIFT);
    t.c_cflag |= BOTHER << IBSHIFT;
    t.c_ispeed = static_cast<speed_t>(baud);
    t.c_ospeed = static_cast<speed_t>(baud);
    return ioctl(fd, TCSETS2, &t) == 0;
}

} // namespace kvserial
