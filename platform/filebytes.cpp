#include "platform/filebytes.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

#include <QFile>
#include <QString>

#include "numlib/largebuffers.h"

#if defined(__linux__)
#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define TAVO_MAPPED_FILES 1
#endif

#ifdef TAVO_MAPPED_FILES

// The address ranges of the mapped files, which the bus-error handler looks up. A slot is in use
// while begin is not 0; end is set before begin and cleared after it.
struct Tfileguard {
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<int> cut{0};
};

namespace {

std::array<Tfileguard, 64> guards;
std::mutex guardslock;
struct sigaction previousbus;
uintptr_t pagebytes = 4096;

// A read beyond the end of a mapped file that shrank: the pages from the one read to the end of
// the mapping are replaced by zero pages, the slot marked cut, and the read goes on. Any other bus
// error goes where it went before this handler was installed.
void onbuserror(int signal, siginfo_t* info, void* context) {
    const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
    for (Tfileguard& g : guards) {
        const uintptr_t begin = g.begin.load(std::memory_order_acquire);
        const uintptr_t end = g.end.load(std::memory_order_acquire);
        if (begin == 0 || at < begin || at >= end)
            continue;
        const uintptr_t from = at & ~(pagebytes - 1);
        if (mmap(reinterpret_cast<void*>(from), end - from, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
                 0) != MAP_FAILED) {
            g.cut.store(1, std::memory_order_release);
            return;
        }
        break;
    }
    if ((previousbus.sa_flags & SA_SIGINFO) != 0 && previousbus.sa_sigaction != nullptr) {
        previousbus.sa_sigaction(signal, info, context);
        return;
    }
    if (previousbus.sa_handler != SIG_DFL && previousbus.sa_handler != SIG_IGN) {
        previousbus.sa_handler(signal);
        return;
    }
    // The default action: the faulting read happens again and ends the program as it would have.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(SIGBUS, &plain, nullptr);
}

bool installhandler() {
    static const bool installed = [] {
        pagebytes = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = onbuserror;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        return sigaction(SIGBUS, &action, &previousbus) == 0;
    }();
    return installed;
}

} // namespace

struct Tfilebytes::Tmapping {
    char* region = nullptr;
    size_t regionbytes = 0;
    int fd = -1;
    Tfileguard* guard = nullptr;
    struct stat before {};
    size_t size = 0;
    // The content's fingerprint, once noted.
    mutable bool noted = false;
    mutable uint64_t fingerprint = 0;

    ~Tmapping() {
        if (guard) {
            const std::lock_guard lock(guardslock);
            guard->begin.store(0, std::memory_order_release);
            guard->end.store(0, std::memory_order_release);
            guard->cut.store(0, std::memory_order_release);
        }
        if (region)
            munmap(region, regionbytes);
        if (fd >= 0)
            close(fd);
    }
};

namespace {

// The file mapped read-only, its pages entered at once, at the start of a region one page longer
// than it, so that a zero byte always follows its bytes; nullptr where the system refuses.
std::shared_ptr<Tfilebytes::Tmapping> mapfile(int filefd, size_t size) {
    if (!installhandler())
        return nullptr;
    auto m = std::make_shared<Tfilebytes::Tmapping>();
    m->fd = fcntl(filefd, F_DUPFD_CLOEXEC, 0);
    if (m->fd < 0 || fstat(m->fd, &m->before) != 0 || static_cast<size_t>(m->before.st_size) != size)
        return nullptr;
    m->size = size;
    const size_t filepages = (size + pagebytes - 1) & ~(pagebytes - 1);
    m->regionbytes = filepages + pagebytes;
    void* region = mmap(nullptr, m->regionbytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED)
        return nullptr;
    m->region = static_cast<char*>(region);
    {
        const std::lock_guard lock(guardslock);
        for (Tfileguard& g : guards)
            if (g.begin.load(std::memory_order_acquire) == 0) {
                m->guard = &g;
                break;
            }
        if (!m->guard)
            return nullptr;
        const auto begin = reinterpret_cast<uintptr_t>(m->region);
        m->guard->cut.store(0, std::memory_order_release);
        m->guard->end.store(begin + filepages, std::memory_order_release);
        m->guard->begin.store(begin, std::memory_order_release);
    }
    if (mmap(m->region, size, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, m->fd, 0) == MAP_FAILED)
        return nullptr;
    return m;
}

// A fingerprint of the bytes: four lanes of multiply and rotate over 8-byte words, which runs at
// about the speed of memory.
uint64_t fingerprintof(const char* p, size_t n) {
    constexpr uint64_t k = 0x9E3779B97F4A7C15u;
    uint64_t lane[4] = {1, 2, 3, 4};
    const auto mix = [](uint64_t h, uint64_t w) {
        h ^= w * 0xC2B2AE3D27D4EB4Fu;
        return ((h << 31) | (h >> 33)) * k;
    };
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
        for (int j = 0; j < 4; ++j) {
            uint64_t w;
            std::memcpy(&w, p + i + 8 * j, 8);
            lane[j] = mix(lane[j], w);
        }
    uint64_t h = mix(mix(lane[0], lane[1]), mix(lane[2], lane[3])) ^ n;
    for (; i < n; ++i)
        h = mix(h, static_cast<unsigned char>(p[i]));
    return h;
}

} // namespace

