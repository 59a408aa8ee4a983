/*
 * Connects the settings bar, the zoomable chart view and the export button to one chart model,
 * which the drawing object turns into a bitmap. A change in a control is checked, stored in the
 * model and followed by redraw, which paints the bitmap anew, copies the X starts back into the
 * panel boxes and resizes the view. Zooming skips the drawing and only rescales the finished
 * bitmap. Data arrives through execute for a fresh selection or takechart for a loaded chart. Code
 * that sets controls itself must block their signals, or the handlers would write to the model and
 * redraw again.
 */
#include "analyses/stratigraphy/stratchartUnit.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "analyses/stratigraphy/stratchart.h"
#include "analyses/stratigraphy/stratchartwidgets.h"
#include "app/formats/nativefile.h"
#include "app/mainUnit.h"
#include "graphics/windows/graphexport.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"

namespace {

// Upper limit for the height handler and for the check on leaving the box. The message text in the
// constructor repeats the number, so change both together.
constexpr int maxchartheight = 20000;

} // namespace

// The chart view: the bitmap drawn at the zoom factor.
class Tstratchartview : public QWidget {
public:
    // Keeps only a pointer to the window and reads scale and bitmap at paint time, so a repaint
    // shows the state of that moment.
    Tstratchartview(TstratchartWindow* owner, QWidget* parent) : QWidget(parent), window(owner) {}
    TstratchartWindow* window;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const double scale = window->chart.chartscale;
        p.scale(scale, scale);
        // Smoothing is used only when the bitmap is shrunk; at scale 1 and above its pixels stay
        // sharp.
        p.setRenderHint(QPainter::SmoothPixmapTransform, scale < 1);
        p.drawImage(0, 0, window->drawing().bitmap);
    }
};

// Controls get their values from the model before any signal is connected, so filling them runs no
// handler. The first drawing comes last, when the view and the message display exist.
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
    // The range is set before the value, because Qt clamps a value to the range in force. The font
    // size below depends on this too: 150 would be cut by the default maximum of 99.99.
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
    // The order is fixed: expImageButtonClick picks the writer by index, with 0 for SVG, 1 for PDF
    // and the rest for bitmap files.
    ComboBox1->addItems({"SVG", "PDF", "JPG", "TIF", "GIF", "PNG", "BMP"});
    ComboBox1->setCurrentIndex(0);
    copyButton = charttoolbutton(tools, QStringLiteral("copy"), QStringLiteral("Copy"), 648, 8, 25, 24);
    closeButton = charttoolbutton(tools, QStringLiteral("close"), QStringLiteral("Close"), 672, 8, 25, 24);
    zoominButton = charttoolbutton(tools, QStringLiteral("zoomin"), QStringLiteral("Zoom in"), 648, 48, 25, 24);
    zoomoutButton = charttoolbutton(tools, QStringLiteral("zoomout"), QStringLiteral("Zoom out"), 672, 48, 25, 24);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    PaintBox1 = new Tstratchartview(this, ScrollBox1);
    // The scroll area does not resize its widget by default, so the size given by applyzoom holds
    // and scroll bars appear when it exceeds the viewport.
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
        // The captures are copies because the connection outlives the constructor. An empty box
        // gives no message.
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

// Defined here, where Tstratchartdraw is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
TstratchartWindow::~TstratchartWindow() = default;

// Does nothing while loading is set, so takechart can rebuild the controls without drawing half a
// chart. With resetscale the drawing chooses new X starts, which the loop then shows in the
// panels.
void TstratchartWindow::redraw(bool resetscale) {
    if (loading)
        return;
    draw->redrawchart(resetscale);
    for (size_t k = 0; k < panels.size() && k < chart.graphs.size(); ++k) {
        // Without the block, setText would run xstartEditChange and start another redraw from
        // within this one.
        const QSignalBlocker block(panels[k]->xstartEdit);
        // Equal text is left alone, since setText moves the cursor to the end and would disturb
        // someone typing in the box.
        if (panels[k]->xstartEdit->text() != chart.graphs[k].xstartEdit)
            panels[k]->xstartEdit->setText(chart.graphs[k].xstartEdit);
    }
    applyzoom();
}

void TstratchartWindow::applyzoom() {
    const double s = chart.chartscale;
    // Rounded to whole pixels and never below 1: a width of 301 at scale 0.8 gives 240.8, so 241.
    PaintBox1->setFixedSize(std::max(1, static_cast<int>(std::lround(chart.chartwidth * s))),
                            std::max(1, static_cast<int>(std::lround(chart.chartheight * s))));
    PaintBox1->update();
}

// Turns the numeric levels into text for both the model and the boxes. Call it after the numbers
// are final; the signals are blocked, so the caller must redraw.
void TstratchartWindow::writelevels() {
    chart.bottomlevelEdit = floattostr(chart.bottomlevel);
    chart.toplevelEdit = floattostr(chart.toplevel);
    const QSignalBlocker b1(bottomlevelEdit), b2(toplevelEdit);
    bottomlevelEdit->setText(chart.bottomlevelEdit);
    toplevelEdit->setText(chart.toplevelEdit);
}

