#include <gtest/gtest.h>

#include <random>

#include "app/cellrow.h"
#include "tests/app/allocationlimit.h"

namespace {

// Every operation on a row against the same operation on a plain vector of texts, in random
// order, with texts that are empty, ASCII, accented, outside the basic plane, or an unpaired
// surrogate (which UTF-8 cannot hold).
TEST(Cellrow, BehavesLikeAVectorOfTexts) {
    const std::vector<QString> samples = {QString(),
                                          QStringLiteral("12.5"),
                                          QStringLiteral("Black"),
                                          QString::fromUtf8("Grès à Élan"),
                                          QString::fromUtf8("\xF0\x9F\x98\x80 fossil"),
                                          QString(QChar(0xD800)) + QStringLiteral("x"),
                                          QString(4000, u'7')};
    std::mt19937 rng(20261217);
    const auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    for (int round = 0; round < 200; ++round) {
        size_t width = pick(12) + 1;
        Tcellrow row(width);
        std::vector<QString> model(width);
        for (int step = 0; step < 60; ++step) {
            const size_t op = pick(10);
            if (op <= 4 && width > 0) {
                // Mostly left to right, the way rows are filled.
                const size_t col = op <= 2 ? std::min(width - 1, static_cast<size_t>(step) % width) : pick(width);
                const QString& text = samples[pick(samples.size())];
                EXPECT_EQ(row.set(col, text), model[col] != text);
                model[col] = text;
            } else if (op == 5 && width > 0) {
                const size_t col = pick(width);
                const QByteArray utf8 = samples[pick(samples.size() - 1)].toUtf8();
                const QString text = QString::fromUtf8(utf8);
                EXPECT_EQ(row.setutf8(col, utf8.constData(), static_cast<size_t>(utf8.size())), model[col] != text);
                model[col] = text;
            } else if (op == 6) {
                width = pick(14);
                row.resize(width);
                model.resize(width);
            } else if (op == 7) {
                const size_t pos = pick(width + 1), n = pick(3);
                row.insert(pos, n);
                model.insert(model.begin() + static_cast<long>(pos), n, QString());
                width += n;
            } else if (op == 8 && width > 0) {
                const size_t pos = pick(width), n = std::min(width - pos, pick(3) + 1);
                row.erase(pos, n);
                model.erase(model.begin() + static_cast<long>(pos), model.begin() + static_cast<long>(pos + n));
                width -= n;
            } else if (op == 9) {
                if (pick(2)) {
                    row.pack();
                } else {
                    std::vector<char> marked(pick(width + 3));
                    for (char& m : marked)
                        m = static_cast<char>(pick(3) == 0);
                    row.removemarked(marked);
                    std::vector<QString> kept;
                    for (size_t c = 0; c < model.size(); ++c)
                        if (c == 0 || c >= marked.size() || !marked[c])
                            kept.push_back(model[c]);
                    model = kept;
                    width = model.size();
                }
            }
            ASSERT_EQ(row.width(), model.size());
            const std::vector<QString> texts = row.texts();
            ASSERT_EQ(texts.size(), model.size());
            for (size_t c = 0; c < model.size(); ++c) {
                ASSERT_EQ(texts[c], model[c]) << "round " << round << " step " << step << " cell " << c;
                ASSERT_EQ(row.get(c), model[c]);
                ASSERT_EQ(row.isempty(c), model[c].isEmpty());
            }
        }
    }
}

TEST(Cellrow, FillingFromLeftToRightStaysPackedAndPackingIsExact) {
    Tcellrow row(6);
    for (size_t c = 0; c < 6; c += 2)
        row.set(c, QStringLiteral("v%1").arg(c));
    row.set(4, QString()); // the last filled cell may change without unpacking
    row.set(4, QString::fromUtf8("é"));
    EXPECT_TRUE(row.ispacked());
    row.set(1, QStringLiteral("x")); // a cell before the last filled one
    EXPECT_FALSE(row.ispacked());
    row.pack();
    EXPECT_TRUE(row.ispacked());
    EXPECT_EQ(row.get(1), "x");
    EXPECT_EQ(row.get(4), QString::fromUtf8("é"));
    EXPECT_TRUE(row.isempty(5));
    // An unpaired surrogate keeps the row unpacked, so it reads back as written.
    const QString lone = QString(QChar(0xDC00));
    row.set(2, lone);
    row.pack();
    EXPECT_FALSE(row.ispacked());
    EXPECT_EQ(row.get(2), lone);
    // Appending an unpaired surrogate to a packed row unpacks it as well.
    Tcellrow other(3);
    other.set(0, QStringLiteral("a"));
    other.set(2, lone);
    EXPECT_EQ(other.get(2), lone);
    EXPECT_EQ(other.get(0), "a");
}

// Rows whose texts need one, two or four bytes for the end of each cell (up to 255 bytes, up to
// 65 535, more): the same operations against a plain vector of texts, and copies and moves of
// packed and unpacked rows that keep every text.
TEST(Cellrow, RowsOfEverySizeEditCopyAndMoveWhole) {
    for (const int size : {3, 200, 300, 60000, 70000}) {
        std::vector<QString> model;
        Tcellrow row(12);
        model.resize(12);
        for (size_t c = 0; c < 10; ++c) {
            const QString text =
                c == 5 ? QString() : QString(size / 8 + static_cast<int>(c), QChar(static_cast<char16_t>(u'a' + c)));
            row.set(c, text);
            model[c] = text;
        }
        const auto same = [&](const Tcellrow& r, const char* what) {
            ASSERT_EQ(r.width(), model.size()) << size << what;
            for (size_t c = 0; c < model.size(); ++c)
                ASSERT_EQ(r.get(c), model[c]) << size << what << c;
        };
        ASSERT_TRUE(row.ispacked());
        same(row, " filled");
        row.insert(2, 3);
        model.insert(model.begin() + 2, 3, QString());
        same(row, " inserted");
        row.erase(6, 2);
        model.erase(model.begin() + 6, model.begin() + 8);
        same(row, " erased");
        row.set(12, QString(size, u'z')); // the last filled cell grows past the room
        model[12] = QString(size, u'z');
        same(row, " grown");
        Tcellrow copy(row);
        same(copy, " copied");
        row.set(0, QStringLiteral("x")); // unpacks
        model[0] = QStringLiteral("x");
        ASSERT_FALSE(row.ispacked());
        Tcellrow unpackedcopy = row;
        same(unpackedcopy, " unpacked copy");
        Tcellrow moved(std::move(row));
        same(moved, " moved");
        moved.pack();
        EXPECT_TRUE(moved.ispacked());
        same(moved, " packed");
        copy = moved;
        same(copy, " assigned");
        // Built in one piece: empty cells at the end are dropped, the width stays.
        const char bytes[] = "abcde";
        const uint32_t ends[] = {2, 2, 5, 5, 5};
        copy.assignpacked(9, bytes, ends, 5);
        EXPECT_EQ(copy.width(), 9u);
        EXPECT_EQ(copy.get(0), "ab");
        EXPECT_TRUE(copy.isempty(1));
        EXPECT_EQ(copy.get(2), "cde");
        EXPECT_TRUE(copy.isempty(4));
        EXPECT_TRUE(copy.isempty(8));
    }
}

// Rows whose blocks a reader put in a slab: a change to one row leaves the others of the slab as
// they were, every row keeps giving the texts a plain vector of texts gives after the slab itself
// has gone, and the slab's memory is free again once its last row has gone.
TEST(Cellrow, RowsInASlabChangeAloneAndFreeTheSlab) {
    // Run twice: the first run leaves the rows' scratch texts grown, so that the second shows what
    // stays behind.
    int64_t before = 0;
    for (int run = 0; run < 2; ++run) {
        before = allocatedbytes();
        std::mt19937 rng(31337);
        const auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
        const std::vector<QString> samples = {QString(), QStringLiteral("7.25"), QString::fromUtf8("Gr\xC3\xA8s"),
                                              QString(300, u'x'), QString(QChar(0xD800))};
        {
            std::vector<Tcellrow> rows(40);
            std::vector<std::vector<QString>> model(40);
            {
                Tcellslab slab(2000); // small pieces: the rows lie in several
                for (size_t r = 0; r < rows.size(); ++r) {
                    std::string bytes;
                    std::vector<uint32_t> ends;
                    const size_t width = pick(8) + 1, count = pick(width + 1);
                    for (size_t c = 0; c < count; ++c) {
                        const QString text = c == 0 ? QString() : samples[pick(samples.size() - 1)];
                        bytes += text.toStdString();
                        ends.push_back(static_cast<uint32_t>(bytes.size()));
                        model[r].push_back(text);
                    }
                    model[r].resize(width);
                    rows[r].assignpacked(width, bytes.data(), ends.data(), count, slab);
                }
            }
            for (int step = 0; step < 400; ++step) {
                const size_t r = pick(rows.size());
                Tcellrow& row = rows[r];
                std::vector<QString>& m = model[r];
                switch (pick(7)) {
                case 0:
                case 1:
                    if (!m.empty()) {
                        const size_t col = pick(m.size());
                        m[col] = samples[pick(samples.size())];
                        row.set(col, m[col]);
                    }
                    break;
                case 2: {
                    const size_t pos = pick(m.size() + 1), n = pick(3);
                    row.insert(pos, n);
                    m.insert(m.begin() + static_cast<long>(pos), n, QString());
                    break;
                }
                case 3:
                    if (!m.empty()) {
                        const size_t pos = pick(m.size()), n = std::min(m.size() - pos, pick(3) + 1);
                        row.erase(pos, n);
                        m.erase(m.begin() + static_cast<long>(pos), m.begin() + static_cast<long>(pos + n));
                    }
                    break;
                case 4: {
                    const size_t width = pick(10);
                    row.resize(width);
                    m.resize(width);
                    break;
                }
                case 5: {
                    const size_t other = pick(rows.size());
                    rows[other] = Tcellrow(row);
                    model[other] = m;
                    break;
                }
                default:
                    row.pack();
                    break;
                }
                for (size_t k = 0; k < rows.size(); ++k) {
                    ASSERT_EQ(rows[k].width(), model[k].size()) << step;
                    for (size_t c = 0; c < model[k].size(); ++c)
                        ASSERT_EQ(rows[k].get(c), model[k][c]) << "step " << step << " row " << k << " cell " << c;
                }
            }
        }
    }
    EXPECT_EQ(allocatedbytes(), before);
}

TEST(Cellrow, Utf8OfEveryKindOfText) {
    struct Case {
        QString text;
        bool ok;
    };
    for (const Case& c : {Case{QStringLiteral("abc"), true}, Case{QString::fromUtf8("ÅÆØ€"), true},
                          Case{QString::fromUtf8("\xF0\x9D\x84\x9E"), true}, Case{QString(QChar(0xD834)), false},
                          Case{QString(QChar(0xDD1E)) + QChar(0xD834), false}}) {
        std::string out = "keep";
        EXPECT_EQ(appendutf8(out, c.text), c.ok);
        EXPECT_EQ(out, c.ok ? "keep" + c.text.toStdString() : std::string("keep"));
    }
}

} // namespace
