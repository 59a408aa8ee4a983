/*
 * Keeps a row of cells either as one packed block or as a list of QStrings, and moves it between
 * the two forms. The field filled decides which member of the union is live, so it has to change
 * together with store. Filling from the left goes through appendpacked, whole rows through
 * assignpacked, and what a packed row cannot take through unpack. Packed rows keep their ends
 * ascending and drop empty cells at the end. Whatever replaces or releases the block makes
 * pointers from bytes() or utf8() invalid.
 */
#include "app/cellrow.h"

#include <algorithm>
#include <limits>
#include <new>

#include "numlib/largebuffers.h"

bool appendutf8(std::string& out, QStringView text) {
    // The size on entry lets a failure halfway through cut off what was already appended.
    const size_t before = out.size();
    const char16_t* p = text.utf16();
    const char16_t* e = p + text.size();
    // ASCII runs are copied as they are.
    while (p < e) {
        const char16_t c = *p;
        if (c < 0x80) {
            const char16_t* q = p;
            while (q < e && *q < 0x80)
                ++q;
            const size_t at = out.size();
            out.resize(at + static_cast<size_t>(q - p));
            char* o = out.data() + at;
            while (p < q)
                *o++ = static_cast<char>(*p++);
            continue;
        }
        // Two bytes: U+00E9 becomes C3 A9.
        if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // Refuses a low surrogate that comes first and a high one without a low one after it.
            // The test for the end comes before p[1] is read.
            if (c >= 0xDC00 || p + 1 == e || p[1] < 0xDC00 || p[1] > 0xDFFF) {
                out.resize(before);
                return false;
            }
            // Each half of the pair gives ten bits: D83D DE00 becomes U+1F600, written as F0 9F 98
            // 80.
            const char32_t u = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (p[1] - 0xDC00);
            out.push_back(static_cast<char>(0xF0 | (u >> 18)));
            out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
            // Skips the second half of the pair; the step at the end of the loop skips the first.
            ++p;
        } else {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        ++p;
    }
    return true;
}

namespace {
// Texts of cells while a row is rebuilt.
thread_local std::string scratchbytes;
// setrunutf8, pack and removemarked all clear and refill these two buffers, so none of them may
// call another while it still needs their contents.
thread_local std::vector<uint32_t> scratchends;

// Pieces start at a multiple of 16 bytes after their count of holders and size.
constexpr size_t pieceheader = 16;

// Bytes of large pieces that the process has freed and not yet taken again. On virtual machines a
// huge page that the system clears for the first time often costs several times the 512 small
// ones it replaces (the host backs it then), while one the process has just given back costs a
// fraction of them: a large piece asks for huge pages only as far as freed pieces make room.
std::atomic<size_t> freedlarge{0};
// 32 MiB. Only pieces above this size, header included, are counted in freedlarge or considered
// for huge pages.
constexpr size_t largepiece = size_t{32} << 20;
} // namespace

// A quarter is added to the estimate, within 4 KiB and 256 MiB: 40 MiB expected gives pieces of 50
// MiB, and 0 gives 4 KiB. No memory is taken before the first block.
Tcellslab::Tcellslab(size_t expected)
    : piecesize(std::clamp<size_t>(expected + expected / 4, size_t{1} << 12, size_t{256} << 20)) {}

// Gives up only the slab's own hold; a piece with rows left in it lives on until the last of them
// lets go.
Tcellslab::~Tcellslab() {
    if (piece)
        drop(piece);
}

char* Tcellslab::take(size_t size, Tpiece*& where) {
    static_assert(sizeof(Tpiece) <= pieceheader);
    if (!piece || used + size > room) {
        // A block larger than the usual piece gets a piece of its own size. What was left in the
        // old piece stays unused.
        const size_t fresh = std::max(piecesize, size);
        char* memory = static_cast<char*>(::operator new(pieceheader + fresh));
        // The old piece is let go only after the allocation has succeeded, so an exception leaves
        // the slab as it was.
        if (piece)
            drop(piece);
        // The count starts at 1 for the slab itself; each row is added below.
        piece = new (memory) Tpiece{{1}, pieceheader + fresh};
        if (piece->bytes > largepiece) {
            // Claims the piece's size from the freed bytes. A failed exchange reloads freed and
            // tries again; a successful one leaves the old value in it, so the test after the loop
            // still tells success from too little room. With 100 MiB freed and a 50 MiB piece, the
            // counter drops to 50 while freed stays at 100.
            size_t freed = freedlarge.load(std::memory_order_relaxed);
            while (freed >= piece->bytes &&
                   !freedlarge.compare_exchange_weak(freed, freed - piece->bytes, std::memory_order_relaxed))
                continue;
            if (freed >= piece->bytes)
                advisehugepages(memory, piece->bytes);
        }
        used = 0;
        room = fresh;
    }
    char* at = reinterpret_cast<char*>(piece) + pieceheader + used;
    used += size;
    // This hold belongs to the row that gets the block. Relaxed order is enough because the slab's
    // own hold keeps the piece alive meanwhile.
    piece->holders.fetch_add(1, std::memory_order_relaxed);
    where = piece;
    return at;
}

