// A redraw of the "Graph" window reuses the storage of the objects of the drawing before. Whatever
// was drawn before, the bitmap and the SVG file must be exactly those of a window that draws the
// same options for the first time.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QSignalBlocker>
#include <QTemporaryDir>

#include "app/graphpane.h"
#include "graphics/graphcanvas.h"
#include "graphics/graphrender.h"
#include "plots/graphformUnit.h"

namespace {

// Five columns of 600 rows (some missing, some negative), several rows to a pixel column.
TcolumnsP redrawcolumns() {
    auto c = std::make_unique<Tcolumns>();
    const int m = 5, n = 600;
    uint32_t s = 2024;
    for (int k = 0; k < m; ++k) {
        auto col = std::make_unique<Tcolumn>();
        col->name = std::string(1, static_cast<char>('A' + k));
        col->nall = col->n = n;
        col->vec.assign(static_cast<size_t>(n) + 1, 0.0);
        for (int i = 1; i <= n; ++i) {
            s = s * 1664525u + 1013904223u;
            col->vec[static_cast<size_t>(i)] = i % 97 == 0 ? MISSING : (s >> 8) / 16777216.0 * 3 - 0.5 + k;
        }
        c->columnlist.push_back(std::move(col));
    }
    c->numcolumns = m;
    c->numrows = n;
    for (int i = 0; i < n; ++i) {
        c->rownames.push_back(std::to_string(i + 1));
        c->rowsymbols.push_back(i % 3 == 0 ? "Dot" : i % 3 == 1 ? "Square" : "Fill diamond");
    }
    c->rowcolors.assign(static_cast<size_t>(n) + 1, 0xFF000000u);
    return c;
}

struct Toptions {
    int style; // Line, Points, Line+points, Barchart, Steps, Stems
    bool silhouette, flip, logy;
};

// Sets the options without the redraw of each change, then draws once.
void setoptions(TgraphForm& w, const Toptions& o) {
    {
        const QSignalBlocker b1(w.typeComboBox), b2(w.silhouetteCheck), b3(w.flipCheck), b4(w.logCheck);
        w.typeComboBox->setCurrentIndex(o.style);
        w.silhouetteCheck->setChecked(o.silhouette);
        w.flipCheck->setChecked(o.flip);
        w.logCheck->setChecked(o.logy);
    }
    w.columnsplot();
}

QByteArray svgfile(grcontext* g, const QString& file) {
    QString error;
    EXPECT_TRUE(savegraphsvg(g, file, error)) << error.toStdString();
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

TEST(GraphRedraw, ReusedObjectsDrawWhatNewOnesDraw) {
    // Fixed text widths, so that the exports do not depend on the machine's fonts.
    const Ttextmeasurer saved =
        settextmeasurer([](const QFont&, const QString& t, const QPaintDevice*) { return QSizeF(6.0 * t.size(), 12); });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // One window goes through the options in turn; each drawing reuses the objects of the one before
    // (symbols, lines, bars, silhouette polygons with their point lists, flipped and log values).
    const Toptions sequence[] = {
        {1, false, false, false}, {3, true, false, false}, {2, false, true, false},  {4, false, false, true},
        {5, false, true, false},  {3, false, true, true},  {0, false, false, false},
    };
    TgraphForm redrawn(nullptr);
    redrawn.columns = redrawcolumns();
    redrawn.arr = std::make_unique<Tmyarray>();
    int step = 0;
    for (const Toptions& o : sequence) {
        SCOPED_TRACE(step);
        setoptions(redrawn, o);
        TgraphForm fresh(nullptr);
        fresh.columns = redrawcolumns();
        fresh.arr = std::make_unique<Tmyarray>();
        setoptions(fresh, o);
        grcontext* a = redrawn.PaintBox1->grc;
        grcontext* b = fresh.PaintBox1->grc;
        ASSERT_EQ(a->grobjects.size(), b->grobjects.size());
        ASSERT_GT(a->grobjects.size(), 2000u);
        const QImage& pa = redrawn.PaintBox1->bitmap;
        const QImage& pb = fresh.PaintBox1->bitmap;
        ASSERT_EQ(pa.size(), pb.size());
        // Pixel for pixel (QImage compares every pixel of equal formats).
        EXPECT_TRUE(pa == pb);
        const QString base = dir.filePath(QString::number(step));
        // The SVG file writes out every field the renderers read.
        EXPECT_EQ(svgfile(a, base + "a.svg"), svgfile(b, base + "b.svg"));
        ++step;
    }
    settextmeasurer(saved);
}

} // namespace
