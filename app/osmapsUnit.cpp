/*
 * Plots the rows of the document's array on a web map, as markers, circles, polygons or lines,
 * beside a panel of controls. execute shows the window and calls replot, as does a change of a
 * radio button while the window is visible. replot creates the map on first use, clears it,
 * fetches the array anew into arr and leaves the drawing to drawselection. The first two columns
 * give the position and a third can set a circle's radius or a line's width. fitview stays set
 * until a replot has drawn something, which drawncount tells.
 */
#include "app/osmapsUnit.h"

#include <cmath>

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

#include "app/maingrid.h"
#include "app/mainUnit.h"
#include "numlib/types.h"
#include "platform/helpwindow.h"
#include "platform/webmap.h"

namespace {

// Pairs a row symbol name as the document stores it with the stem of its marker file name.
struct Tmapsymbol {
    const char* symbol;
    const char* key;
};

// A stem and a colour suffix make a file name, such as "dot_red5.png". The names also have to
// match the files in a folder given by TAVO_MAP_MARKERS.
const Tmapsymbol mapsymbols[] = {
    {"Dot", "dot"},
    {"Square", "square"},
    {"Fill square", "fillsquare"},
    {"Plus", "plus"},
    {"Diamond", "diamond"},
    {"X", "X"},
    {"O", "O"},
    {"Star", "star"},
    {"Triangle", "triangle"},
    {"Dash", "dash"},
    {"Bar", "bar"},
    {"Oval", "oval"},
    {"Fill triang", "filltriang"},
    {"Inv. triang", "invtri"},
    {"Fill inv. tri", "invtrifill"},
    {"Fill diamond", "filldiamond"},
};

struct Tmapcolour {
    const char* suffix;
    uint32_t argb;
};

// The order matters: drawselection picks suffixes by index, 0 black, 1 red, 2 blue and 3 green.
const Tmapcolour mapcolours[] = {
    {"_black5.png", 0xff000000u},
    {"_red5.png", 0xffff0000u},
    {"_blue5.png", 0xff0000ffu},
    {"_green5.png", 0xff008000u},
};

// Reads columns 1 and 2 unchecked, so the array needs at least two columns; replot tests that
// before drawing.
bool maplocated(const TarrayD& row) { return row[1] != MISSING && row[2] != MISSING; }

} // namespace

// The match is exact, including case; a name outside the table, such as "Image 1", gives an empty
// string.
QString mapsymbolkey(const QString& symbol) {
    for (const Tmapsymbol& s : mapsymbols)
        if (symbol == QLatin1String(s.symbol))
            return QString::fromLatin1(s.key);
    return {};
}

TOSmapsForm::TOSmapsForm() : TstartupWindow(QStringLiteral("Open Street Map")) {
    setWindowFlag(Qt::Window);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Stays empty until makemap puts the map into its layout.
    mapholder = new QWidget(this);
    auto* holderlayout = new QVBoxLayout(mapholder);
    holderlayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(mapholder, 1);

    auto* panel = new QWidget(this);
    panel->setFixedWidth(188);
    auto* side = new QVBoxLayout(panel);
    side->addWidget(new QLabel(QStringLiteral("Zoom level"), panel));
    TMSFMXTrackBar1 = new QSlider(Qt::Horizontal, panel);
    TMSFMXTrackBar1->setRange(1, 18);
    TMSFMXTrackBar1->setSingleStep(1);
    TMSFMXTrackBar1->setPageStep(1);
    TMSFMXTrackBar1->setValue(2);
    side->addWidget(TMSFMXTrackBar1);
    auto* zoombuttons = new QHBoxLayout;
    minusButton = new QPushButton(QStringLiteral("-"), panel);
    plusButton = new QPushButton(QStringLiteral("+"), panel);
    zoombuttons->addWidget(minusButton);
    zoombuttons->addWidget(plusButton);
    side->addLayout(zoombuttons);
    // The slider holds the zoom level: the buttons only move it, and this passes the value on.
    // Until the first replot there is no map to tell.
    connect(TMSFMXTrackBar1, &QSlider::valueChanged, this, [this](int v) {
        if (TMSFMXWebOSMaps1)
            TMSFMXWebOSMaps1->setzoom(v);
    });
    connect(minusButton, &QPushButton::clicked, this, [this] {
        if (TMSFMXTrackBar1->value() > 1)
            TMSFMXTrackBar1->setValue(TMSFMXTrackBar1->value() - 1);
    });
    connect(plusButton, &QPushButton::clicked, this, [this] {
        if (TMSFMXTrackBar1->value() < 18)
            TMSFMXTrackBar1->setValue(TMSFMXTrackBar1->value() + 1);
    });

    // The buttons of a group share the group box as parent, which makes them exclusive among
    // themselves but independent of the other group.
    const auto radiogroup = [&](const char* caption,
                                std::initializer_list<std::pair<QRadioButton**, const char*>> items) {
        auto* group = new QGroupBox(QString::fromLatin1(caption), panel);
        auto* lay = new QVBoxLayout(group);
        for (const auto& [button, text] : items) {
            *button = new QRadioButton(QString::fromLatin1(text), group);
            lay->addWidget(*button);
            // A change toggles two buttons, and testing checked makes it one replot. The
            // visibility test keeps the initial setChecked calls below from creating the map
            // during construction.
            connect(*button, &QRadioButton::toggled, this, [this](bool checked) {
                if (checked && isVisible())
                    replot();
            });
        }
        side->addWidget(group);
    };
    radiogroup("Data columns", {{&pointsRadio, "Points/symbols"}, {&polygonRadio, "Polygons"}, {&lineRadio, "Lines"}});
    radiogroup("Point color",
               {{&RadioBlack, "Black"}, {&RadioRed, "Red"}, {&RadioBlue, "Blue"}, {&RadioGreen, "Green"}});
    pointsRadio->setChecked(true);
    RadioBlack->setChecked(true);
    RadioRed->setStyleSheet(QStringLiteral("color: red"));
    RadioBlue->setStyleSheet(QStringLiteral("color: blue"));
    RadioGreen->setStyleSheet(QStringLiteral("color: green"));
    side->addStretch(1);
    copyButton = new QPushButton(QStringLiteral("Copy"), panel);
    helpButton = new QPushButton(QStringLiteral("Help"), panel);
    closeButton = new QPushButton(QStringLiteral("Close"), panel);
    for (QPushButton* b : {copyButton, helpButton, closeButton})
        side->addWidget(b);
    connect(copyButton, &QPushButton::clicked, this, &TOSmapsForm::copyButtonClick);
    connect(helpButton, &QPushButton::clicked, this,
            [this] { showhelp(this, QStringLiteral("vevadezi/openstreet.htm")); });
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    row->addWidget(panel);
    resize(732, 480);
}