void Tcellslab::drop(Tpiece* piece) {
    // Rows may let go on different threads; acquire-release order makes their earlier accesses
    // finish before the last holder frees the memory.
    if (piece->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        if (piece->bytes > largepiece)
            freedlarge.fetch_add(piece->bytes, std::memory_order_relaxed);
        piece->~Tpiece();
        ::operator delete(piece);
    }
}

Tcellrow::Tcellrow(const Tcellrow& other) : cols(other.cols) {
    if (!other.ispacked()) {
        store.list = new std::vector<QString>(other.unpacked());
        filled = unpackedmark;
    } else if (other.filled > 0) {
        // The copy gets a block of its own, even when the source lies in a slab. filled is still 0
        // here, so reallocate has no cells to carry over.
        reallocate(other.filled, other.used());
        // The ends go one by one because the exact room may need narrower ends than the source
        // uses.
        for (size_t c = 0; c < other.filled; ++c)
            setend(c, other.end(c));
        std::memcpy(bytes(), other.bytes(), other.used());
        filled = other.filled;
    }
}

// The copy is complete before anything is released, so a failed allocation leaves this row
// unchanged.
Tcellrow& Tcellrow::operator=(const Tcellrow& other) {
    if (this != &other)
        *this = Tcellrow(other);
    return *this;
}

Tcellrow& Tcellrow::operator=(Tcellrow&& other) noexcept {
    if (this != &other) {
        release();
        store = other.store;
        cols = other.cols;
        filled = other.filled;
        // Without this both rows would free the same memory. The source becomes a packed row of
        // empty cells with its old width.
        other.store.block = nullptr;
        other.filled = 0;
    }
    return *this;
}

// Leaves a packed row without a block and keeps cols, so calling it again does nothing. The form
// is tested first because borrowed() reads store as a block.
void Tcellrow::release() {
    if (!ispacked()) {
        delete store.list;
    } else if (borrowed()) {
        Tcellslab::Tpiece* piece;
        // The piece's address lies directly before the block, where assignpacked stored it.
        std::memcpy(&piece, store.block - sizeof piece, sizeof piece);
        Tcellslab::drop(piece);
    } else if (store.block) {
        ::operator delete(store.block);
    }
    store.block = nullptr;
    filled = 0;
}

// The width of an end follows from the room for bytes, so both counts must already be in the
// block. The value must not exceed that room, or the narrow forms would cut it off.
void Tcellrow::setend(size_t col, uint32_t value) {
    char* e = store.block + headersize;
    switch (endsize(capbytes())) {
    case 1:
        e[col] = static_cast<char>(value);
        break;
    case 2: {
        const auto v = static_cast<uint16_t>(value);
        std::memcpy(e + 2 * col, &v, sizeof v);
        break;
    }
    default:
        std::memcpy(e + 4 * col, &value, sizeof value);
        break;
    }
}

void Tcellrow::reallocate(size_t cells, size_t size) {
    const auto capc = static_cast<uint32_t>(std::max<size_t>(cells, filled));
    const auto capb = static_cast<uint32_t>(std::max<size_t>(size, used()));
    // Three cells with 300 bytes need two-byte ends: 8 + 3 * 2 + 300 = 314.
    const size_t total = headersize + size_t{capc} * endsize(capb) + capb;
    Tcellrow fresh;
    fresh.store.block = static_cast<char*>(::operator new(total));
    std::memcpy(fresh.store.block, &capc, sizeof capc);
    std::memcpy(fresh.store.block + 4, &capb, sizeof capb);
    // The ends are rewritten singly since their width may differ between the old block and the new
    // one.
    for (size_t c = 0; c < filled; ++c)
        fresh.setend(c, end(c));
    if (filled > 0)
        std::memcpy(fresh.bytes(), bytes(), used());
    fresh.cols = cols;
    fresh.filled = filled;
    *this = std::move(fresh);
}

