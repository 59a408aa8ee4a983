// The result tables of the unitary associations window.

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>

#include "analyses/stratigraphy/uatables.h"
#include "analyses/stratigraphy/unitaryUnit.h"
#include "app/mainUnit.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

constexpr uint32_t uablack = 0xFF000000u, uagray = 0xFF808080u, uawhite = 0xFFFFFFFFu;

// Begins a fill: the grid emptied and sized, its header row written.
void uastartgrid(TresultGrid* g, int cols, int rows, const QStringList& header) {
    // Opens an update that the caller must close with endupdate once the cells are written. The
    // row count includes the header row; an empty header list leaves row 0 free for the caller.
    g->beginupdate();
    g->clear();
    g->setcolcount(cols);
    g->setrowcount(rows);
    for (int c = 0; c < header.size(); ++c)
        g->setcell(c, 0, header[c]);
}

QString uanum(long long v) { return QString::number(v); }

// Rows of a clique list (longest path, dead ends, unmerged): clique number and label.
void uacliquelist(TresultGrid* g, const levellist& cliques, const std::vector<int>& numbers) {
    // These lists have no header, so the first clique goes into row 0. An empty list still keeps
    // one blank row.
    uastartgrid(g, 2, std::max<int>(1, static_cast<int>(numbers.size())), {});
    g->setcolwidth(0, 40);
    g->setcolwidth(1, 185);
    for (size_t r = 0; r < numbers.size(); ++r) {
        const int k = numbers[r];
        g->setcell(0, static_cast<int>(r), uanum(k));
        // Clique numbers start at 1 while the list starts at 0, so clique 3 takes its label from
        // cliques[2]. A number outside the list is shown without a label.
        if (k >= 1 && k <= static_cast<int>(cliques.size()))
            g->setcell(1, static_cast<int>(r), QString::fromStdString(cliques[k - 1].levelabel));
    }
    g->endupdate();
}

// The code of a coloured cell as its inset colour: 2 black, 1 gray, else white.
uint32_t uacodecolor(int code) { return code == 2 ? uablack : code == 1 ? uagray : uawhite; }

} // namespace

// Works from the loaded data and not from a run, so load can show it before "Compute" is pressed.
// The section ticks are not passed on and play no part in the figures.
void TunitaryForm::fillsecsimgrid() {
    if (!arr)
        return;
    TuaInput in;
    in.arr = arr->arr;
    in.numrows = arr->numrows;
    in.numcolumns = arr->numcolumns;
    in.group1nums = arr->group1nums;
    in.group1names.assign(arr->group1names.begin(), arr->group1names.end());
    const std::vector<Tuasecsim> pairs = uasectionsimilarities(in);
    TresultGrid* g = secsimGrid;
    uastartgrid(g, 4, static_cast<int>(pairs.size()) + 1,
                {QStringLiteral("Section 1"), QStringLiteral("Section 2"), QStringLiteral("Common species"),
                 QStringLiteral("Percentage")});
    for (size_t k = 0; k < pairs.size(); ++k) {
        const int r = static_cast<int>(k) + 1;
        g->setcell(0, r, QString::fromStdString(pairs[k].name1));
        g->setcell(1, r, QString::fromStdString(pairs[k].name2));
        g->setcell(2, r, uanum(pairs[k].common));
        g->setcell(3, r, uanum(pairs[k].percentage));
    }
    g->endupdate();
}

// An input table: makeinput reads its two columns back in this order, so the taxon above must stay
// in column 0 and the taxon below in column 1.
void TunitaryForm::hardsuperposfillgrid() {
    TresultGrid* g = hardsuperposGrid;
    g->beginupdate();
    g->setcell(0, 0, QStringLiteral("Taxon above"));
    g->setcell(1, 0, QStringLiteral("Taxon below"));
    const auto& list = ua.st.hardsupertaxlist;
    for (size_t k = 0; k < list.size(); ++k) {
        g->setcell(0, static_cast<int>(k) + 1, QString::fromStdString(list[k].abovetaxon));
        g->setcell(1, static_cast<int>(k) + 1, QString::fromStdString(list[k].belowtaxon));
    }
    g->endupdate();
}

