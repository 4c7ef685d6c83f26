/* Preloaded into the application by tst_stuckload: opening the file named by
 * VC_STALL_PATH blocks for ever in the kernel, as an open on a stalled network
 * mount does. Before it blocks it creates VC_STALL_PATH + ".stalled", so the
 * test knows the worker is stuck. Every other open passes through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Types for the real functions that dlsym returns. They are variadic like the originals, so the
   mode is passed on in the same way. */
typedef int (*open_fn)(const char *, int, ...);
typedef int (*openat_fn)(int, const char *, int, ...);

/* Compares the path as the exact string the caller passed; another spelling of the same file does
   not match. Returns at once unless it matches, and never returns if it does. */
static void stallIfAsked(const char *path)
{
    const char *stall = getenv("VC_STALL_PATH");
    if (!stall || !path || strcmp(stall, path) != 0)
        return;
    char marker[4096];
    snprintf(marker, sizeof marker, "%s.stalled", stall);
    /* RTLD_NEXT looks past this library to the next open, so the marker is created without going
       through the wrapper below. */
    open_fn real = (open_fn)dlsym(RTLD_NEXT, "open");
    int fd = real(marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    /* The marker only has to exist; it stays empty. If it cannot be created, the call blocks all
       the same. */
    if (fd >= 0)
        close(fd);
    /* With no descriptors and no timeout, poll sleeps without using the processor. A signal can
       end one poll, and the loop then starts the next. */
    for (;;)
        poll(NULL, 0, -1);
}

/* Defines a replacement with the name of a libc function; #name turns that name into the string
   used to look up the real one. The mode argument is read only for flags that call for one, and is
   0 otherwise. */
#define OPEN_LIKE(name)                                                        \
    int name(const char *path, int flags, ...)                                 \
    {                                                                          \
        mode_t mode = 0;                                                       \
        if (flags & (O_CREAT | O_TMPFILE)) {                                   \
            va_list ap;                                                        \
            va_start(ap, flags);                                               \
            mode = va_arg(ap, mode_t);                                         \
            va_end(ap);                                                        \
        }                                                                      \
        stallIfAsked(path);                                                    \
        open_fn real = (open_fn)dlsym(RTLD_NEXT, #name);                       \
        return real(path, flags, mode);                                        \
    }

/* The same for the variants with a directory descriptor. Only the path string is compared, so dir
   plays no part in the match. */
#define OPENAT_LIKE(name)                                                      \
    int name(int dir, const char *path, int flags, ...)                        \
    {                                                                          \
        mode_t mode = 0;                                                       \
        if (flags & (O_CREAT | O_TMPFILE)) {                                   \
            va_list ap;                                                        \
            va_start(ap, flags);                                               \
            mode = va_arg(ap, mode_t);                                         \
            va_end(ap);                                                        \
        }                                                                      \
        stallIfAsked(path);                                                    \
        openat_fn real = (openat_fn)dlsym(RTLD_NEXT, #name);                   \
        return real(dir, path, flags, mode);                                   \
    }

/* The 64-bit names are separate symbols, and a caller may be bound to either, so both are covered. */
OPEN_LIKE(open)
OPEN_LIKE(open64)
OPENAT_LIKE(openat)
OPENAT_LIKE(openat64)