// Only the room that falls short grows: with room for 10 cells, asking for 11 gives 15 and asking
// for 20 gives 20.
void Tcellrow::grow(size_t cells, size_t size) {
    const size_t capc = capcells(), capb = capbytes();
    if (store.block && cells <= capc && size <= capb)
        return;
    reallocate(cells <= capc ? capc : std::max(cells, capc + capc / 2),
               size <= capb ? capb : std::max(size, capb + capb / 2));
}

void Tcellrow::trim() {
    while (filled > 0 && end(filled - 1) == start(filled - 1))
        --filled;
}

namespace {

// The count of cells up to the last one that is not empty (trailing empty cells are not stored).
size_t filledcount(const uint32_t* ends, size_t count) {
    // A cell is empty when its end equals the one before it, or 0 for the first cell. Ends 3, 3,
    // 5, 5 give 3: the last cell goes, the empty one in the middle stays.
    while (count > 0 && ends[count - 1] == (count == 1 ? 0 : ends[count - 2]))
        --count;
    return count;
}

} // namespace

// The block must already hold both room counts, and count must be at least 1 because the last end
// gives the number of bytes to copy.
void Tcellrow::fill(const char* text, const uint32_t* ends, size_t count) {
    // The width of the ends chosen once for the row, not for each end.
    char* e = store.block + headersize;
    switch (endsize(capbytes())) {
    case 1:
        for (size_t c = 0; c < count; ++c)
            e[c] = static_cast<char>(ends[c]);
        break;
    case 2:
        for (size_t c = 0; c < count; ++c) {
            const auto v = static_cast<uint16_t>(ends[c]);
            std::memcpy(e + 2 * c, &v, sizeof v);
        }
        break;
    default:
        std::memcpy(e, ends, 4 * count);
        break;
    }
    std::memcpy(bytes(), text, ends[count - 1]);
    filled = static_cast<uint32_t>(count);
}

void Tcellrow::assignpacked(size_t width, const char* text, const uint32_t* ends, size_t count) {
    // The old block goes first, so text and ends must not point into this row.
    release();
    cols = static_cast<uint32_t>(width);
    count = filledcount(ends, count);
    if (count == 0)
        return;
    reallocate(count, ends[count - 1]);
    fill(text, ends, count);
}

void Tcellrow::assignpacked(size_t width, const char* text, const uint32_t* ends, size_t count, Tcellslab& slab) {
    release();
    cols = static_cast<uint32_t>(width);
    count = filledcount(ends, count);
    if (count == 0)
        return;
    const uint32_t capb = ends[count - 1];
    const auto capc = static_cast<uint32_t>(count);
    Tcellslab::Tpiece* piece;
    // With 8-byte pointers, 3 cells and 20 bytes take 8 + 8 + 3 + 20 = 39, rounded up to 40 so
    // that the next block stays aligned.
    const size_t size = sizeof piece + headersize + count * endsize(capb) + capb;
    char* at = slab.take((size + 7) & ~size_t{7}, piece);
    std::memcpy(at, &piece, sizeof piece);
    store.block = at + sizeof piece;
    // The top bit tells release to drop a hold on the piece instead of deleting the block;
    // capcells masks it out.
    const uint32_t marked = capc | inslab;
    std::memcpy(store.block, &marked, sizeof marked);
    std::memcpy(store.block + 4, &capb, sizeof capb);
    fill(text, ends, count);
}

QString Tcellrow::get(size_t col) const {
    if (!ispacked())
        return unpacked()[col];
    if (col >= filled)
        return QString();
    const uint32_t s = start(col);
    return QString::fromUtf8(bytes() + s, static_cast<qsizetype>(end(col) - s));
}

bool Tcellrow::isempty(size_t col) const {
    if (!ispacked())
        return unpacked()[col].isEmpty();
    return col >= filled || end(col) == start(col);
}

size_t Tcellrow::usedwidth() const {
    size_t w = ispacked() ? std::min<size_t>(filled, cols) : cols;
    while (w > 0 && isempty(w - 1))
        --w;
    return w;
}

bool Tcellrow::set(size_t col, const QString& text) {
    if (!ispacked()) {
        if (unpacked()[col] == text)
            return false;
        unpacked()[col] = text;
        return true;
    }
    // Cells from filled on are already empty, so nothing changes.
    if (col >= filled && text.isEmpty())
        return false;
    thread_local std::string utf8;
    utf8.clear();
    if (appendutf8(utf8, text))
        return setutf8(col, utf8.data(), utf8.size());
    // The text has an unpaired surrogate, so only the QString form can keep it.
    unpack();
    unpacked()[col] = text;
    return true;
}

