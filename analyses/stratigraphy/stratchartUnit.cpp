#include "analyses/stratigraphy/stratchartUnit.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "analyses/stratigraphy/stratchart.h"
#include "app/formats/nativefile.h"
#include "app/mainUnit.h"
#include "graphics/windows/graphexport.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"

namespace {

constexpr int maxchartheight = 20000;
constexpr int maxgraphwidth = 20000;

// The button images, drawn here: a red cross, arrows, two sheets, magnifiers.
QIcon charticon(const QString& kind) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(60, 60, 60), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    if (kind == QLatin1String("delete") || kind == QLatin1String("close")) {
        if (kind == QLatin1String("delete"))
            p.setPen(QPen(QColor(200, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 5), QPointF(15, 15));
        p.drawLine(QPointF(15, 5), QPointF(5, 15));
    } else if (kind == QLatin1String("left") || kind == QLatin1String("right")) {
        const double s = kind == QLatin1String("left") ? 1 : -1;
        p.setBrush(QColor(40, 90, 170));
        p.setPen(Qt::NoPen);
        QPainterPath path;
        path.moveTo(10 - 6 * s, 10);
        path.lineTo(10, 4);
        path.lineTo(10, 8);
        path.lineTo(10 + 6 * s, 8);
        path.lineTo(10 + 6 * s, 12);
        path.lineTo(10, 12);
        path.lineTo(10, 16);
        path.closeSubpath();
        p.drawPath(path);
    } else if (kind == QLatin1String("copy")) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 3, 9, 11));
        p.drawRect(QRectF(8, 7, 9, 11));
    } else {
        p.drawEllipse(QPointF(8.5, 8.5), 5.5, 5.5);
        p.drawLine(QPointF(12.5, 12.5), QPointF(17.5, 17.5));
        p.drawLine(QPointF(6, 8.5), QPointF(11, 8.5));
        if (kind == QLatin1String("zoomin"))
            p.drawLine(QPointF(8.5, 6), QPointF(8.5, 11));
    }
    return QIcon(pm);
}

QToolButton* charttoolbutton(QWidget* parent, const QString& kind, const QString& tip, int x, int y, int w, int h) {
    auto* b = new QToolButton(parent);
    b->setIcon(charticon(kind));
    b->setToolTip(tip);
    b->setGeometry(x, y, w, h);
    return b;
}

template <typename T> T* chartplace(T* w, int x, int y, int width = -1, int height = -1) {
    w->move(x, y);
    if (width > 0)
        w->resize(width, height > 0 ? height : w->sizeHint().height());
    return w;
}

QLabel* chartlabel(QWidget* parent, const QString& text, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->adjustSize();
    l->move(x, y);
    return l;
}

// An integer from min to max, or false.
bool chartinteger(const QString& text, int min, int max, int& value) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < min || v > max)
        return false;
    value = v;
    return true;
}

} // namespace

// The chart view: the bitmap drawn at the zoom factor.
class Tstratchartview : public QWidget {
public:
    Tstratchartview(TstratchartWindow* owner, QWidget* parent) : QWidget(parent), window(owner) {}
    TstratchartWindow* window;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const double scale = window->chart.chartscale;
        p.scale(scale, scale);
        p.setRenderHint(QPainter::SmoothPixmapTransform, scale < 1);
        p.drawImage(0, 0, window->drawing().bitmap);
    }
};

