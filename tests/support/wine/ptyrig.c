// The device end of the serial tests that run under wine. A Windows test program cannot hold a
// pseudo-terminal's master, so this Linux program holds it for the test: the port under test is
// a pty whose slave the symlink PORT names (wine maps a COM port to that path), and the test
// drives the master through a second pty, the control line, whose slave the symlink CONTROL
// names. One command a line on the control line, one answer a line back:
//   new            a fresh pty behind PORT (the old master closed)        -> ok
//   send HEX       the bytes out of the master, as the device sends them  -> ok
//   recv           what the device has received since, in hex             -> HEX (maybe empty)
//   rate           the line rate the port's side has set                  -> bits per second
//   setrate N      sets the line's rate from the device's side            -> ok
//   vanish         closes the master: the adapter is pulled               -> ok
// Usage: ptyrig PORT CONTROL. Ends when the control line's writer is gone for good or on
// SIGTERM; removes its symlinks.
#define _GNU_SOURCE
#include <asm/termbits.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

int ptsname_r(int fd, char* buf, size_t buflen);
int grantpt(int fd);
int unlockpt(int fd);

static int Port = -1;
static const char* PortLink;
static const char* ControlLink;
static volatile sig_atomic_t Stop;

static void OnSignal(int sig) {
    (void)sig;
    Stop = 1;
}

// A new pty, raw on the slave's side, its slave named by link; the master, or -1.
static int OpenPty(const char* link) {
    char name[128];
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, name, sizeof name) != 0)
        return -1;
    struct termios2 t;
    if (ioctl(master, TCGETS2, &t) == 0) {
        t.c_iflag = 0;
        t.c_oflag = 0;
        t.c_lflag = 0;
        t.c_cflag = (t.c_cflag & ~CSIZE) | CS8 | CREAD | CLOCAL;
        ioctl(master, TCSETS2, &t);
    }
    char temp[512];
    snprintf(temp, sizeof temp, "%s.new", link);
    unlink(temp);
    if (symlink(name, temp) != 0 || rename(temp, link) != 0) return -1;
    return master;
}

static int Hex(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

static void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= (size_t)n;
        } else if (n < 0 && errno == EAGAIN) {
            poll(&(struct pollfd){fd, POLLOUT, 0}, 1, 100);
        } else {
            return;
        }
    }
}

static void Answer(int control, const char* text) {
    WriteAll(control, text, strlen(text));
    WriteAll(control, "\n", 1);
}

static void Send(int control, const char* hex) {
    char bytes[4096];
    size_t n = 0;
    for (; hex[0] && hex[1] && n < sizeof bytes; hex += 2) bytes[n++] = (char)(Hex(hex[0]) * 16 + Hex(hex[1]));
    if (Port >= 0) WriteAll(Port, bytes, n);
    Answer(control, "ok");
}

static void Receive(int control) {
    static char text[2 * 65536 + 1];
    unsigned char bytes[65536];
    size_t used = 0;
    ssize_t n;
    while (Port >= 0 && used + 2 < sizeof text && (n = read(Port, bytes, sizeof bytes / 2)) > 0)
        for (ssize_t i = 0; i < n && used + 2 < sizeof text; ++i)
            used += (size_t)sprintf(text + used, "%02x", bytes[i]);
    text[used] = 0;
    Answer(control, text);
}

static void Rate(int control, const char* set) {
    struct termios2 t;
    char text[32] = "none";
    if (Port >= 0 && ioctl(Port, TCGETS2, &t) == 0) {
        if (set) {
            // A rate with a speed code of its own is set by that code: wine reads no other.
            static const unsigned Codes[][2] = {{2400, B2400}, {4800, B4800}, {9600, B9600},
                                                {19200, B19200}, {38400, B38400},
                                                {115200, B115200}};
            const unsigned bits = (unsigned)strtoul(set, NULL, 10);
            unsigned code = BOTHER;
            for (size_t i = 0; i < sizeof Codes / sizeof Codes[0]; ++i)
                if (Codes[i][0] == bits) code = Codes[i][1];
            t.c_cflag = (t.c_cflag & ~(CBAUD | (CBAUD << IBSHIFT))) | code;
            t.c_ispeed = t.c_ospeed = bits;
            ioctl(Port, TCSETS2, &t);
            strcpy(text, "ok");
        } else {
            snprintf(text, sizeof text, "%u", t.c_ospeed);
        }
    }
    Answer(control, text);
}

static void Command(int control, char* line) {
    if (strcmp(line, "new") == 0) {
        if (Port >= 0) close(Port);
        Port = OpenPty(PortLink);
        Answer(control, Port >= 0 ? "ok" : "failed");
    } else if (strncmp(line, "send ", 5) == 0) {
        Send(control, line + 5);
    } else if (strcmp(line, "recv") == 0) {
        Receive(control);
    } else if (strcmp(line, "rate") == 0) {
        Rate(control, NULL);
    } else if (strncmp(line, "setrate ", 8) == 0) {
        Rate(control, line + 8);
    } else if (strcmp(line, "vanish") == 0) {
        if (Port >= 0) close(Port);
        Port = -1;
        Answer(control, "ok");
    } else {
        Answer(control, "unknown");
    }
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: ptyrig PORT CONTROL\n");
        return 2;
    }
    PortLink = argv[1];
    ControlLink = argv[2];
    signal(SIGTERM, OnSignal);
    signal(SIGINT, OnSignal);
    signal(SIGPIPE, SIG_IGN);
    const int control = OpenPty(ControlLink);
    Port = OpenPty(PortLink);
    if (control < 0 || Port < 0) {
        fprintf(stderr, "ptyrig: no pseudo-terminal\n");
        return 1;
    }
    printf("ready\n");
    fflush(stdout);
    char line[2 * 4096 + 64];
    size_t used = 0;
    while (!Stop) {
        struct pollfd p = {control, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        // No slave open (between test programs) reads as a hang-up: wait for the next one.
        const ssize_t n = read(control, line + used, sizeof line - 1 - used);
        if (n <= 0) {
            usleep(20000);
            continue;
        }
        used += (size_t)n;
        char* end;
        while ((end = memchr(line, '\n', used)) != NULL) {
            *end = 0;
            if (end > line && end[-1] == '\r') end[-1] = 0;
            Command(control, line);
            used -= (size_t)(end + 1 - line);
            memmove(line, end + 1, used);
        }
        if (used == sizeof line - 1) used = 0;
    }
    unlink(PortLink);
    unlink(ControlLink);
    return 0;
}