// Also read back by makeinput, by column position. The sample below comes first here, the reverse
// of the hard superposition table, so code for one cannot be reused for the other without swapping
// columns.
void TunitaryForm::markerfillgrid() {
    TresultGrid* g = markerGrid;
    g->beginupdate();
    g->setcell(0, 0, QStringLiteral("Sample below"));
    g->setcell(1, 0, QStringLiteral("Sample above"));
    g->setcell(2, 0, QStringLiteral("Marker name"));
    // The list may be absent, in which case just the headers are written.
    if (ua.st.markerlist) {
        const auto& list = *ua.st.markerlist;
        for (size_t k = 0; k < list.size(); ++k) {
            const int r = static_cast<int>(k) + 1;
            g->setcell(0, r, QString::fromStdString(list[k].belowsample));
            g->setcell(1, r, QString::fromStdString(list[k].abovesample));
            g->setcell(2, r, QString::fromStdString(list[k].markername));
        }
    }
    g->endupdate();
}

void TunitaryForm::cooccurfillgrid() {
    if (!computed())
        return;
    const std::vector<Tuacooccur> rows = uacooccurrences(ua.st, ua.st.numspecies);
    TresultGrid* g = cooccurGrid;
    uastartgrid(g, 6, static_cast<int>(rows.size()) + 1,
                {QStringLiteral("Taxon 1"), QStringLiteral("Taxon 2"), QStringLiteral("Cooccurrences"),
                 QStringLiteral("Superpositions"), QStringLiteral("Ratio"), QStringLiteral("FAD tax 1 (sol)")});
    for (size_t k = 0; k < rows.size(); ++k) {
        const Tuacooccur& c = rows[k];
        const int r = static_cast<int>(k) + 1;
        g->setcell(0, r, taxonname(c.i));
        g->setcell(1, r, taxonname(c.j));
        g->setcell(2, r, uanum(c.cooc));
        // Without a superposition count both this column and the ratio stay blank, which keeps "no
        // figure" apart from a count of 0.
        if (c.hassup) {
            g->setcell(3, r, uanum(c.sup));
            g->setcell(4, r, formatg(c.ratio, 4));
        }
        // fad is an index from 0 into BGB; a value outside it, such as a negative one, leaves the
        // cell blank.
        if (c.fad >= 0 && c.fad < static_cast<int>(ua.st.BGB.size()))
            g->setcell(5, r, QString::fromStdString(ua.st.BGB[c.fad].levelabel));
    }
    g->endupdate();
}

void TunitaryForm::fillvirtualedges() {
    if (!computed())
        return;
    const std::vector<Tuavirtualedge> rows = uavirtualedges(ua.st, ua.st.numspecies);
    TresultGrid* g = virtualedgesGrid;
    uastartgrid(g, 3, static_cast<int>(rows.size()) + 1,
                {QStringLiteral("Taxon 1"), QStringLiteral("Taxon 2"), QStringLiteral("Frequency")});
    for (size_t k = 0; k < rows.size(); ++k) {
        const int r = static_cast<int>(k) + 1;
        g->setcell(0, r, taxonname(rows[k].i));
        g->setcell(1, r, taxonname(rows[k].j));
        g->setcell(2, r, uanum(rows[k].frequency));
    }
    g->endupdate();
}

void TunitaryForm::filltaxfreqgrid() {
    if (!computed())
        return;
    const int n = ua.st.numspecies;
    // Indexed by taxon number, so entry 0 is not used and the loop below runs from loc[1] to
    // loc[n].
    const std::vector<int> loc = ualocalities(ua.st, n);
    const bool dict = mainForm && mainForm->dictionarynum >= 1;
    TresultGrid* g = taxfreqGrid;
    // With a dictionary the looked-up name takes column 1 and the localities move to column 2;
    // without one they stand in column 1. The tests on dict below must all agree on this.
    uastartgrid(g, dict ? 3 : 2, n + 1, {QStringLiteral("Taxon")});
    g->setcell(dict ? 2 : 1, 0, QStringLiteral("Localities"));
    g->setcolwidth(1, dict ? 145 : 80);
    for (int t = 1; t <= n; ++t) {
        g->setcell(0, t, taxonname(t));
        if (dict)
            g->setcell(1, t, QString::fromStdString(finddict(taxonname(t).toStdString())));
        g->setcell(dict ? 2 : 1, t, uanum(loc[t]));
    }
    g->endupdate();
}

