#include "app/cellrow.h"

#include <algorithm>
#include <limits>

bool appendutf8(std::string& out, QStringView text) {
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
        if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (c >= 0xDC00 || p + 1 == e || p[1] < 0xDC00 || p[1] > 0xDFFF) {
                out.resize(before);
                return false;
            }
            const char32_t u = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (p[1] - 0xDC00);
            out.push_back(static_cast<char>(0xF0 | (u >> 18)));
            out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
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

QString Tcellrow::get(size_t col) const {
    if (!packed)
        return unpacked[col];
    if (col >= ends.size())
        return QString();
    const size_t s = start(col);
    return QString::fromUtf8(bytes.data() + s, static_cast<qsizetype>(ends[col] - s));
}

bool Tcellrow::isempty(size_t col) const {
    if (!packed)
        return unpacked[col].isEmpty();
    return col >= ends.size() || ends[col] == start(col);
}

bool Tcellrow::set(size_t col, const QString& text) {
    if (!packed) {
        if (unpacked[col] == text)
            return false;
        unpacked[col] = text;
        return true;
    }
    if (col >= ends.size() && text.isEmpty())
        return false;
    thread_local std::string utf8;
    utf8.clear();
    if (appendutf8(utf8, text))
        return setutf8(col, utf8.data(), utf8.size());
    unpack();
    unpacked[col] = text;
    return true;
}

bool Tcellrow::setutf8(size_t col, const char* text, size_t size) {
    if (!packed)
        return set(col, QString::fromUtf8(text, static_cast<qsizetype>(size)));
    if (col < ends.size()) {
        const size_t s = start(col);
        if (ends[col] - s == size && std::equal(text, text + size, bytes.data() + s))
            return false;
        if (col + 1 < ends.size()) {
            // A cell before the last filled one: one text per cell from now on.
            unpack();
            unpacked[col] = QString::fromUtf8(text, static_cast<qsizetype>(size));
            return true;
        }
        cutpacked(col);
    } else if (size == 0) {
        return false;
    }
    if (!appendpacked(col, text, size)) {
        unpack();
        unpacked[col] = QString::fromUtf8(text, static_cast<qsizetype>(size));
    }
    return true;
}

bool Tcellrow::appendpacked(size_t col, const char* text, size_t size) {
    if (bytes.size() + size > std::numeric_limits<uint32_t>::max())
        return false;
    ends.resize(col, static_cast<uint32_t>(bytes.size()));
    bytes.append(text, size);
    ends.push_back(static_cast<uint32_t>(bytes.size()));
    // An emptied last cell leaves no trailing empty ends behind.
    while (!ends.empty() && ends.back() == start(ends.size() - 1))
        ends.pop_back();
    return true;
}

void Tcellrow::cutpacked(size_t col) {
    if (col >= ends.size())
        return;
    bytes.resize(start(col));
    ends.resize(col);
}

void Tcellrow::unpack() {
    if (!packed)
        return;
    std::vector<QString> t(cols);
    for (size_t c = 0; c < std::min(ends.size(), cols); ++c)
        t[c] = get(c);
    unpacked = std::move(t);
    std::string().swap(bytes);
    std::vector<uint32_t>().swap(ends);
    packed = false;
}

void Tcellrow::pack() {
    if (packed)
        return;
    std::string b;
    std::vector<uint32_t> e;
    size_t used = cols;
    while (used > 0 && unpacked[used - 1].isEmpty())
        --used;
    e.reserve(used);
    for (size_t c = 0; c < used; ++c) {
        if (!appendutf8(b, unpacked[c]) || b.size() > std::numeric_limits<uint32_t>::max())
            return;
        e.push_back(static_cast<uint32_t>(b.size()));
    }
    b.shrink_to_fit();
    bytes = std::move(b);
    ends = std::move(e);
    std::vector<QString>().swap(unpacked);
    packed = true;
}

void Tcellrow::resize(size_t width) {
    if (packed)
        cutpacked(width);
    else
        unpacked.resize(width);
    cols = width;
}

void Tcellrow::insert(size_t pos, size_t n) {
    if (packed) {
        if (pos < ends.size())
            ends.insert(ends.begin() + static_cast<long>(pos), n, static_cast<uint32_t>(start(pos)));
    } else {
        unpacked.insert(unpacked.begin() + static_cast<long>(pos), n, QString());
    }
    cols += n;
}

void Tcellrow::erase(size_t pos, size_t n) {
    if (packed) {
        if (pos < ends.size()) {
            const size_t last = std::min(pos + n, ends.size());
            const size_t from = start(pos), to = ends[last - 1];
            bytes.erase(from, to - from);
            ends.erase(ends.begin() + static_cast<long>(pos), ends.begin() + static_cast<long>(last));
            for (size_t c = pos; c < ends.size(); ++c)
                ends[c] -= static_cast<uint32_t>(to - from);
            while (!ends.empty() && ends.back() == start(ends.size() - 1))
                ends.pop_back();
        }
    } else {
        unpacked.erase(unpacked.begin() + static_cast<long>(pos), unpacked.begin() + static_cast<long>(pos + n));
    }
    cols -= n;
}

void Tcellrow::removemarked(const std::vector<char>& marked) {
    const auto ismarked = [&](size_t c) { return c >= 1 && c < marked.size() && marked[c]; };
    size_t kept = 0;
    if (packed) {
        std::string b;
        std::vector<uint32_t> e;
        for (size_t c = 0; c < cols; ++c) {
            if (ismarked(c))
                continue;
            if (c < ends.size()) {
                b.append(bytes, start(c), ends[c] - start(c));
                e.push_back(static_cast<uint32_t>(b.size()));
            }
            ++kept;
        }
        while (!e.empty() && e.back() == (e.size() == 1 ? 0 : e[e.size() - 2]))
            e.pop_back();
        bytes = std::move(b);
        ends = std::move(e);
    } else {
        for (size_t c = 0; c < cols; ++c) {
            if (ismarked(c))
                continue;
            if (kept != c)
                unpacked[kept] = std::move(unpacked[c]);
            ++kept;
        }
        unpacked.resize(kept);
    }
    cols = kept;
}

std::vector<QString> Tcellrow::texts() const {
    if (!packed)
        return unpacked;
    std::vector<QString> t(cols);
    for (size_t c = 0; c < std::min(ends.size(), cols); ++c)
        t[c] = get(c);
    return t;
}

void Tcellrow::assign(std::vector<QString>&& texts) {
    cols = texts.size();
    unpacked = std::move(texts);
    std::string().swap(bytes);
    std::vector<uint32_t>().swap(ends);
    packed = false;
    pack();
}