// text must not point into this row's own bytes, since growing or unpacking frees them before the
// text is read again.
bool Tcellrow::setutf8(size_t col, const char* text, size_t size) {
    if (!ispacked())
        return set(col, QString::fromUtf8(text, static_cast<qsizetype>(size)));
    if (col < filled) {
        const uint32_t s = start(col);
        if (end(col) - s == size && std::equal(text, text + size, bytes() + s))
            return false;
        if (col + 1 < filled) {
            // A cell before the last filled one: one text per cell from now on.
            unpack();
            unpacked()[col] = QString::fromUtf8(text, static_cast<qsizetype>(size));
            return true;
        }
        // The last filled cell is dropped and appended anew, which keeps the row packed.
        cutpacked(col);
    } else if (size == 0) {
        return false;
    }
    // Fails only when the bytes would outgrow 32-bit ends; the cells before col are still intact
    // for unpack.
    if (!appendpacked(col, text, size)) {
        unpack();
        unpacked()[col] = QString::fromUtf8(text, static_cast<qsizetype>(size));
    }
    return true;
}

bool Tcellrow::setrunutf8(size_t first, const std::optional<std::string_view>* texts, size_t n) {
    const auto text = [&](size_t i) {
        return QString::fromUtf8(texts[i]->data(), static_cast<qsizetype>(texts[i]->size()));
    };
    bool changed = false;
    if (!ispacked()) {
        for (size_t i = 0; i < n; ++i)
            if (texts[i])
                changed = set(first + i, text(i)) || changed;
        return changed;
    }
    // Looks for a first difference before rebuilding. Cells past filled compare as empty, so empty
    // texts there count as no change.
    for (size_t i = 0; i < n && !changed; ++i) {
        const char* old;
        size_t size;
        if (texts[i] && utf8(first + i, old, size))
            changed = std::string_view(old, size) != *texts[i];
    }
    if (!changed)
        return false;
    // The row's texts with the new ones in their place, packed anew.
    std::string& b = scratchbytes;
    std::vector<uint32_t>& e = scratchends;
    b.clear();
    e.clear();
    // Putting "xyz" into cell 1 of "a", "b", "c" gives the bytes "axyzc" with the ends 1, 4, 5.
    const size_t count = std::max<size_t>(filled, first + n);
    for (size_t c = 0; c < count; ++c) {
        if (c >= first && c < first + n && texts[c - first]) {
            b.append(*texts[c - first]);
        } else if (c < filled) {
            const uint32_t s = start(c);
            b.append(bytes() + s, end(c) - s);
        }
        if (b.size() > std::numeric_limits<uint32_t>::max()) {
            // Too large for a packed row: one text per cell.
            unpack();
            for (size_t i = 0; i < n; ++i)
                if (texts[i])
                    set(first + i, text(i));
            return true;
        }
        e.push_back(static_cast<uint32_t>(b.size()));
    }
    assignpacked(cols, b.data(), e.data(), e.size());
    return true;
}

// Needs col >= filled. Skipped cells repeat the old end and so are empty: ends 2, 5 and three
// bytes for cell 4 give 2, 5, 5, 5, 8.
bool Tcellrow::appendpacked(size_t col, const char* text, size_t size) {
    const uint32_t at = used();
    if (size_t{at} + size > std::numeric_limits<uint32_t>::max())
        return false;
    const auto after = static_cast<uint32_t>(at + size);
    // Has to come before any write, as it may replace the block and move the place where the bytes
    // start.
    grow(col + 1, after);
    for (size_t c = filled; c < col; ++c)
        setend(c, at);
    if (size > 0)
        std::memcpy(bytes() + at, text, size);
    setend(col, after);
    filled = static_cast<uint32_t>(col + 1);
    // An emptied last cell leaves no trailing empty ends behind.
    trim();
    return true;
}

// Lowers only the count; the block keeps its room. The new last cell may be empty, so callers trim
// afterwards or append.
void Tcellrow::cutpacked(size_t col) {
    if (col < filled)
        filled = static_cast<uint32_t>(col);
}

void Tcellrow::reserve(size_t size, size_t cells) {
    if (!ispacked() || size > std::numeric_limits<uint32_t>::max())
        return;
    // Taking the larger of each pair means that neither room shrinks.
    if (!store.block || cells > capcells() || size > capbytes())
        reallocate(std::max<size_t>(cells, capcells()), std::max<size_t>(size, capbytes()));
}

void Tcellrow::unpack() {
    if (!ispacked())
        return;
    auto* t = new std::vector<QString>(cols);
    for (size_t c = 0; c < std::min<size_t>(filled, cols); ++c)
        (*t)[c] = get(c);
    // The texts are read out before the block goes, and the mark is set afterwards because release
    // sets filled to 0.
    release();
    store.list = t;
    filled = unpackedmark;
}