// If the main window yields no columns the chart stays as it was; an empty selection is reported
// and clears the chart's columns.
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
    // New data calls for new value axes, so the X starts are reset instead of kept.
    redraw(true);
    show();
    raise();
}

// Rebuilds the panel widgets from the loaded model, then fills the settings bar, then fetches the
// data. The vector holds plain pointers, so the old widgets are deleted before it is cleared.
void TstratchartWindow::takechart() {
    loading = true;
    for (Tspanelwidget* w : panels)
        delete w;
    panels.clear();
    for (size_t k = 0; k < chart.graphs.size(); ++k) {
        chart.graphs[k].index = static_cast<int>(k);
        // Builds from the last panel of the chart, so the widget's index is right only after
        // placepanels has numbered it by position; showvalues then fills in panel k.
        addpanelwidget();
        panels.back()->showvalues(chart.graphs[k]);
    }
    {
        // The loading flag stops only the redraw, not the handlers' writes to the model.
        // Unblocked, depthCheckChange would bracket the levels again and overwrite the loaded
        // ones.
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
    // Must be cleared before the redraw below, which would otherwise return at once.
    loading = false;
    // The reader selected the whole grid; the stored X starts are kept (no resetting redraw).
    TcolumnsP columns;
    if (mainForm && mainForm->getcolumns(columns) && columns && !columns->columnlist.empty()) {
        chart.columns = std::move(columns);
        chart.columnnames.clear();
        for (const TcolumnP& c : chart.columns->columnlist)
            chart.columnnames.append(QString::fromStdString(c->name));
    } else {
        // Without data the window is still redrawn and shown, so the loaded settings can be seen.
        chart.columns.reset();
    }
    redraw(false);
    show();
    raise();
}

// The model panel must be added first, because addpanelwidget reads chart.graphs.back(). The first
// panel brackets the level range; later ones go through extendlevels.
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

// Runs on every keystroke: typing 450 passes through 4, 45 and 450 and redraws each time. Text out
// of range is ignored here and the last valid height stays; the message waits until the box is
// left.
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
    // The text is stored as typed, blanks included; only the parsing uses a trimmed copy.
    chart.bottomlevelEdit = bottomlevelEdit->text();
    chart.bottomlevel = v;
    redraw();
}

// Works as bottomlevelEditChange does: text that does not parse leaves both the stored text and
// the number alone.
void TstratchartWindow::toplevelEditChange() {
    double v = 0;
    if (!parsedecimal(toplevelEdit->text().trimmed(), v))
        return;
    chart.toplevelEdit = toplevelEdit->text();
    chart.toplevel = v;
    redraw();
}

// The flag is stored before the levels are bracketed again, and writelevels then replaces whatever
// was typed in the two level boxes.
void TstratchartWindow::depthCheckChange() {
    chart.depthCheck = depthCheck->isChecked();
    chart.bracketlevels(chart.bottomlevel, chart.toplevel);
    writelevels();
    redraw();
}

void TstratchartWindow::zoominButtonClick() {
    // The limit is tested before the step, so the scale can end above 50 but not above 62.5. From
    // 1, the eighteenth step is the last and gives about 55.5.
    if (chart.chartscale <= 50) {
        chart.chartscale *= 1.25;
        applyzoom();
    }
}

void TstratchartWindow::zoomoutButtonClick() {
    // The mirror of zooming in: the last step may go below 0.02 but not below 0.016. From 1,
    // eighteen steps end near 0.018.
    if (chart.chartscale >= 0.02) {
        chart.chartscale /= 1.25;
        applyzoom();
    }
}

// Copies the bitmap at its own size, whatever the zoom.
void TstratchartWindow::copyButtonClick() {
    if (QClipboard* clip = QApplication::clipboard())
        clip->setImage(draw->bitmap);
}

// Only hides the window, so the chart and its panels are still there when execute shows it again.
void TstratchartWindow::closeButtonClick() { hide(); }

// SVG and PDF need a fresh redraw that writes the document, and they show their own errors, so
// their results are not used here. The other formats save the existing bitmap.
void TstratchartWindow::expImageButtonClick() {
    const int format = ComboBox1->currentIndex();
    if (format < 0 || format >= exportformatcount)
        return;
    const QString filename = askexportfile(format, ComboBox1->currentText(), QString());
    if (filename.isEmpty())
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
    // A document export redraws the bitmap as well, so the view is repainted from it.
    PaintBox1->update();
}

// Passes on a maker, not a window: the constructor runs when the maker is called, and by then a
// QApplication must exist.
void installstratchartform() {
    setstratchartfactory([]() -> std::unique_ptr<TstratchartForm> { return std::make_unique<TstratchartWindow>(); });
}