Tspanelwidget::Tspanelwidget(int i, const QStringList& columns, QWidget* parent) : QWidget(parent), index(i) {
    setFixedSize(300, 158);
    setAutoFillBackground(true);
    deletebutton = charttoolbutton(this, QStringLiteral("delete"), QStringLiteral("Delete panel"), 0, 0, 25, 25);
    leftbutton = charttoolbutton(this, QStringLiteral("left"), QStringLiteral("Move left"), 30, 0, 25, 25);
    rightbutton = charttoolbutton(this, QStringLiteral("right"), QStringLiteral("Move right"), 60, 0, 25, 25);
    widthLabel = chartlabel(this, QStringLiteral("Width:"), 4, 31);
    widthEdit = chartplace(new QLineEdit(QStringLiteral("100"), this), 70, 30, 70, 18);
    titleLabel = chartlabel(this, QStringLiteral("Title:"), 160, 31);
    titleEdit = chartplace(new QLineEdit(this), 220, 30, 70, 18);
    depthLabel = chartlabel(this, QStringLiteral("Level:"), 4, 56);
    depthCombo = chartplace(new QComboBox(this), 70, 55, 70, 18);
    dataLabel = chartlabel(this, QStringLiteral("Data start:"), 4, 81);
    dataCombo = chartplace(new QComboBox(this), 70, 80, 70, 18);
    data2Label = chartlabel(this, QStringLiteral("Data end:"), 4, 106);
    data2combo = chartplace(new QComboBox(this), 70, 105, 70, 18);
    typeLabel = chartlabel(this, QStringLiteral("Type:"), 160, 56);
    typecombo = chartplace(new QComboBox(this), 220, 55, 70, 18);
    xstartlabel = chartlabel(this, QStringLiteral("X start:"), 160, 81);
    xstartEdit = chartplace(new QLineEdit(QStringLiteral("100"), this), 220, 80, 70, 18);
    levelsCheck = chartplace(new QCheckBox(QStringLiteral("Levels left"), this), 4, 132);
    levelsrCheck = chartplace(new QCheckBox(QStringLiteral("Levels right"), this), 160, 132);
    for (QComboBox* c : {depthCombo, dataCombo, data2combo}) {
        c->addItems(columns);
        c->setCurrentIndex(columns.isEmpty() ? -1 : 0);
    }
    typecombo->addItems(stratcharttypes());
    typecombo->setCurrentIndex(0);
    move(301 * index, 0);
}

void Tspanelwidget::showvalues(const Tspanel& p) {
    const QSignalBlocker b1(widthEdit), b2(titleEdit), b3(xstartEdit), b4(depthCombo), b5(dataCombo), b6(data2combo),
        b7(typecombo), b8(levelsCheck), b9(levelsrCheck);
    widthEdit->setText(p.widthEdit);
    titleEdit->setText(p.titleEdit);
    xstartEdit->setText(p.xstartEdit);
    depthCombo->setCurrentIndex(p.depthCombo);
    dataCombo->setCurrentIndex(p.dataCombo);
    data2combo->setCurrentIndex(p.data2combo);
    typecombo->setCurrentIndex(p.typecombo);
    levelsCheck->setChecked(p.levelsCheck);
    levelsrCheck->setChecked(p.levelsrCheck);
}