// Prepares what stays the same from taxon to taxon: size, headings, spin box range and painter.
// filldistributiongrid then writes just the codes, so it relies on this having run for the current
// result.
void TunitaryForm::setupdistribution() {
    if (!computed())
        return;
    const int U = static_cast<int>(ua.st.BGI.size()), S = ua.st.numsections;
    TresultGrid* g = distributionGrid;
    uastartgrid(g, S + 1, U + 1, {});
    g->setcolwidth(0, 60);
    // The highest UA is on top: with U = 5, row 1 is labelled 5 and row 5 is labelled 1.
    for (int r = 1; r <= U; ++r)
        g->setcell(0, r, uanum(U - r + 1));
    for (int s = 1; s <= S; ++s)
        g->setcell(s, 0, uanum(ua.st.seclist[s - 1]));
    g->endupdate();
    // Changing the maximum or the value could signal and start a fill for a taxon while the setup
    // is still under way.
    const QSignalBlocker block(taxdistribSpin);
    // At least 1, so that the value 1 set next stays within the range even without species.
    taxdistribSpin->setMaximum(std::max(1, ua.st.numspecies));
    taxdistribSpin->setValue(1);
    // The colour is taken from the cell's text at paint time, so choosing another taxon needs new
    // texts but no new painter. Headings in row 0 and column 0 are left alone.
    g->setcellpainter([g](QPainter& p, const QRect& rect, int col, int row) {
        if (col >= 1 && row >= 1 && col < g->colcount() && row < g->rowcount()) {
            const QString t = g->cells(col, row);
            paintcellinset(p, rect, uacodecolor(t == QLatin1String("2") ? 2 : t == QLatin1String("1") ? 1 : 0));
        }
    });
}

void TunitaryForm::filldistributiongrid() {
    if (!computed())
        return;
    // The spin box value is the taxon number itself, counted from 1.
    const int c = taxdistribSpin->value();
    const int U = static_cast<int>(ua.st.BGI.size()), S = ua.st.numsections;
    const QString name = taxonname(c);
    taxLabel2->setText(name);
    const QString full = QString::fromStdString(finddict(name.toStdString()));
    // A lookup that gives back the name unchanged leaves the second label empty, so the same text
    // is not shown twice.
    taxLabel3->setText(full != name ? full : QString());
    const std::vector<std::vector<int>> codes = uadistribution(ua.st, c);
    TresultGrid* g = distributionGrid;
    g->beginupdate();
    // The target row U - u + 1 mirrors the labels written by setupdistribution; with U = 5, UA 2
    // goes to row 4. Changing one without the other would put codes beside the wrong UA.
    for (int u = 1; u <= U; ++u)
        for (int s = 1; s <= S; ++s)
            g->setcell(s, U - u + 1, uanum(codes[u][s]));
    g->endupdate();
}

