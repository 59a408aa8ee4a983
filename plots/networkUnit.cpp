/*
 * Draws the rows of a block as nodes and joins the pairs that are similar enough. recompute does
 * the heavy work, from the similarity matrix by way of rescaling and edge counts to the node
 * positions, and columnsplot only reads those results, so recompute must have succeeded first. A
 * change of index, algorithm or cutoff goes through optionrecompute and renews all of it, while
 * the check boxes concern the drawing alone.
 */
#include "plots/networkUnit.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "graphics/graphlines.h"
#include "graphics/graphscale.h"
#include "graphics/graphshapes.h"
#include "graphics/graphtext.h"
#include "numlib/distanceindex.h"
#include "numlib/seqdistances.h"
#include "numlib/ui/mixeddistUnit.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "plots/networklayout.h"

TnetworkForm::TnetworkForm(QWidget* owner)
    : TplotForm(owner, QStringLiteral("Network plot"), QStringLiteral("network.htm")) {
    buildgraph(424, 450);
    QStringList names;
    for (const std::string& s : indexlistnames(Tindexlist::common))
        names << QString::fromStdString(s);
    corrCombo = addcombo(QStringLiteral("Similarity index"), names, 0);
    algoCombo =
        addcombo(QStringLiteral("Algorithm"), {QStringLiteral("Circular"), QStringLiteral("Fruchterman-Reingold")}, 0);
    for (QComboBox* combo : {corrCombo, algoCombo}) {
        // Drops the combo's existing connections to this form, since a redraw alone would show the
        // old matrix and positions under the new choice.
        disconnect(combo, nullptr, this, nullptr);
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { optionrecompute(); });
    }
    addlabel(QStringLiteral("Edge cutoff (%):"));
    cutoffEdit = new QLineEdit(QStringLiteral("50"), Panel2);
    addoption(cutoffEdit);
    connect(cutoffEdit, &QLineEdit::editingFinished, this, [this] { cutoffconfirmed(); });
    redrawButton = new QPushButton(QStringLiteral("Redraw"), Panel2);
    addoption(redrawButton);
    connect(redrawButton, &QPushButton::clicked, this, [this] { optionrecompute(); });
    labelsCheck = addcheck(QStringLiteral("Row labels"), false);
    scalenodesCheck = addcheck(QStringLiteral("Scale nodes by no. edges"), true);
    edgelengthCheck = addcheck(QStringLiteral("Scale edges by similarity"), true);
    resize(572, 490);
}

void TnetworkForm::execute() {
    TmyarrayP fresh;
    if (!mainForm->getarray(fresh, false))
        return;
    if (fresh->numrows < 2 || fresh->numcolumns < 2) {
        showerror(QStringLiteral("At least 2 rows and 2 columns required"));
        return;
    }
    std::swap(arr, fresh);
    cutoff = 50;
    cutofftext = QStringLiteral("50");
    cutoffEdit->setText(cutofftext);
    processing = false;
    if (!recompute()) {
        std::swap(arr, fresh); // the block cannot be read by the index chosen: keep what was shown
        return;
    }
    columnsplot();
    show();
}

void TnetworkForm::optionrecompute() {
    if (!arr)
        return;
    if (!recompute()) {
        // Back to the index of the matrix held.
        const QSignalBlocker quiet(corrCombo);
        // With signals blocked, putting the index back does not start another recompute through
        // the connection made in the constructor.
        corrCombo->setCurrentIndex(shownindex);
        return;
    }
    redraw();
}

void TnetworkForm::cutoffconfirmed() {
    const QString text = cutoffEdit->text();
    // editingFinished also comes when the field loses focus; without this test an unchanged cutoff
    // would run the Fruchterman-Reingold layout again from a new random start and move the nodes.
    if (text == cutofftext)
        return;
    double v = 0;
    if (!parsedecimal(text.trimmed(), v)) {
        showerror(QStringLiteral("Invalid value for cutoff"));
        return;
    }
    cutofftext = text;
    cutoff = v;
    optionrecompute();
}