TstratchartWindow::TstratchartWindow() : draw(std::make_unique<Tstratchartdraw>(chart)) {
    setWindowFlag(Qt::Window);
    resize(711, 640);
    draw->showmessage = [](const QString& text) { showerror(text); };
    auto* tools = new QWidget(this);
    tools->setFixedHeight(81);
    addgraphButton = chartplace(new QPushButton(QStringLiteral("Add panel"), tools), 8, 8, 145, 22);
    chartlabel(tools, QStringLiteral("Chart height:"), 8, 44);
    heightEdit = chartplace(new QLineEdit(chart.heightEdit, tools), 96, 41, 60, 22);
    chartlabel(tools, QStringLiteral("Bottom level:"), 190, 12);
    bottomlevelEdit = chartplace(new QLineEdit(chart.bottomlevelEdit, tools), 272, 9, 64, 22);
    chartlabel(tools, QStringLiteral("Top level:"), 190, 36);
    toplevelEdit = chartplace(new QLineEdit(chart.toplevelEdit, tools), 272, 33, 64, 22);
    depthCheck = chartplace(new QCheckBox(QStringLiteral("Levels are depths"), tools), 168, 58);
    chartlabel(tools, QStringLiteral("Level tick marks"), 344, 12);
    leveltickSpinBox = chartplace(new QSpinBox(tools), 344, 33, 60, 22);
    leveltickSpinBox->setRange(1, 25);
    leveltickSpinBox->setValue(chart.leveltick);
    chartlabel(tools, QStringLiteral("Font"), 456, 6);
    FontNamePicker1 = chartplace(new QFontComboBox(tools), 456, 24, 112, 22);
    FontNamePicker1->setCurrentFont(QFont(chart.fontname));
    FontSizePicker1 = chartplace(new QDoubleSpinBox(tools), 456, 51, 60, 22);
    FontSizePicker1->setRange(1, 200);
    FontSizePicker1->setDecimals(1);
    FontSizePicker1->setValue(chart.fontsizepicked);
    expImageButton = chartplace(new QPushButton(QStringLiteral("Save as..."), tools), 576, 24, 68, 22);
    ComboBox1 = chartplace(new QComboBox(tools), 576, 51, 68, 22);
    ComboBox1->addItems({"SVG", "PDF", "JPG", "TIF", "GIF", "PNG", "BMP"});
    ComboBox1->setCurrentIndex(0);
    copyButton = charttoolbutton(tools, QStringLiteral("copy"), QStringLiteral("Copy"), 648, 8, 25, 24);
    closeButton = charttoolbutton(tools, QStringLiteral("close"), QStringLiteral("Close"), 672, 8, 25, 24);
    zoominButton = charttoolbutton(tools, QStringLiteral("zoomin"), QStringLiteral("Zoom in"), 648, 48, 25, 24);
    zoomoutButton = charttoolbutton(tools, QStringLiteral("zoomout"), QStringLiteral("Zoom out"), 672, 48, 25, 24);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    PaintBox1 = new Tstratchartview(this, ScrollBox1);
    ScrollBox1->setWidget(PaintBox1);
    ScrollBox2 = new QScrollArea(this);
    ScrollBox2->setFixedHeight(174);
    strip = new QWidget(ScrollBox2);
    strip->resize(0, 158);
    ScrollBox2->setWidget(strip);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools);
    layout->addWidget(ScrollBox1, 1);
    layout->addWidget(ScrollBox2);

    connect(addgraphButton, &QPushButton::clicked, this, &TstratchartWindow::addgraphButtonClick);
    connect(heightEdit, &QLineEdit::textChanged, this, &TstratchartWindow::heightEditChange);
    connect(bottomlevelEdit, &QLineEdit::textChanged, this, &TstratchartWindow::bottomlevelEditChange);
    connect(toplevelEdit, &QLineEdit::textChanged, this, &TstratchartWindow::toplevelEditChange);
    // A text that is no valid value is named once the box is left; the value stays as it was.
    auto explain = [](QLineEdit* edit, const QString& what, auto valid) {
        connect(edit, &QLineEdit::editingFinished, edit, [edit, what, valid] {
            if (!edit->text().isEmpty() && !valid(edit->text()))
                showerror(QStringLiteral("'%1' is not a valid %2").arg(edit->text(), what));
        });
    };
    explain(heightEdit, QStringLiteral("chart height (1 to 20000)"), [](const QString& t) {
        int v = 0;
        return chartinteger(t, 1, maxchartheight, v);
    });
    for (QLineEdit* e : {bottomlevelEdit, toplevelEdit})
        explain(e, QStringLiteral("number"), [](const QString& t) {
            double v = 0;
            return parsedecimal(t.trimmed(), v);
        });
    connect(depthCheck, &QCheckBox::toggled, this, &TstratchartWindow::depthCheckChange);
    connect(leveltickSpinBox, &QSpinBox::valueChanged, this, [this](int v) {
        chart.leveltick = v;
        redraw();
    });
    connect(FontNamePicker1, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
        chart.fontname = f.family();
        redraw();
    });
    connect(FontSizePicker1, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        chart.setfontsize(v);
        redraw();
    });
    connect(zoominButton, &QToolButton::clicked, this, &TstratchartWindow::zoominButtonClick);
    connect(zoomoutButton, &QToolButton::clicked, this, &TstratchartWindow::zoomoutButtonClick);
    connect(copyButton, &QToolButton::clicked, this, &TstratchartWindow::copyButtonClick);
    connect(closeButton, &QToolButton::clicked, this, &TstratchartWindow::closeButtonClick);
    connect(expImageButton, &QPushButton::clicked, this, &TstratchartWindow::expImageButtonClick);
    draw->redrawchart(false);
    applyzoom();
}