TOSmapsForm::~TOSmapsForm() = default;

void TOSmapsForm::makemap() {
    if (TMSFMXWebOSMaps1)
        return;
    TMSFMXWebOSMaps1 = new TwebOSMaps(48.85904, 2.294297, TMSFMXTrackBar1->value(), mapholder);
    mapholder->layout()->addWidget(TMSFMXWebOSMaps1);
    // A zoom by the mouse moves the bar too.
    connect(TMSFMXWebOSMaps1, &TwebOSMaps::zoomchanged, TMSFMXTrackBar1, &QSlider::setValue);
}

// Returns the prefix for marker file names, ending in a slash. A non-blank TAVO_MAP_MARKERS wins;
// otherwise the pictures are drawn once into a temporary folder and reused.
QString TOSmapsForm::markerbase() {
    QString base = qEnvironmentVariable("TAVO_MAP_MARKERS").trimmed();
    if (!base.isEmpty())
        return base.endsWith(u'/') ? base : base + u'/';
    if (!markerdir) {
        // QTemporaryDir deletes its folder when destroyed, so it is kept in a member for as long
        // as markers may refer to its files.
        markerdir = std::make_unique<QTemporaryDir>();
        // The sixteen row symbols in four colours, drawn twice the grid's size.
        for (const Tmapsymbol& s : mapsymbols)
            for (const Tmapcolour& c : mapcolours) {
                QImage img(16, 16, QImage::Format_ARGB32);
                img.fill(Qt::transparent);
                QPainter painter(&img);
                // At scale 2 the 6 x 6 symbol covers 12 x 12 of the 16 x 16 pixels.
                painter.scale(2, 2);
                // No user images are needed, as the table has no "Image k" name.
                drawrowsymbol(painter, 11, 8, c.argb, QString::fromLatin1(s.symbol), nullptr);
                painter.end();
                img.save(markerdir->filePath(QString::fromLatin1(s.key) + QString::fromLatin1(c.suffix)));
            }
    }
    return QUrl::fromLocalFile(markerdir->path()).toString() + u'/';
}

void TOSmapsForm::execute() {
    // Opened from the menu, the window's first view shows all that it draws; rebuilds while it is
    // open keep the zoom and the position.
    if (!isVisible())
        fitview = true;
    // Has to follow the visibility test above, which would otherwise never set fitview.
    show();
    raise();
    replot();
}

void TOSmapsForm::replot() {
    makemap();
    TwebOSMaps* map = TMSFMXWebOSMaps1;
    map->DeleteAllMapMarker();
    map->DeleteAllMapPolygon();
    map->DeleteAllMapPolyline();
    // Without usable data the map stays cleared, and a pending fitview waits for a later replot.
    if (!mainForm || !mainForm->getarray(arr, false) || arr->numcolumns < 2)
        return;
    drawselection(map);
    if (fitview && drawncount > 0) {
        map->fitall();
        fitview = false;
    }
}