void TunitaryForm::filldiachrongrid() {
    if (!computed() || ua.st.BGA.empty())
        return;
    const int n = ua.st.numspecies;
    const std::vector<Tuadiachron> rows = uadiachronism(ua.st, n);
    TresultGrid* g = diachronGrid;
    // Two columns identify the taxon and fifteen hold the figures. An empty heading marks the
    // second number of the pair to its left, or the taxon's name in column 1.
    uastartgrid(g, 17, n + 1,
                {QStringLiteral("Taxon"), QString(), QStringLiteral("FADmin"), QString(), QStringLiteral("Section"),
                 QStringLiteral("FADmax"), QString(), QStringLiteral("Section"), QStringLiteral("Da"),
                 QStringLiteral("LADmin"), QString(), QStringLiteral("Section"), QStringLiteral("LADmax"), QString(),
                 QStringLiteral("Section"), QStringLiteral("Dd"), QStringLiteral("Dt")});
    g->setcolwidth(1, 96);
    // A choice no section supplied shows its start values and no section.
    auto section = [](const int* c) { return c[2] > 0 ? uanum(c[2]) : QString(); };
    for (int t = 1; t <= n; ++t) {
        const Tuadiachron& d = rows[t];
        g->setcell(0, t, uanum(t));
        g->setcell(1, t, taxonname(t));
        // A taxon without a result keeps its number and name, and its fifteen figures stay blank.
        if (!d.found)
            continue;
        // The order must follow the headings from column 2 on: cells[0] lands under FADmin,
        // cells[6] under Da in column 8, and cells[14] under Dt in column 16.
        const QString cells[15] = {uanum(d.fadmin[0]), uanum(d.fadmin[1]), section(d.fadmin),  uanum(d.fadmax[0]),
                                   uanum(d.fadmax[1]), section(d.fadmax),  uanum(d.Da),        uanum(d.ladmin[0]),
                                   uanum(d.ladmin[1]), section(d.ladmin),  uanum(d.ladmax[0]), uanum(d.ladmax[1]),
                                   section(d.ladmax),  uanum(d.Dd),        uanum(d.Dt)};
        for (int k = 0; k < 15; ++k)
            g->setcell(k + 2, t, cells[k]);
    }
    g->endupdate();
}

void TunitaryForm::maxcliqfillgrid() {
    {
        const QSignalBlocker block(maxcliq_dictCheck);
        maxcliq_dictCheck->setChecked(false);
        maxcliq_dictCheck->setEnabled(false);
    }
    if (!computed())
        return;
    const int n = ua.st.numspecies, N = static_cast<int>(ua.st.BGE.size());
    TresultGrid* g = maxcliqGrid;
    // The clique number and its label take the first two columns, so taxon t stands in column t +
    // 1 plus the header row above.
    uastartgrid(g, n + 2, N + 1, {});
    g->setfixed(2, 1);
    g->setcolwidth(0, 32);
    g->setcolwidth(1, 96);
    g->setrotatedheaders(2, 80);
    for (int t = 1; t <= n; ++t)
        g->setcell(t + 1, 0, taxonname(t));
    for (int k = 1; k <= N; ++k) {
        const levelT& c = ua.st.BGE[k - 1];
        // The highest clique number is on top: with N = 4, clique 4 goes to row 1 and clique 1 to
        // row 4.
        const int r = N - k + 1;
        g->setcell(0, r, uanum(k));
        g->setcell(1, r, QString::fromStdString(c.levelabel));
        for (int t = 1; t <= n; ++t)
            g->setcell(t + 1, r, inbigset(t, c.taxa) ? QStringLiteral("1") : QStringLiteral("0"));
    }
    g->endupdate();
    // Black for a taxon of the clique, read from the cell so that the picture always matches it.
    g->setcellpainter([g](QPainter& p, const QRect& rect, int col, int row) {
        if (col >= 2 && row >= 1 && col < g->colcount() && row < g->rowcount())
            paintcellinset(p, rect, g->cells(col, row) == QLatin1String("1") ? uablack : uawhite);
    });
}

void TunitaryForm::fillcontrasgrid() {
    if (!computed())
        return;
    // Sorts the list inside ua.st, not a copy, because contrasGridCellAnchorClick looks a
    // contradiction up by its row. Reordering contralist later without refilling this grid would
    // make the links open the wrong details.
    uasortcontradictions(ua.st.contralist);
    const auto& list = ua.st.contralist;
    TresultGrid* g = contrasGrid;
    uastartgrid(g, 6, static_cast<int>(list.size()) + 1,
                {QStringLiteral("Clique i"), QStringLiteral("Clique j"), QStringLiteral("i below j"),
                 QStringLiteral("j below i"), QStringLiteral("Ratio"), QStringLiteral("Details")});
    g->setcolwidth(0, 96);
    g->setcolwidth(1, 96);
    for (size_t k = 0; k < list.size(); ++k) {
        const contraT& c = list[k];
        const int r = static_cast<int>(k) + 1;
        g->setcell(0, r, uanum(c.cliq1) + QStringLiteral(": ") + QString::fromStdString(c.levelabel1));
        g->setcell(1, r, uanum(c.cliq2) + QStringLiteral(": ") + QString::fromStdString(c.levelabel2));
        g->setcell(2, r, uanum(c.ibelowj));
        g->setcell(3, r, uanum(c.jbelowi));
        g->setcell(4, r, formatg(c.ratio, 4));
        // The link's target is the row number: row 3 carries "3", and the click handler turns that
        // into contralist[2].
        g->setcell(5, r, QStringLiteral("<a href=\"%1\">Click</a>").arg(r));
    }
    g->endupdate();
}