void Tcellrow::pack() {
    if (ispacked())
        return;
    const std::vector<QString>& t = unpacked();
    std::string& b = scratchbytes;
    std::vector<uint32_t>& e = scratchends;
    b.clear();
    e.clear();
    size_t count = cols;
    while (count > 0 && t[count - 1].isEmpty())
        --count;
    for (size_t c = 0; c < count; ++c) {
        // The row itself is untouched so far, so returning here leaves it unpacked with all its
        // texts.
        if (!appendutf8(b, t[c]) || b.size() > std::numeric_limits<uint32_t>::max())
            return;
        e.push_back(static_cast<uint32_t>(b.size()));
    }
    assignpacked(cols, b.data(), e.data(), count);
}

void Tcellrow::resize(size_t width) {
    if (ispacked()) {
        cutpacked(width);
        // The cut can expose an empty cell: "a", "", "b" resized to 2 keeps just one end.
        trim();
    } else {
        unpacked().resize(width);
    }
    cols = static_cast<uint32_t>(width);
}

void Tcellrow::insert(size_t pos, size_t n) {
    if (!ispacked()) {
        unpacked().insert(unpacked().begin() + static_cast<long>(pos), n, QString());
    } else if (pos < filled && n > 0) {
        grow(size_t{filled} + n, used());
        const uint32_t at = start(pos);
        // Runs from the right because source and target overlap. Only ends move, not bytes:
        // inserting 2 cells at 1 turns 1, 3, 6 into 1, 1, 1, 3, 6.
        for (size_t c = filled; c-- > pos;)
            setend(c + n, end(c));
        for (size_t c = pos; c < pos + n; ++c)
            setend(c, at);
        filled = static_cast<uint32_t>(filled + n);
    }
    cols = static_cast<uint32_t>(cols + n);
}

void Tcellrow::erase(size_t pos, size_t n) {
    if (!ispacked()) {
        unpacked().erase(unpacked().begin() + static_cast<long>(pos), unpacked().begin() + static_cast<long>(pos + n));
    } else if (pos < filled) {
        // Cells past filled have no end or bytes to remove; they only count in the width.
        const size_t last = std::min<size_t>(pos + n, filled);
        const uint32_t from = start(pos), to = end(last - 1), total = used();
        char* b = bytes();
        std::memmove(b + from, b + to, total - to);
        const size_t gone = last - pos;
        // Later ends move left and lose the bytes removed: erasing 2 cells at 1 turns 1, 3, 6, 10
        // into 1, 5.
        for (size_t c = last; c < filled; ++c)
            setend(c - gone, end(c) - (to - from));
        filled = static_cast<uint32_t>(filled - gone);
        trim();
    }
    cols = static_cast<uint32_t>(cols - n);
}

void Tcellrow::removemarked(const std::vector<char>& marked) {
    const auto ismarked = [&](size_t c) { return c >= 1 && c < marked.size() && marked[c]; };
    size_t kept = 0;
    if (ispacked()) {
        std::string& b = scratchbytes;
        std::vector<uint32_t>& e = scratchends;
        b.clear();
        e.clear();
        // Goes over the whole width, not just the filled cells, so that kept also counts the empty
        // cells at the end.
        for (size_t c = 0; c < cols; ++c) {
            if (ismarked(c))
                continue;
            if (c < filled) {
                const uint32_t s = start(c);
                b.append(bytes() + s, end(c) - s);
                e.push_back(static_cast<uint32_t>(b.size()));
            }
            ++kept;
        }
        assignpacked(kept, b.data(), e.data(), e.size());
    } else {
        std::vector<QString>& t = unpacked();
        for (size_t c = 0; c < cols; ++c) {
            if (ismarked(c))
                continue;
            // Avoids moving a text onto itself while no cell has been removed yet.
            if (kept != c)
                t[kept] = std::move(t[c]);
            ++kept;
        }
        t.resize(kept);
    }
    cols = static_cast<uint32_t>(kept);
}

std::vector<QString> Tcellrow::texts() const {
    if (!ispacked())
        return unpacked();
    std::vector<QString> t(cols);
    for (size_t c = 0; c < std::min<size_t>(filled, cols); ++c)
        t[c] = get(c);
    return t;
}

void Tcellrow::assign(std::vector<QString>&& texts) {
    release();
    cols = static_cast<uint32_t>(texts.size());
    store.list = new std::vector<QString>(std::move(texts));
    // The row is a valid unpacked one before pack runs, so it simply stays that way when a text
    // cannot be packed.
    filled = unpackedmark;
    pack();
}
