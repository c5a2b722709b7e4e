// A library preloaded into the program by the shrinking-file checks: once a
// read of the file named by PARLUNE_SHRINK_FILE has brought in bytes past
// offset PARLUNE_SHRINK_TO (the first window), the file is cut to that many
// bytes, exactly once, before the program can read on. So every run sees a
// file that shrinks while it is being read, at the same point each time.
// When that first read already took the whole file, the check would prove
// nothing; the library then says so on standard error.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

using PreadFn = ssize_t (*)(int, void*, size_t, off_t);

bool done = false;

void say(const char* text) {
    ssize_t ignored = write(2, text, std::strlen(text));
    (void)ignored;
}

// After a read of `got` bytes at `offset` on fd: cut the file when the read
// was of the watched file and reached past the cut.
void afterRead(int fd, off_t offset, ssize_t got) {
    if (done || got <= 0) return;
    const char* path = std::getenv("PARLUNE_SHRINK_FILE");
    const char* to = std::getenv("PARLUNE_SHRINK_TO");
    if (path == nullptr || to == nullptr) return;
    struct stat opened {
    }, named{};
    if (fstat(fd, &opened) != 0 || stat(path, &named) != 0) return;
    if (opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) return;
    const off_t cut = static_cast<off_t>(std::strtoll(to, nullptr, 10));
    if (offset + got <= cut) return;  // a short look at the start (the byte order mark), not a window
    done = true;
    if (offset + got >= named.st_size)
        say("shrink helper: one read took the whole file; make the file larger than a window\n");
    if (truncate(path, cut) != 0) say("shrink helper: cannot cut the file\n");
}

PreadFn next(const char* name) { return reinterpret_cast<PreadFn>(dlsym(RTLD_NEXT, name)); }

}  // namespace

extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
    static const PreadFn real = next("pread64");
    const ssize_t got = real(fd, buffer, count, offset);
    afterRead(fd, offset, got);
    return got;
}

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    static const PreadFn real = next("pread");
    const ssize_t got = real(fd, buffer, count, offset);
    afterRead(fd, offset, got);
    return got;
}