// Z, D and V are figures per taxon, summed here over the taxa of each clique, while C already
// comes per clique. The "frac" columns divide by the number of taxa in the clique: D values of 1,
// 2, 3 and 6 give D = 12 and Dfrac = 3.
void TunitaryForm::fillstatsgrid() {
    if (!computed())
        return;
    const int n = ua.st.numspecies, N = static_cast<int>(ua.st.BGE.size());
    // The figures are indexed from 1, by taxon number for Z, D and V and by clique number for C,
    // whereas BGE starts at 0.
    const std::vector<long long> Z = uastatsZ(ua.st.BGD, n);
    const std::vector<int> D = uastatsD(ua.st, n), V = uastatsV(ua.st, n);
    const std::vector<double> C = uastatsC(ua.st);
    TresultGrid* g = statsGrid;
    uastartgrid(g, 9, N + 1,
                {QStringLiteral("Clique"), QStringLiteral("Z"), QStringLiteral("Zfrac"), QStringLiteral("D"),
                 QStringLiteral("Dfrac"), QStringLiteral("V"), QStringLiteral("Vfrac"), QStringLiteral("C"),
                 QStringLiteral("Cfrac")});
    g->setcolwidth(0, 90);
    for (int k = 1; k <= N; ++k) {
        const levelT& c = ua.st.BGE[k - 1];
        long long sz = 0, sd = 0, sv = 0;
        int m = 0;
        for (int t = 1; t <= n; ++t)
            if (inbigset(t, c.taxa)) {
                sz += Z[t];
                sd += D[t];
                sv += V[t];
                ++m;
            }
        const int r = N - k + 1;
        g->setcell(0, r, QString::fromStdString(c.levelabel));
        g->setcell(1, r, uanum(sz));
        g->setcell(3, r, uanum(sd));
        g->setcell(5, r, uanum(sv));
        g->setcell(7, r, formatg(C[k], 4));
        // A clique without taxa leaves the four fractions blank instead of dividing by zero.
        if (m > 0) {
            // The cast keeps the fraction: a sum of 7 over 2 taxa gives 3.5, where whole number
            // division would give 3.
            g->setcell(2, r, formatg(static_cast<double>(sz) / m, 5));
            g->setcell(4, r, formatg(static_cast<double>(sd) / m, 5));
            g->setcell(6, r, formatg(static_cast<double>(sv) / m, 5));
            g->setcell(8, r, formatg(C[k] / m, 4));
        }
    }
    g->endupdate();
}

void TunitaryForm::longestfillgrid() {
    if (!computed() || ua.st.BGE.empty())
        return;
    // The path is listed from its last clique to its first, so a pathmax of 2, 5, 7 reads 7, 5, 2
    // from the top. Its entries are already clique numbers counted from 1.
    std::vector<int> rows(ua.st.pathmax.rbegin(), ua.st.pathmax.rend());
    uacliquelist(longestGrid, ua.st.BGE, rows);
}

void TunitaryForm::fillcherrygrid() {
    if (!computed())
        return;
    std::vector<int> rows;
    for (size_t k = 0; k < ua.st.BGE.size(); ++k)
        if (ua.st.BGE[k].cherry)
            rows.push_back(static_cast<int>(k) + 1);
    uacliquelist(cherryGrid, ua.st.BGE, rows);
}

