/*
 * Supplies what the tree windows have in common: reading a selection, laying out graph and
 * options, scrolling a large picture, and saving a tree as Nexus text. treelayout() creates the
 * scroll box, whose onresize step the window assigns itself. When the box changes size that step
 * runs, and setpicturesize() gives the pane a new size and redraws it.
 */
#include "analyses/multivariate_tests/treewindows.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QIODevice>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QResizeEvent>

#include "analyses/multivariate_tests/nexustree.h"
#include "app/analysisform.h"
#include "platform/savefile.h"
#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "numlib/distanceindex.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"

// A decimal comma is turned into a point, because commas separate branches in tree text.
std::string nexuslength(double v) { return formatg(v, 4, 2).replace(QLatin1Char(','), QLatin1Char('.')).toStdString(); }

void savenexus(const std::string& newick) {
    const QString name = getsavefilename(QStringLiteral("Save Nexus"), QString(), QString(), QStringList());
    // An empty name means the dialog was cancelled; nothing is written then, nor when replacing an
    // existing file is declined.
    if (name.isEmpty() || !confirmreplace(name))
        return;
    const std::string text = nexusfile(newick);
    QString error;
    // A negative result from write() signals failure, which the callback reports as false.
    if (!savefile(
            name, [&](QIODevice& file) { return file.write(text.data(), static_cast<qint64>(text.size())) >= 0; },
            error))
        showerror(error);
}

TgraphScrollBox::TgraphScrollBox(TanalysisForm* window, QWidget* parent, int width, int height) : QScrollArea(parent) {
    // Created without a parent because setWidget() below makes the scroll area its owner.
    pane = new TgraphPane(window, nullptr, width, height);
    pane->resize(width, height);
    setWidget(pane);
    // Keeps the pane at its own size, so a picture larger than the box gets scroll bars instead of
    // being squeezed.
    setWidgetResizable(false);
    setMinimumSize(160, 160);
}

// The viewport leaves out the frame and any visible scroll bars.
int TgraphScrollBox::boxwidth() const { return viewport()->width(); }
int TgraphScrollBox::boxheight() const { return viewport()->height(); }

void TgraphScrollBox::setpicturesize(double width, double height) {
    // Fractions are cut off, but at least one pixel remains: 391.8 gives 391 and 0.4 gives 1.
    const int w = std::max(1, static_cast<int>(width)), h = std::max(1, static_cast<int>(height));
    pane->resize(w, h);
    if (pane->bitmap.size() != QSize(w, h))
        pane->bitmap = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    pane->showplot();
}

void TgraphScrollBox::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // Before the first graph there is nothing to rescale, and calling an empty std::function would
    // throw.
    if (pane->grc && onresize)
        onresize();
}

bool readtreeselection(TmyarrayP& data, int& M, int& N) {
    TmyarrayP arr;
    if (!mainForm->getarray(arr, false))
        return false;
    // The caller's data is replaced only after a successful read, so a failed read leaves the
    // earlier selection intact. With too few rows it has been replaced already and is released.
    data = std::move(arr);
    M = data->numrows;
    N = data->numcolumns;
    if (M < 2) {
        showerror(QStringLiteral("At least 2 rows required"));
        freearray(data);
        return false;
    }
    return true;
}

QComboBox* addindexcombo(QWidget* parent, QVBoxLayout* panel) {
    panel->addWidget(new QLabel(QStringLiteral("Similarity index"), parent));
    auto* combo = new QComboBox(parent);
    for (const std::string& name : indexlistnames(Tindexlist::common))
        combo->addItem(QString::fromStdString(name));
    panel->addWidget(combo);
    return combo;
}

QLineEdit* addbootedit(QWidget* parent, QVBoxLayout* panel) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Boot N:"), parent));
    auto* edit = new QLineEdit(QStringLiteral("0"), parent);
    edit->setAlignment(Qt::AlignRight);
    edit->setFixedWidth(70);
    row->addWidget(edit);
    panel->addLayout(row);
    return edit;
}

Ttreelayout treelayout(TanalysisForm* window) {
    auto* body = new QWidget(window);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    auto* box = new TgraphScrollBox(window, body, 391, 380);
    row->addWidget(box, 1);
    auto* panel = new QVBoxLayout;
    row->addLayout(panel);
    return {body, box, panel};
}