namespace {

enum class Tfilestate { Same, Changed, Touched };

// The mapped file against the state it was mapped in: Touched when only the status-change time
// moved (a chmod, a new hard link, or a rewrite with the modification time set back).
Tfilestate filestate(const Tfilebytes::Tmapping& map) {
    if (map.guard->cut.load(std::memory_order_acquire) != 0)
        return Tfilestate::Changed;
    struct stat now {};
    if (fstat(map.fd, &now) != 0)
        return Tfilestate::Changed;
    const auto same = [](const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    const struct stat& was = map.before;
    if (now.st_size != was.st_size || !same(now.st_mtim, was.st_mtim))
        return Tfilestate::Changed;
    // A program can set the modification time back after rewriting the file in place, but not the
    // status-change time, which every write and every change of the times moves on. A file that
    // has no name any more (replaced by a new one, the safe way to save) moved it by losing its
    // name; it can no longer be opened to be rewritten.
    return same(now.st_ctim, was.st_ctim) || now.st_nlink == 0 ? Tfilestate::Same : Tfilestate::Touched;
}

} // namespace

bool Tfilebytes::intact() const {
    if (!map)
        return true;
    switch (filestate(*map)) {
    case Tfilestate::Same:
        return true;
    case Tfilestate::Changed:
        return false;
    case Tfilestate::Touched:
        break;
    }
    // The mapped pages show the file as it is now: with the content noted, the same content is the
    // same file (also where the pages read now had to be read again).
    if (!map->noted)
        return false;
    const bool same = fingerprintof(map->region, map->size) == map->fingerprint;
    return same && map->guard->cut.load(std::memory_order_acquire) == 0;
}

void Tfilebytes::notecontent() const {
    if (!map || map->noted || filestate(*map) != Tfilestate::Same)
        return;
    map->fingerprint = fingerprintof(map->region, map->size);
    map->noted = true;
}

#else

struct Tfilebytes::Tmapping {};

bool Tfilebytes::intact() const { return true; }

void Tfilebytes::notecontent() const {}

#endif

Tfilebytes readfilebytes(QFile& file, qint64 mapfrom) {
    const qint64 size = file.isSequential() ? 0 : file.size() - file.pos();
#ifdef TAVO_MAPPED_FILES
    if (size >= mapfrom && size > 0 && file.pos() == 0 && file.handle() >= 0) {
        if (auto m = mapfile(file.handle(), static_cast<size_t>(size))) {
            Tfilebytes mapped;
            mapped.data = QByteArray::fromRawData(m->region, size);
            mapped.map = std::move(m);
            file.seek(size);
            return mapped;
        }
    }
#else
    (void)mapfrom;
#endif
    constexpr qint64 largebuffer = qint64{32} << 20;
    if (size <= largebuffer)
        return Tfilebytes(file.readAll());
    QByteArray content(size, Qt::Uninitialized);
    advisehugepages(content.data(), static_cast<size_t>(size));
    qint64 done = 0;
    while (done < size) {
        const qint64 n = file.read(content.data() + done, size - done);
        if (n <= 0)
            break;
        done += n;
    }
    content.truncate(done);
    // A file that grew since its size was taken is read to its end.
    if (done == size)
        content += file.readAll();
    return Tfilebytes(std::move(content));
}

QString changedfilemessage(const QString& FileName) {
    return QStringLiteral("Cannot read file \"%1\". It changed while it was being read; open it again.").arg(FileName);
}