TstratchartWindow::~TstratchartWindow() = default;

void TstratchartWindow::redraw(bool resetscale) {
    if (loading)
        return;
    draw->redrawchart(resetscale);
    for (size_t k = 0; k < panels.size() && k < chart.graphs.size(); ++k) {
        const QSignalBlocker block(panels[k]->xstartEdit);
        if (panels[k]->xstartEdit->text() != chart.graphs[k].xstartEdit)
            panels[k]->xstartEdit->setText(chart.graphs[k].xstartEdit);
    }
    applyzoom();
}

void TstratchartWindow::applyzoom() {
    const double s = chart.chartscale;
    PaintBox1->setFixedSize(std::max(1, static_cast<int>(std::lround(chart.chartwidth * s))),
                            std::max(1, static_cast<int>(std::lround(chart.chartheight * s))));
    PaintBox1->update();
}

void TstratchartWindow::writelevels() {
    chart.bottomlevelEdit = floattostr(chart.bottomlevel);
    chart.toplevelEdit = floattostr(chart.toplevel);
    const QSignalBlocker b1(bottomlevelEdit), b2(toplevelEdit);
    bottomlevelEdit->setText(chart.bottomlevelEdit);
    toplevelEdit->setText(chart.toplevelEdit);
}

void TstratchartWindow::execute() {
    TcolumnsP columns;
    if (!mainForm || !mainForm->getcolumns(columns))
        return;
    if (!columns || columns->columnlist.empty()) {
        showerror(QStringLiteral("No data selected"));
        chart.columns.reset();
        return;
    }
    chart.columns = std::move(columns);
    chart.columnnames.clear();
    for (const TcolumnP& c : chart.columns->columnlist)
        chart.columnnames.append(QString::fromStdString(c->name));
    redraw(true);
    show();
    raise();
}

void TstratchartWindow::takechart() {
    loading = true;
    for (Tspanelwidget* w : panels)
        delete w;
    panels.clear();
    for (size_t k = 0; k < chart.graphs.size(); ++k) {
        chart.graphs[k].index = static_cast<int>(k);
        addpanelwidget();
        panels.back()->showvalues(chart.graphs[k]);
    }
    {
        const QSignalBlocker b1(heightEdit), b2(bottomlevelEdit), b3(toplevelEdit), b4(depthCheck),
            b5(leveltickSpinBox), b6(FontNamePicker1), b7(FontSizePicker1);
        heightEdit->setText(chart.heightEdit);
        bottomlevelEdit->setText(chart.bottomlevelEdit);
        toplevelEdit->setText(chart.toplevelEdit);
        depthCheck->setChecked(chart.depthCheck);
        leveltickSpinBox->setValue(chart.leveltick);
        FontNamePicker1->setCurrentFont(QFont(chart.fontname));
        FontSizePicker1->setValue(chart.fontsizepicked);
    }
    loading = false;
    // The reader selected the whole grid; the stored X starts are kept (no resetting redraw).
    TcolumnsP columns;
    if (mainForm && mainForm->getcolumns(columns) && columns && !columns->columnlist.empty()) {
        chart.columns = std::move(columns);
        chart.columnnames.clear();
        for (const TcolumnP& c : chart.columns->columnlist)
            chart.columnnames.append(QString::fromStdString(c->name));
    } else {
        chart.columns.reset();
    }
    redraw(false);
    show();
    raise();
}

void TstratchartWindow::addpanelwidget() {
    const Tspanel& p = chart.graphs.back();
    auto* w = new Tspanelwidget(p.index, p.columnitems, strip);
    panels.push_back(w);
    connectpanel(w);
    placepanels();
    w->show();
}

void TstratchartWindow::placepanels() {
    for (size_t k = 0; k < panels.size(); ++k) {
        panels[k]->index = static_cast<int>(k);
        panels[k]->move(301 * static_cast<int>(k), 0);
    }
    strip->resize(std::max(1, 301 * static_cast<int>(panels.size())), 158);
}