// Selects by the notmerged mark in the same way as fillcherrygrid does by cherry; with no such
// clique the grid shows one blank row.
void TunitaryForm::fillunmergedgrid() {
    if (!computed())
        return;
    std::vector<int> rows;
    for (size_t k = 0; k < ua.st.BGE.size(); ++k)
        if (ua.st.BGE[k].notmerged)
            rows.push_back(static_cast<int>(k) + 1);
    uacliquelist(unmergedGrid, ua.st.BGE, rows);
}

void TunitaryForm::drawUAtable() {
    if (!computed())
        return;
    TuaState& st = ua.st;
    const int U = st.uaM, n = st.uaN;
    const bool dict = dictCheck->isChecked() && dictCheck->isEnabled();
    // Each drawing starts again from uar2, so unticking the sort brings back the unsorted order
    // and a sort never builds on an earlier one.
    st.uaarray = st.uar2;
    std::vector<std::string> headers;
    for (int t = 1; t <= n; ++t)
        headers.push_back(dict ? finddict(names()[t - 1]) : names()[t - 1]);
    // The names go into the sort together with the codes so that each column keeps its own
    // heading; both are used in the new order from here on.
    if (sortCheck->isChecked())
        uasort(st.uaarray, headers, U, n);
    // The painter and uasaveButtonClick work from this copy and from the state kept on the next
    // line. A repaint during a later run therefore shows the table as drawn, not an array the
    // engine is rewriting.
    uacodes = st.uaarray;
    uadiscontinuities = observedCheck->isChecked();
    const Tuacounts counts = uatablecounts(st.uaarray, U, n);
    TresultGrid* g = uaGrid;
    // Three leading columns, then taxon t in column t + 2. uasaveButtonClick recovers the number
    // of taxa as the column count less 3, so another leading column would have to be allowed for
    // there too.
    uastartgrid(g, n + 3, U + 1, {QStringLiteral("UA"), QStringLiteral("N"), QStringLiteral("D")});
    g->setcolwidth(0, 32);
    g->setcolwidth(1, 32);
    g->setcolwidth(2, 40);
    g->setrotatedheaders(3, dict ? 128 : 80);
    for (int t = 1; t <= n; ++t)
        g->setcell(t + 2, 0, QString::fromStdString(headers[t - 1]));
    for (int u = 1; u <= U; ++u) {
        // The highest UA is on top, and the painter below undoes the same formula.
        const int r = U - u + 1;
        g->setcell(0, r, uanum(u));
        g->setcell(1, r, uanum(counts.N[u]));
        // A UA whose D is not valid gets a blank cell instead of a number.
        if (counts.dvalid[u])
            g->setcell(2, r, formatg(counts.D[u], 4));
        for (int t = 1; t <= n; ++t) {
            const int c = st.uaarray[u][t];
            // Codes 2 and 3 both read "1", codes 0 and 1 both read "0". The text is therefore
            // coarser than the colours, which set 1 apart in gray.
            g->setcell(t + 2, r, c == 2 || c == 3 ? QStringLiteral("1") : QStringLiteral("0"));
        }
    }
    g->endupdate();
    // Looks at the codes and not at the cell texts, since the text cannot tell 1 from 0 or 3 from
    // 2.
    g->setcellpainter([this](QPainter& p, const QRect& rect, int col, int row) {
        const int rows = static_cast<int>(uacodes.size()) - 1;
        // Both sizes are tested because uacodes is replaced before the grid is resized, so for a
        // moment the two can belong to different tables.
        if (row < 1 || row > rows || col < 3 || row >= uaGrid->rowcount() || col >= uaGrid->colcount())
            return;
        // With 5 UAs, row 2 is UA 4. Index 0 of uacodes is not shown, which is why rows is its
        // size less 1.
        const auto& line = uacodes[rows - row + 1];
        if (col - 2 >= static_cast<int>(line.size()))
            return;
        const int c = line[col - 2];
        // Code 3 is drawn as a crossed white cell while discontinuities are shown, and as a black
        // one like code 2 otherwise.
        if (c == 3 && uadiscontinuities) {
            paintcellinset(p, rect, uawhite);
            paintcelldiagonals(p, rect);
        } else {
            paintcellinset(p, rect, c == 2 || c == 3 ? uablack : c == 1 ? uagray : uawhite);
        }
    });
}