bool TnetworkForm::recompute() {
    if (processing || !arr)
        return false;
    const int index = corrCombo->currentIndex();
    const int rows = arr->numrows, cols = arr->numcolumns;
    if (isuserindex(index) && cols < rows) {
        showerror(QStringLiteral("The user-supplied matrix must be square"));
        return false;
    }
    processing = true;
    M = rows;
    N = cols;
    const TarrayDD data = arr->arr;
    carr.clear(); // a routine that stops early leaves missing entries, never those of older data
    int err = 0;
    if (index == TAMURAINDEX) {
        tamuradist(data, carr, M, N, err, true);
        // The distances are negated so that near pairs score highest: 0, 2 and 8 become 0, -2 and
        // -8, and then 100, 75 and 0 after rescaling. Missing entries are skipped, as a negated
        // marker would pass for a value.
        for (int i = 1; i <= M; ++i)
            for (int j = 1; j <= M; ++j)
                if (carr[static_cast<size_t>(i)][static_cast<size_t>(j)] != MISSING)
                    carr[static_cast<size_t>(i)][static_cast<size_t>(j)] =
                        -carr[static_cast<size_t>(i)][static_cast<size_t>(j)];
    } else {
        Tindexoptions options;
        options.quiet = true; // the routines without a quiet flag show their messages anyway
        if (index == MIXEDINDEX) {
            options.types = arr->datatypes;
            options.chooser = mixeddistdialog(this);
            options.reuse = false;
        }
        indexsimilarity(index, data, carr, M, N, err, options);
    }
    carr.resize(static_cast<size_t>(M) + 1);
    for (TarrayD& row : carr)
        row.resize(static_cast<size_t>(M) + 1, MISSING);
    // The cutoff is a percentage, so rescaling has to precede the edge count and the layout. With
    // values from -1 to 1, a 0 becomes 50 and just makes an edge at a cutoff of 50.
    rescalesimilarity(carr, M);
    edgecounts(carr, M, cutoff, cardinality, maxcard);
    if (algoCombo->currentIndex() == 0)
        circularlayout(M, Vposx, Vposy);
    else
        fruchtermanreingold(carr, M, cutoff, Vposx, Vposy);
    shownindex = index;
    ++recomputes;
    processing = false;
    return true;
}

void TnetworkForm::columnsplot() {
    if (!arr || Vposx.size() < static_cast<size_t>(M) + 1)
        return;
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = false;
        PaintBox1->grc->filledpoly = true;
    }
    grcontext* g = PaintBox1->grc;
    updatescale(g);
    const bool circular = algoCombo->currentIndex() == 0, scalenodes = scalenodesCheck->isChecked();
    const double s = circular ? (M >= 20 ? 1 : 0.5) : (M >= 20 ? 0.2 : 0.1);
    const double spread = circular ? M : std::sqrt(static_cast<double>(M)), floor = circular ? 0.01 : 0.005;
    for (int i = 1; i <= M; ++i) {
        // Nodes shrink as M grows, and the floor keeps a scaled node without edges visible. On a
        // circle of 10 nodes, one with 3 edges where the most is 6 gets 0.5 * (3 / 6) / 10 + 0.01
        // = 0.035. edgecounts keeps maxcard at 1 or more, so the division holds without edges too.
        const double radius =
            scalenodes ? s * (static_cast<double>(cardinality[static_cast<size_t>(i)]) / maxcard) / spread + floor
                       : s / spread;
        addbubble(g, arr->rowcolors[static_cast<size_t>(i)], 0, false, Vposx[static_cast<size_t>(i)],
                  Vposy[static_cast<size_t>(i)], radius, 0);
    }
    if (labelsCheck->isChecked())
        for (int i = 1; i <= M; ++i)
            addtext(g, 2, arr->rowcolors[static_cast<size_t>(i)],
                    QString::fromStdString(arr->rownames[static_cast<size_t>(i - 1)]), true,
                    Vposx[static_cast<size_t>(i)] + 0.05, Vposy[static_cast<size_t>(i)]);
    const bool scaleedges = edgelengthCheck->isChecked();
    for (int v = 1; v <= M; ++v)
        for (int u = 1; u < v; ++u) {
            const double e = carr[static_cast<size_t>(v)][static_cast<size_t>(u)];
            // The negated comparison also drops NaN, which rescaling leaves in place; MISSING is
            // an ordinary number to the comparison and needs its own test.
            if (!(e >= cutoff) || e == MISSING)
                continue;
            // For a cutoff below 100, the scaled width grows from 0.25 at the cutoff to 2.75 at
            // 100: a similarity of 75 with a cutoff of 50 gives 25 * 2.5 / 50 + 0.25 = 1.5.
            addline(g, 0, 0xFF000000, TStrokeDash::Solid, Vposx[static_cast<size_t>(v)], Vposy[static_cast<size_t>(v)],
                    Vposx[static_cast<size_t>(u)], Vposy[static_cast<size_t>(u)],
                    scaleedges ? edgewidth(e, cutoff) : -1);
        }
    // Both layouts keep the positions within -1 to 1, so these limits leave a margin of 0.1 for
    // the bubbles at the edge.
    g->xscalestart = g->yscalestart = -1.1;
    g->xscaleend = g->yscaleend = 1.1;
    PaintBox1->showplot();
}
