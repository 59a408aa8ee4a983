#include "platform/largebuffers.h"

#include <cstdint>

#include <QFile>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

// Above this size the C library gives a buffer a mapping of its own (its largest threshold for
// that).
constexpr size_t largebuffer = size_t{32} << 20;

} // namespace

void advisehugepages([[maybe_unused]] void* data, size_t size) {
    if (size <= largebuffer)
        return;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t page = uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<uintptr_t>(data);
    const uintptr_t from = (begin + page - 1) & ~(page - 1);
    const uintptr_t to = (begin + size) & ~(page - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

QByteArray readwholefile(QFile& file) {
    const qint64 size = file.isSequential() ? 0 : file.size() - file.pos();
    if (size <= static_cast<qint64>(largebuffer))
        return file.readAll();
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
    return content;
}
