// A main window with outlines (outlinedata.h) typed into the grid for the elliptic Fourier window
// tests: outline i in row 2 + i named "s" + i, x and y of point p in columns 2p + 2 and 2p + 3.
#pragma once

#include "analyses/morphometrics/morphometricsforms.h"
#include "graphics/graphmodel.h"
#include "platform/dialogs.h"
#include "tests/analyses/morphometrics/outlinedata.h"
#include "tests/support/windowfixture.h"

class EfaWindowTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        installnumlibmessages();
        registermorphometricsforms();
        form->updatemenus();
    }
    // M outlines of n points in `columns` columns (2n unless given), selected; a group column
    // after them when groups are given.
    void typeoutlines(int M, int n, int columns = 0, const QStringList& groups = {}) {
        if (columns == 0)
            columns = 2 * n;
        std::vector<std::vector<double>> rows;
        for (int i = 1; i <= M; ++i)
            rows.push_back(outlinerow(i, (columns + 1) / 2));
        for (int j = 0; j < columns; ++j) {
            QStringList cells;
            for (int i = 0; i < M; ++i)
                cells << QString::number(rows[i][j], 'g', 17);
            typecolumn(4 + j, QStringLiteral("%1%2").arg(j % 2 ? 'y' : 'x').arg(j / 2 + 1), cells);
        }
        for (int i = 1; i <= M; ++i)
            form->document().setcell(3, 2 + i, QStringLiteral("s%1").arg(i));
        if (!groups.isEmpty())
            typecolumn(4 + columns, "Group", groups, "Group");
        select(4, 3, 3 + columns + (groups.isEmpty() ? 0 : 1), 2 + M);
    }
    // The objects of a kind in a graph.
    static std::vector<const grobject*> objects(grcontext* grc, otype kind) {
        std::vector<const grobject*> found;
        for (const auto& o : grc->grobjects)
            if (o->otyp == kind)
                found.push_back(o.get());
        return found;
    }
};
