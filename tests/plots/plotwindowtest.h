// The fixture of the plot window tests: the main window with the plot windows registered, a
// block of numeric columns, and the objects of a graph by kind.
#pragma once

#include <algorithm>

#include <QProcess>
#include <QStandardPaths>

#include "app/plotform.h"
#include "graphics/graphrender.h"
#include "graphics/windows/graphprefUnit.h"
#include "plots/plotforms.h"
#include "tests/support/gridwindowtest.h"

class PlotWindowTest : public GridWindowTest {
protected:
    void SetUp() override {
        GridWindowTest::SetUp();
        static const bool once = [] {
            registerplotforms();
            installgraphprefform();
            return true;
        }();
        (void)once;
    }
    // Columns of numbers, one inner list per column (shorter columns are padded with "?").
    void columns(const std::vector<std::vector<double>>& cols) {
        size_t rows = 0;
        for (const auto& c : cols)
            rows = std::max(rows, c.size());
        if (doc->rowcount() < FIXEDROWS + static_cast<int>(rows))
            doc->setrowcount(FIXEDROWS + static_cast<int>(rows));
        if (doc->colcount() < FIXEDCOLS + static_cast<int>(cols.size()))
            doc->setcolcount(FIXEDCOLS + static_cast<int>(cols.size()));
        std::vector<std::vector<QString>> block(rows, std::vector<QString>(cols.size(), "?"));
        for (size_t j = 0; j < cols.size(); ++j)
            for (size_t i = 0; i < cols[j].size(); ++i)
                block[i][j] = QString::number(cols[j][i], 'g', 17);
        fill(block);
    }
    // Runs a menu target and returns its window (of exactly that class), shown or not; null when none.
    TplotForm* runplot(const char* target) {
        form->openmenutarget(target);
        TplotForm* w = nullptr;
        for (QWidget* f : openforms())
            if (f->metaObject()->className() == QByteArray(target))
                w = qobject_cast<TplotForm*>(f);
        return w;
    }
    static int count(const grcontext* g, otype kind) {
        return static_cast<int>(std::count_if(g->grobjects.begin(), g->grobjects.end(),
                                              [kind](const grobjectP& o) { return o->otyp == kind; }));
    }
    static std::vector<const grobject*> objects(const grcontext* g, otype kind) {
        std::vector<const grobject*> found;
        for (const grobjectP& o : g->grobjects)
            if (o->otyp == kind)
                found.push_back(o.get());
        return found;
    }
    // Writes the graph as base.svg and base.pdf and has real readers check them (a reader that is
    // not installed is skipped).
    static void exportchecked(grcontext* g, const QString& base) {
        const auto run = [](const QString& tool, const QStringList& args) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                return 0;
            QProcess proc;
            proc.start(tool, args);
            proc.waitForFinished(-1);
            return proc.exitCode();
        };
        QString error;
        const QString svg = base + ".svg", pdf = base + ".pdf";
        ASSERT_TRUE(savegraphsvg(g, svg, error)) << error.toStdString();
        ASSERT_TRUE(savegraphpdf(g, pdf, error)) << error.toStdString();
        EXPECT_EQ(run("xmllint", {"--noout", svg}), 0) << svg.toStdString();
        EXPECT_EQ(run("rsvg-convert", {"-o", svg + ".png", svg}), 0) << svg.toStdString();
        EXPECT_EQ(run("qpdf", {"--check", pdf}), 0) << pdf.toStdString();
        EXPECT_EQ(run("pdftoppm", {"-png", "-singlefile", pdf, pdf}), 0) << pdf.toStdString();
    }
};