// Draws arr, which must have been filled with at least two columns, and counts the shapes in
// drawncount.
void TOSmapsForm::drawselection(TwebOSMaps* map) {
    drawncount = 0;
    const Tmyarray& a = *arr;
    // Row names and symbols are indexed from 0, but data rows, colours and group numbers by the
    // row number itself: row 1 has its name in rownames[0] and its colour in rowcolors[1].
    const auto name = [&a](int i) { return QString::fromStdString(a.rownames[static_cast<size_t>(i - 1)]); };
    // Two columns give markers and three give circles; with more, this mode draws nothing. The
    // colour buttons affect the markers only, as the other shapes take the row colour.
    if (pointsRadio->isChecked()) {
        const char* suffix = RadioRed->isChecked()     ? mapcolours[1].suffix
                             : RadioBlue->isChecked()  ? mapcolours[2].suffix
                             : RadioGreen->isChecked() ? mapcolours[3].suffix
                                                       : mapcolours[0].suffix;
        // Asked for only when markers are drawn, so that circles don't cause the picture files to
        // be made.
        const QString base = a.numcolumns == 2 ? markerbase() : QString();
        for (int i = 1; i <= a.numrows; ++i) {
            const TarrayD& row = a.arr[static_cast<size_t>(i)];
            if (!maplocated(row))
                continue;
            if (a.numcolumns == 2) {
                ++drawncount;
                map->addmarker(row[1], row[2], name(i),
                               base + mapsymbolkey(QString::fromStdString(a.rowsymbols[static_cast<size_t>(i - 1)])) +
                                   QString::fromLatin1(suffix));
            } else if (a.numcolumns == 3) {
                TMapPolygon p;
                p.PolygonType = ptCircle;
                p.Center = {row[1], row[2]};
                // 2.5 in the third column gives 2500; a missing value gives 1.
                p.Radius = row[3] == MISSING ? 1.0 : std::trunc(1000.0 * row[3]);
                p.BorderColor = p.BackgroundColor = a.rowcolors[static_cast<size_t>(i)];
                p.BackgroundOpacity = 50;
                p.BorderWidth = 2;
                p.LabelText = name(i);
                p.LabelFontSize = 18;
                p.LabelOffset = 20;
                ++drawncount;
                map->CreateMapPolygon(p);
            }
        }
        return;
    }
    // Groups: the first group column, or one group of all rows.
    const int ngroups = a.numgroups1 > 0 ? a.numgroups1 : 1;
    // A row whose group number lies outside 1..ngroups is not drawn.
    const auto groupof = [&a](int i) { return a.numgroups1 > 0 ? a.group1nums[static_cast<size_t>(i)] : 1; };
    for (int g = 1; g <= ngroups; ++g) {
        std::vector<int> rows;
        // Rows are collected in grid order, which becomes the order of the points along the path.
        for (int i = 1; i <= a.numrows; ++i)
            if (groupof(i) == g && maplocated(a.arr[static_cast<size_t>(i)]))
                rows.push_back(i);
        if (rows.empty())
            continue;
        std::vector<TmapPoint> path;
        for (int i : rows)
            path.push_back({a.arr[static_cast<size_t>(i)][1], a.arr[static_cast<size_t>(i)][2]});
        // The first located row of the group sets the colour of the whole shape.
        const uint32_t colour = a.rowcolors[static_cast<size_t>(rows.front())];
        if (polygonRadio->isChecked()) {
            // A polygon needs three located rows; smaller groups are passed over and not counted.
            if (rows.size() <= 2)
                continue;
            TMapPolygon p;
            p.PolygonType = ptPath;
            p.Path = std::move(path);
            p.BorderWidth = 2;
            p.BorderColor = p.BackgroundColor = colour;
            p.BackgroundOpacity = 50;
            ++drawncount;
            map->CreateMapPolygon(p);
        } else {
            TPolyline l;
            l.Path = std::move(path);
            // With two columns, index 1 only keeps the read inside the row; the value is then not
            // used.
            const double w = a.arr[static_cast<size_t>(rows.front())][a.numcolumns >= 3 ? 3 : 1];
            // With exactly three columns the group's first located row sets the width, 4.7 giving
            // 4; a missing value or another column count gives 2.
            l.Width = a.numcolumns == 3 && w != MISSING ? static_cast<int>(std::trunc(w)) : 2;
            l.Color = colour;
            l.Opacity = 210;
            ++drawncount;
            map->CreateMapPolyline(l);
        }
    }
}

void TOSmapsForm::copyButtonClick() {
    if (!TMSFMXWebOSMaps1)
        return;
    // Copies the map view as it looks on screen, without the side panel.
    if (QClipboard* clip = QApplication::clipboard())
        clip->setImage(TMSFMXWebOSMaps1->view->grab().toImage());
}