void TstratchartWindow::connectpanel(Tspanelwidget* w) {
    auto model = [this, w]() -> Tspanel& { return chart.graphs[static_cast<size_t>(w->index)]; };
    connect(w->deletebutton, &QToolButton::clicked, this, [this, w] { deleteButtonClick(w); });
    connect(w->leftbutton, &QToolButton::clicked, this, [this, w] { leftButtonClick(w); });
    connect(w->rightbutton, &QToolButton::clicked, this, [this, w] { rightButtonClick(w); });
    connect(w->widthEdit, &QLineEdit::textChanged, this, [this, w] { widthEditChange(w); });
    connect(w->widthEdit, &QLineEdit::editingFinished, w, [w] {
        int v = 0;
        if (!w->widthEdit->text().isEmpty() && !chartinteger(w->widthEdit->text(), 0, maxgraphwidth, v))
            showerror(QStringLiteral("'%1' is not a valid width (0 to 20000)").arg(w->widthEdit->text()));
    });
    connect(w->titleEdit, &QLineEdit::textChanged, this, [this, model](const QString& t) {
        model().titleEdit = t;
        redraw();
    });
    connect(w->xstartEdit, &QLineEdit::textChanged, this, [this, w] { xstartEditChange(w); });
    connect(w->levelsCheck, &QCheckBox::toggled, this, [this, model](bool on) {
        model().levelsCheck = on;
        redraw();
    });
    connect(w->levelsrCheck, &QCheckBox::toggled, this, [this, model](bool on) {
        model().levelsrCheck = on;
        redraw();
    });
    connect(w->depthCombo, &QComboBox::currentIndexChanged, this, [this, w] { depthComboChange(w); });
    connect(w->dataCombo, &QComboBox::currentIndexChanged, this, [this, w] { dataComboChange(w); });
    connect(w->data2combo, &QComboBox::currentIndexChanged, this, [this, model](int i) {
        model().data2combo = i;
        redraw(true);
    });
    connect(w->typecombo, &QComboBox::currentIndexChanged, this, [this, model](int i) {
        model().typecombo = i;
        redraw(true);
    });
}

void TstratchartWindow::addgraphButtonClick() {
    chart.addgraph();
    addpanelwidget();
    if (chart.graphs.size() == 1) {
        chart.bracketlevels(chart.bottomlevel, chart.toplevel);
        writelevels();
    } else {
        chart.extendlevels();
        writelevels();
    }
    redraw();
}

void TstratchartWindow::heightEditChange() {
    int h = 0;
    if (!chartinteger(heightEdit->text(), 1, maxchartheight, h))
        return;
    chart.heightEdit = heightEdit->text();
    chart.chartheight = h;
    redraw();
}

void TstratchartWindow::bottomlevelEditChange() {
    double v = 0;
    if (!parsedecimal(bottomlevelEdit->text().trimmed(), v))
        return;
    chart.bottomlevelEdit = bottomlevelEdit->text();
    chart.bottomlevel = v;
    redraw();
}

void TstratchartWindow::toplevelEditChange() {
    double v = 0;
    if (!parsedecimal(toplevelEdit->text().trimmed(), v))
        return;
    chart.toplevelEdit = toplevelEdit->text();
    chart.toplevel = v;
    redraw();
}

void TstratchartWindow::depthCheckChange() {
    chart.depthCheck = depthCheck->isChecked();
    chart.bracketlevels(chart.bottomlevel, chart.toplevel);
    writelevels();
    redraw();
}

void TstratchartWindow::zoominButtonClick() {
    if (chart.chartscale <= 50) {
        chart.chartscale *= 1.25;
        applyzoom();
    }
}

void TstratchartWindow::zoomoutButtonClick() {
    if (chart.chartscale >= 0.02) {
        chart.chartscale /= 1.25;
        applyzoom();
    }
}

void TstratchartWindow::copyButtonClick() {
    if (QClipboard* clip = QApplication::clipboard())
        clip->setImage(draw->bitmap);
}

void TstratchartWindow::closeButtonClick() { hide(); }