void TunitaryForm::fillcorrtable() {
    if (!computed())
        return;
    const levellist& A = ua.st.BGA;
    TresultGrid* g = corrGrid;
    uastartgrid(
        g, 4, static_cast<int>(A.size()) + 1,
        {QStringLiteral("Section"), QStringLiteral("Level"), QStringLiteral("First UA"), QStringLiteral("Last UA")});
    for (size_t k = 0; k < A.size(); ++k) {
        const levelT& l = A[k];
        const int r = static_cast<int>(k) + 1;
        // gridrow points into the rows of the loaded block, which load replaces together with
        // ua.st, so the two match. A row outside group1nums gives group 0, and the section cell
        // stays blank.
        const int group =
            l.gridrow >= 1 && l.gridrow < static_cast<int>(arr->group1nums.size()) ? arr->group1nums[l.gridrow] : 0;
        if (group >= 1 && group <= static_cast<int>(arr->group1names.size()))
            g->setcell(0, r, QString::fromStdString(arr->group1names[group - 1]));
        g->setcell(1, r, QString::fromStdString(l.levelabel));
        // uamaxint in ua1 and 0 in ua2 stand for no UA and are shown as a question mark. The two
        // ends are tested separately, since each has its own marker.
        g->setcell(2, r, l.ua1 == uamaxint ? QStringLiteral("?") : uanum(l.ua1));
        g->setcell(3, r, l.ua2 == 0 ? QStringLiteral("?") : uanum(l.ua2));
    }
    g->endupdate();
}

void TunitaryForm::uareprofillgrid() {
    if (!computed() || ua.st.BGI.empty())
        return;
    const int U = static_cast<int>(ua.st.BGI.size()), S = ua.st.numsections;
    TresultGrid* g = reproGrid;
    uastartgrid(g, S + 1, U + 1, {});
    g->setcolwidth(0, 32);
    for (int s = 1; s <= S; ++s)
        g->setcell(s, 0, uanum(ua.st.seclist[s - 1]));
    for (int r = 1; r <= U; ++r) {
        // Row 1 is the highest UA; BGL is indexed by UA and section, both from 1.
        const int u = U - r + 1;
        g->setcell(0, r, uanum(u));
        for (int s = 1; s <= S; ++s) {
            const int code = ua.st.BGL[u][s];
            // Codes other than 1 and 2 are written as 0, which the painter below turns into a
            // white cell.
            g->setcell(s, r, uanum(code == 2 || code == 1 ? code : 0));
        }
    }
    g->endupdate();
    g->setcellpainter([g](QPainter& p, const QRect& rect, int col, int row) {
        if (col >= 1 && row >= 1 && col < g->colcount() && row < g->rowcount()) {
            const QString t = g->cells(col, row);
            paintcellinset(p, rect, uacodecolor(t == QLatin1String("2") ? 2 : t == QLatin1String("1") ? 1 : 0));
        }
    });
}

void TunitaryForm::fillrealarcsgrid() {
    if (!computed())
        return;
    const int U = static_cast<int>(ua.st.BGI.size());
    const std::vector<int> arcs = uarealarcs(ua.st, ua.st.numspecies);
    TresultGrid* g = realarcsGrid;
    // U associations have U - 1 neighbouring pairs, which with the header makes U rows. The lower
    // limit keeps the header when there are none.
    uastartgrid(g, 3, std::max(1, U),
                {QStringLiteral("UA above"), QStringLiteral("UA below"), QStringLiteral("Frequency")});
    // arcs[u] belongs to the pair of u and the UA just above it. With U = 4, u = 3 fills row 1
    // with 4 above 3, and u = 1 fills row 3 with 2 above 1.
    for (int u = 1; u < U; ++u) {
        const int r = U - u;
        g->setcell(0, r, uanum(u + 1));
        g->setcell(1, r, uanum(u));
        g->setcell(2, r, uanum(arcs[u]));
    }
    g->endupdate();
}
