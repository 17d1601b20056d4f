// Preloaded into wine by the serial tests: a pseudo-terminal has no modem lines, and wine's
// comm event wait gives up at once when it cannot read them. Here a pty answers the modem-line
// requests as a plain adapter with DSR, CTS and carrier up would; every other request, and every
// other device, goes to the real ioctl.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <linux/serial.h>
#include <stdarg.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>

typedef int (*ioctl_fn)(int, unsigned long, ...);

// Unix98 pty slaves have majors 136..143.
static int IsPtySlave(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return 0;
    return major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}

static int Answer(unsigned long request, void* arg) {
    switch (request) {
        case TIOCMGET: *(int*)arg = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR | TIOCM_CAR; return 1;
        case TIOCMSET: case TIOCMBIS: case TIOCMBIC: return 1;
        case TIOCGICOUNT: memset(arg, 0, sizeof(struct serial_icounter_struct)); return 1;
        default: return 0;
    }
}

int ioctl(int fd, unsigned long request, ...) {
    static ioctl_fn real;
    va_list args;
    va_start(args, request);
    void* arg = va_arg(args, void*);
    va_end(args);
    if (!real) real = (ioctl_fn)dlsym(RTLD_NEXT, "ioctl");
    if (IsPtySlave(fd) && Answer(request, arg)) return 0;
    return real(fd, request, arg);
}