void TstratchartWindow::expImageButtonClick() {
    static const char* const extensions[7] = {".svg", ".pdf", ".jpg", ".tif", ".gif", ".png", ".bmp"};
    const int format = ComboBox1->currentIndex();
    if (format < 0 || format > 6)
        return;
    const QString ext = QString::fromLatin1(extensions[format]);
    QString filename = getsavefilename(
        QStringLiteral("Save as"), QString(), QString(),
        {ComboBox1->currentText() + QStringLiteral(" files (*") + ext + u')', QStringLiteral("All files (*)")});
    if (filename.isEmpty())
        return;
    filename = changefileext(filename, ext);
    if (QFileInfo::exists(filename) &&
        !askyesno(QDir::toNativeSeparators(filename) + QStringLiteral(" already exists.\nDo you want to replace it?"),
                  false))
        return;
    if (format == 0)
        draw->exportsvg(filename);
    else if (format == 1)
        draw->exportpdf(filename);
    else {
        QString error;
        if (!savebitmapfile(draw->bitmap, filename, error))
            showerror(error);
    }
    PaintBox1->update();
}

void TstratchartWindow::widthEditChange(Tspanelwidget* w) {
    int width = 0;
    if (!chartinteger(w->widthEdit->text(), 0, maxgraphwidth, width))
        return;
    Tspanel& p = chart.graphs[static_cast<size_t>(w->index)];
    p.widthEdit = w->widthEdit->text();
    chart.setgraphwidth(p, width);
    redraw();
}

void TstratchartWindow::xstartEditChange(Tspanelwidget* w) {
    Tspanel& p = chart.graphs[static_cast<size_t>(w->index)];
    p.xstartEdit = w->xstartEdit->text();
    double v = 0;
    if (parsedecimal(p.xstartEdit.trimmed(), v))
        redraw();
}

void TstratchartWindow::depthComboChange(Tspanelwidget* w) {
    chart.graphs[static_cast<size_t>(w->index)].depthCombo = w->depthCombo->currentIndex();
    chart.bracketlevels(chart.bottomlevel, chart.toplevel);
    writelevels();
    redraw(true);
}

void TstratchartWindow::dataComboChange(Tspanelwidget* w) {
    Tspanel& p = chart.graphs[static_cast<size_t>(w->index)];
    p.dataCombo = p.data2combo = w->dataCombo->currentIndex();
    {
        const QSignalBlocker block(w->data2combo);
        w->data2combo->setCurrentIndex(p.data2combo);
    }
    redraw(true);
}

void TstratchartWindow::swappanels(int a, int b) {
    std::swap(chart.graphs[static_cast<size_t>(a)], chart.graphs[static_cast<size_t>(b)]);
    chart.graphs[static_cast<size_t>(a)].index = a;
    chart.graphs[static_cast<size_t>(b)].index = b;
    std::swap(panels[static_cast<size_t>(a)], panels[static_cast<size_t>(b)]);
    placepanels();
}

void TstratchartWindow::leftButtonClick(Tspanelwidget* w) {
    if (w->index > 0)
        swappanels(w->index - 1, w->index);
    redraw();
}

void TstratchartWindow::rightButtonClick(Tspanelwidget* w) {
    if (w->index < static_cast<int>(panels.size()) - 1)
        swappanels(w->index, w->index + 1);
    redraw();
}

void TstratchartWindow::deleteButtonClick(Tspanelwidget* w) {
    const size_t k = static_cast<size_t>(w->index);
    chart.chartwidth -= chart.graphs[k].graphwidth;
    chart.graphs.erase(chart.graphs.begin() + static_cast<std::ptrdiff_t>(k));
    panels.erase(panels.begin() + static_cast<std::ptrdiff_t>(k));
    w->hide();
    w->deleteLater();
    for (size_t i = 0; i < chart.graphs.size(); ++i)
        chart.graphs[i].index = static_cast<int>(i);
    placepanels();
    if (!chart.graphs.empty()) {
        chart.bracketlevels(chart.bottomlevel, chart.toplevel);
        writelevels();
    }
    redraw();
}

void installstratchartform() {
    setstratchartfactory([]() -> std::unique_ptr<TstratchartForm> { return std::make_unique<TstratchartWindow>(); });
}
