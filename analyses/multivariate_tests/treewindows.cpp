#include "analyses/multivariate_tests/treewindows.h"

#include <algorithm>

#include <QIODevice>
#include <QResizeEvent>

#include "analyses/multivariate_tests/nexustree.h"
#include "app/formats/savefile.h"
#include "app/graphpane.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"

std::string nexuslength(double v) {
    return formatg(v, 4, 2).replace(QLatin1Char(','), QLatin1Char('.')).toStdString();
}

void savenexus(const std::string& newick) {
    const QString name = getsavefilename(QStringLiteral("Save Nexus"), QString(), QString(), QStringList());
    if (name.isEmpty())
        return;
    const std::string text = nexusfile(newick);
    QString error;
    if (!savefile(
            name, [&](QIODevice& file) { return file.write(text.data(), static_cast<qint64>(text.size())) >= 0; },
            error))
        showerror(error);
}

TgraphScrollBox::TgraphScrollBox(TanalysisForm* window, QWidget* parent, int width, int height)
    : QScrollArea(parent) {
    pane = new TgraphPane(window, nullptr, width, height);
    pane->resize(width, height);
    setWidget(pane);
    setWidgetResizable(false);
    setMinimumSize(160, 160);
}

int TgraphScrollBox::boxwidth() const { return viewport()->width(); }
int TgraphScrollBox::boxheight() const { return viewport()->height(); }

void TgraphScrollBox::setpicturesize(double width, double height) {
    const int w = std::max(1, static_cast<int>(width)), h = std::max(1, static_cast<int>(height));
    pane->resize(w, h);
    if (pane->bitmap.size() != QSize(w, h))
        pane->bitmap = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    pane->showplot();
}

void TgraphScrollBox::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    if (pane->grc && onresize)
        onresize();
}
