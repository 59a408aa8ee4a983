// The map window over a loopback tile server: what the page draws is read back as JSON.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "app/mainUnit.h"
#include "app/osmapsUnit.h"
#include "platform/webmap.h"
#include "tests/support/dialogrecorder.h"

namespace {

const QRgb tilecolour = qRgb(0x33, 0x99, 0x66);

// Answers every request with a 256 x 256 PNG of one colour, not to be cached, and counts them.
class TileServer : public QObject {
public:
    TileServer() {
        QImage img(256, 256, QImage::Format_RGB32);
        img.fill(tilecolour);
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray request = s->readAll();
                    if (!request.startsWith("GET "))
                        return;
                    ++requests;
                    for (const QByteArray& line : request.split('\n'))
                        if (line.toLower().startsWith("user-agent:"))
                            useragent = QString::fromLatin1(line.mid(11).trimmed());
                    if (failing) {
                        s->write("HTTP/1.1 503 Service Unavailable\r\nCache-Control: no-store\r\n"
                                 "Content-Length: 0\r\nConnection: close\r\n\r\n");
                        s->disconnectFromHost();
                        return;
                    }
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nCache-Control: no-store\r\n"
                             "Content-Length: " +
                             QByteArray::number(png.size()) + "\r\nConnection: close\r\n\r\n" + png);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/tiles").arg(server.serverPort()); }
    int requests = 0;
    QString useragent;
    bool failing = false; // answer every request with an error

private:
    QTcpServer server;
    QByteArray png;
};

class OsmapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("TAVO_MAP_TILES", tiles.base().toUtf8());
        qputenv("TAVO_MAP_CACHE", cache.path().toUtf8());
        qunsetenv("TAVO_MAP_MARKERS");
        form = new TmainForm;
        mainForm = form;
        maps = new TOSmapsForm;
    }
    void TearDown() override {
        delete maps;
        delete form;
        mainForm = nullptr;
    }
    // Types rows of blank-separated cells into columns 4.. (types "-" or "Group" by types) with
    // names, and selects them.
    void typerows(const QStringList& rows, const QStringList& names, const QString& types = {}) {
        Tdocument& d = form->document();
        const int ncols = static_cast<int>(rows[0].split(' ').size());
        d.setcolcount(std::max(d.colcount(), 4 + ncols));
        d.setrowcount(std::max(d.rowcount(), 3 + static_cast<int>(rows.size())));
        for (int c = 0; c < ncols; ++c) {
            d.setcell(4 + c, 1, types.size() > c && types[c] == u'G' ? QStringLiteral("Group") : QStringLiteral("-"));
            d.setcell(4 + c, 2, QStringLiteral("c%1").arg(c));
            for (int r = 0; r < rows.size(); ++r)
                d.setcell(4 + c, 3 + r, rows[r].split(' ')[c]);
        }
        for (int r = 0; r < names.size(); ++r)
            d.setcell(3, 3 + r, names[r]);
        d.selection = Tselection{4, 3, 3 + ncols, 2 + static_cast<int>(rows.size()), TselectionMode::CellRange, {}};
    }
    // Reads the page's layers as they are now.
    QJsonObject layersnow() {
        QString json;
        bool done = false;
        maps->TMSFMXWebOSMaps1->readlayers([&](const QString& s) {
            json = s;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
        return QJsonDocument::fromJson(json.toUtf8()).object();
    }
    // Waits for the page to draw what was sent, then reads its layers.
    QJsonObject layers() {
        TwebOSMaps* map = maps->TMSFMXWebOSMaps1;
        EXPECT_NE(map, nullptr);
        if (!map)
            return {};
        const int before = map->drawncount();
        EXPECT_TRUE(QTest::qWaitFor([&] { return map->ready() && map->drawncount() > before; }, 60000));
        QString json;
        bool done = false;
        map->readlayers([&](const QString& s) {
            json = s;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
        return QJsonDocument::fromJson(json.toUtf8()).object();
    }
    QTemporaryDir cache;
    TileServer tiles;
    TmainForm* form = nullptr;
    TOSmapsForm* maps = nullptr;
    DialogRecorder dialogs;
};

TEST_F(OsmapsTest, MarkersCirclesAndTiles) {
    const QString evil = QStringLiteral("<img src=x onerror=document.title='hit'>");
    typerows({"48.86 2.29", "? 3", "51.5 -0.12"}, {evil, "b", "c"});
    form->document().setcell(2, 3, QStringLiteral("Fill triang"));
    maps->RadioRed->setChecked(true);
    maps->execute();
    QJsonObject l = layers();
    const QJsonArray markers = l[QStringLiteral("markers")].toArray();
    ASSERT_EQ(markers.size(), 2); // the row without a latitude is skipped
    EXPECT_TRUE(markers[0][QStringLiteral("icon")].toString().endsWith(QStringLiteral("/filltriang_red5.png")));
    EXPECT_TRUE(markers[1][QStringLiteral("icon")].toString().endsWith(QStringLiteral("/dot_red5.png")));
    EXPECT_EQ(markers[0][QStringLiteral("title")].toString(), evil);
    EXPECT_DOUBLE_EQ(markers[1][QStringLiteral("lon")].toDouble(), -0.12);
    // The icon image exists and the name stays text: no element was made of it.
    EXPECT_TRUE(QImage(QUrl(markers[0][QStringLiteral("icon")].toString()).toLocalFile()).width() == 16);
    QVariant title;
    maps->TMSFMXWebOSMaps1->view->page()->runJavaScript(
        QStringLiteral("document.title + '|' + document.querySelectorAll('img[onerror]').length"),
        [&](const QVariant& v) { title = v; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return title.isValid(); }, 60000));
    EXPECT_EQ(title.toString(), QStringLiteral("|0"));
    // The first view fits both points: closer than the start's zoom 2.
    EXPECT_GT(l[QStringLiteral("zoom")].toInt(), 2);
    // Both are drawn on the marker canvas; the mouse over one shows its name as the tooltip.
    EXPECT_EQ(l[QStringLiteral("drawnmarkers")].toInt(), 2);
    QVariant hover;
    maps->TMSFMXWebOSMaps1->view->page()->runJavaScript(
        QStringLiteral("map.fire('mousemove', {containerPoint: markers[0].at, latlng: map.getCenter()});"
                       "var t = map.getContainer().title;"
                       "map.fire('mousemove', {containerPoint: L.point(-100, -100), latlng: map.getCenter()});"
                       "t + '|' + map.getContainer().title"),
        [&](const QVariant& v) { hover = v; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return hover.isValid(); }, 60000));
    EXPECT_EQ(hover.toString(), evil + QStringLiteral("|"));

    // Three columns: circles of 1000 x column 3 metres (1 m when missing), labelled.
    typerows({"48.86 2.29 2.5", "50 3 ?"}, {"Eiffel", "b"});
    maps->RadioBlack->setChecked(true); // a replot
    l = layers();
    EXPECT_TRUE(l[QStringLiteral("markers")].toArray().isEmpty());
    const QJsonArray circles = l[QStringLiteral("circles")].toArray();
    ASSERT_EQ(circles.size(), 2);
    EXPECT_EQ(circles[0][QStringLiteral("radius")].toDouble(), 2500);
    EXPECT_EQ(circles[0][QStringLiteral("label")].toString(), "Eiffel");
    EXPECT_EQ(circles[1][QStringLiteral("radius")].toDouble(), 1);

    // Tiles came from the setting's server with the program's own User-Agent.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tiles.requests > 0; }, 60000));
    EXPECT_TRUE(tiles.useragent.startsWith(QStringLiteral("Tavo/"))) << tiles.useragent.toStdString();

    // Four columns, then one column: the map stays empty, without a message.
    typerows({"48.86 2.29 2.5 1"}, {"a"});
    maps->replot();
    l = layers();
    EXPECT_TRUE(l[QStringLiteral("circles")].toArray().isEmpty());
    EXPECT_TRUE(l[QStringLiteral("markers")].toArray().isEmpty());
    form->document().selection = Tselection{4, 3, 4, 3, TselectionMode::CellRange, {}};
    maps->replot();
    l = layers();
    EXPECT_TRUE(l[QStringLiteral("circles")].toArray().isEmpty());
    EXPECT_TRUE(dialogs.texts.empty());
}

TEST_F(OsmapsTest, GroupPolygonsAndLines) {
    typerows({"A 10 20 3", "A 11 21 1", "A 10 22 1", "B 30 40 1", "B 31 41 1", "C 50 60 1", "C ? 61 1"},
             {"a1", "a2", "a3", "b1", "b2", "c1", "c2"}, QStringLiteral("G---"));
    form->document().selection = Tselection{4, 3, 7, 9, TselectionMode::CellRange, {}};
    form->document().setcell(1, 3, QStringLiteral("Red"));
    maps->execute();
    layers();
    maps->polygonRadio->setChecked(true);
    QJsonObject l = layers();
    const QJsonArray polygons = l[QStringLiteral("polygons")].toArray();
    ASSERT_EQ(polygons.size(), 1); // groups of two and of one located row give nothing
    EXPECT_EQ(polygons[0][QStringLiteral("points")].toArray(),
              (QJsonArray{QJsonArray{10, 20}, QJsonArray{11, 21}, QJsonArray{10, 22}}));
    EXPECT_EQ(polygons[0][QStringLiteral("border")].toString(), "#ff0000");

    // Three data columns (group column aside) and Lines: width from column 3, a line of one point.
    form->document().selection = Tselection{4, 3, 6, 9, TselectionMode::CellRange, {}};
    maps->lineRadio->setChecked(true);
    l = layers();
    EXPECT_TRUE(l[QStringLiteral("polygons")].toArray().isEmpty());
    EXPECT_TRUE(l[QStringLiteral("markers")].toArray().isEmpty());
    const QJsonArray lines = l[QStringLiteral("lines")].toArray();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0][QStringLiteral("width")].toInt(), 2); // two data columns: width 2
    EXPECT_EQ(lines[2][QStringLiteral("points")].toArray(), (QJsonArray{QJsonArray{50, 60}}));
}

TEST_F(OsmapsTest, MarkersGoWhenSwitchingToLinesAndZoom) {
    typerows({"10 20", "11 21"}, {"a", "b"});
    maps->execute();
    QJsonObject first = layers();
    EXPECT_EQ(first[QStringLiteral("markers")].toArray().size(), 2);
    // The bar follows the zoom of the first view.
    const int fitted = first[QStringLiteral("zoom")].toInt();
    EXPECT_TRUE(QTest::qWaitFor([&] { return maps->TMSFMXTrackBar1->value() == fitted; }, 60000));
    maps->lineRadio->setChecked(true);
    QJsonObject l = layers();
    EXPECT_TRUE(l[QStringLiteral("markers")].toArray().isEmpty());
    EXPECT_EQ(l[QStringLiteral("drawnmarkers")].toInt(), 0);
    EXPECT_EQ(l[QStringLiteral("lines")].toArray().size(), 1);

    maps->plusButton->click();
    maps->plusButton->click();
    maps->minusButton->click();
    EXPECT_EQ(maps->TMSFMXTrackBar1->value(), fitted + 1);
    maps->replot();
    EXPECT_EQ(layers()[QStringLiteral("zoom")].toInt(), fitted + 1);
    // A zoom made on the page (as by the mouse wheel) moves the bar.
    maps->TMSFMXWebOSMaps1->view->page()->runJavaScript(QStringLiteral("map.setZoom(6, {animate: false})"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return maps->TMSFMXTrackBar1->value() == 6; }, 60000));
    maps->TMSFMXTrackBar1->setValue(1);
    maps->minusButton->click();
    EXPECT_EQ(maps->TMSFMXTrackBar1->value(), 1);
}

// Every kind of picture, shown twice over: whatever a kind puts on the map (layers, canvases,
// listeners on the map) goes when the next kind is shown, so the second round finds the map as the
// first one did.
TEST_F(OsmapsTest, SwitchingKindsLeavesNothingBehind) {
    typerows({"A 10 20 3", "A 11 21 1", "A 10 22 1", "B 30 40 1", "B 31 41 2"}, {"a1", "a2", "a3", "b1", "b2"},
             QStringLiteral("G---"));
    struct Tkind {
        const char* name;
        int firstcolumn, lastcolumn;
        QRadioButton* radio;
        const char* list;
        int count;
    };
    const Tkind kinds[] = {
        {"markers", 5, 6, maps->pointsRadio, "markers", 5},
        {"circles", 5, 7, maps->pointsRadio, "circles", 5},
        {"polygons", 4, 7, maps->polygonRadio, "polygons", 1}, // group B has two rows: no polygon
        {"lines", 4, 7, maps->lineRadio, "lines", 2},
    };
    const QStringList lists = {"markers", "circles", "polygons", "lines"};
    const QStringList counts = {"layers", "listeners", "canvases"};
    maps->execute();
    layers();
    std::map<std::string, QJsonObject> first;
    for (int round = 0; round < 2; ++round)
        for (const Tkind& k : kinds) {
            SCOPED_TRACE(std::string(k.name) + " in round " + std::to_string(round + 1));
            form->document().selection = Tselection{k.firstcolumn, 3, k.lastcolumn, 7, TselectionMode::CellRange, {}};
            if (k.radio->isChecked())
                maps->replot();
            else
                k.radio->setChecked(true); // a replot
            const QJsonObject l = layers();
            for (const QString& list : lists)
                EXPECT_EQ(l[list].toArray().size(), list == QLatin1String(k.list) ? k.count : 0) << list.toStdString();
            EXPECT_EQ(l[QStringLiteral("drawnmarkers")].toInt(),
                      k.radio == maps->pointsRadio && k.lastcolumn == 6 ? 5 : 0);
            if (round == 0) {
                first[k.name] = l;
                continue;
            }
            for (const QString& c : counts) {
                EXPECT_GT(l[c].toInt(), 0) << c.toStdString();
                EXPECT_EQ(l[c].toInt(), first[k.name][c].toInt()) << c.toStdString();
            }
        }
}

// The markers' pictures reach the screen: a red filled square drawn over the map's centre.
TEST_F(OsmapsTest, MarkerPicturesArePainted) {
    typerows({"48.85904 2.294297"}, {"centre"});
    form->document().setcell(2, 3, QStringLiteral("Fill square"));
    maps->RadioRed->setChecked(true);
    maps->execute();
    EXPECT_EQ(layers()[QStringLiteral("drawnmarkers")].toInt(), 1);
    QWebEngineView* view = maps->TMSFMXWebOSMaps1->view;
    bool seen = false;
    QRgb centre = 0;
    for (int tries = 0; tries < 100 && !seen; ++tries) {
        QTest::qWait(100);
        const QImage img = view->grab().toImage();
        centre = img.isNull() ? 0 : img.pixel(img.width() / 2, img.height() / 2);
        seen = qRed(centre) > 200 && qGreen(centre) < 60 && qBlue(centre) < 60;
    }
    EXPECT_TRUE(seen) << std::hex << centre;
}

TEST_F(OsmapsTest, CopyShowsTheTiles) {
    // The first view centres the one point; the tiles show 40 pixels above its marker.
    typerows({"-80 -170"}, {"far"});
    maps->execute();
    layers();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tiles.requests >= 4; }, 60000));
    bool seen = false;
    for (int tries = 0; tries < 100 && !seen; ++tries) {
        QTest::qWait(100);
        maps->copyButton->click();
        const QImage img = QApplication::clipboard()->image();
        seen = !img.isNull() && img.pixel(img.width() / 2, img.height() / 2 - 40) == tilecolour;
    }
    EXPECT_TRUE(seen);
}

// Runs script on the map's page and gives its result.
QVariant onpage(TOSmapsForm* maps, const QString& script) {
    QVariant result;
    maps->TMSFMXWebOSMaps1->view->page()->runJavaScript(script, [&](const QVariant& v) { result = v; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return result.isValid(); }, 60000));
    return result;
}

// Three labelled circles a few kilometres apart, which share one pixel at the start's zoom 2: the
// first view shows each circle with its whole label, and no two labels overlap. Rebuilds while the
// window is open keep the zoom the user chose; opening the window again fits again.
TEST_F(OsmapsTest, FirstViewFitsAllPointsWithTheirLabels) {
    typerows({"48.80 2.13 0.5", "48.86 2.29 0.5", "48.94 2.36 0.5"}, {"Versailles", "Paris", "Saint-Denis"});
    maps->execute();
    QJsonObject l = layers();
    ASSERT_EQ(l[QStringLiteral("circles")].toArray().size(), 3);
    const int fitted = l[QStringLiteral("zoom")].toInt();
    EXPECT_GT(fitted, 8);
    EXPECT_TRUE(QTest::qWaitFor([&] { return maps->TMSFMXTrackBar1->value() == fitted; }, 60000));
    // The label boxes as the label layer draws them (bold 18 px text whose baseline is 20 px above
    // the centre), in the map's pixels.
    const QString boxes = QStringLiteral(
        "(function () {"
        "  var g = document.createElement('canvas').getContext('2d'), s = map.getSize(), out = [];"
        "  g.font = 'bold 18px sans-serif';"
        "  circles.forEach(function (k) {"
        "    var p = map.latLngToContainerPoint([k.tavo.lat, k.tavo.lon]), w = g.measureText(k.tavo.label).width;"
        "    out.push([p.x - w / 2, p.y - 20 - 18, p.x + w / 2, p.y - 20 + 4]);"
        "  });"
        "  return JSON.stringify({w: s.x, h: s.y, boxes: out});"
        "})()");
    const QJsonObject view = QJsonDocument::fromJson(onpage(maps, boxes).toString().toUtf8()).object();
    const double W = view[QStringLiteral("w")].toDouble(), H = view[QStringLiteral("h")].toDouble();
    const QJsonArray b = view[QStringLiteral("boxes")].toArray();
    ASSERT_EQ(b.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QJsonArray x = b[i].toArray();
        EXPECT_GE(x[0].toDouble(), 0) << i;
        EXPECT_GE(x[1].toDouble(), 0) << i;
        EXPECT_LE(x[2].toDouble(), W) << i;
        EXPECT_LE(x[3].toDouble(), H) << i;
        for (int j = 0; j < i; ++j) {
            const QJsonArray y = b[j].toArray();
            const bool apart = x[2].toDouble() <= y[0].toDouble() || y[2].toDouble() <= x[0].toDouble() ||
                               x[3].toDouble() <= y[1].toDouble() || y[3].toDouble() <= x[1].toDouble();
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
    // A zoom of the user's and a rebuild: the zoom stays.
    maps->minusButton->click();
    maps->replot();
    EXPECT_EQ(layers()[QStringLiteral("zoom")].toInt(), fitted - 1);
    // Closed and opened again on other points: they are fitted.
    maps->close();
    typerows({"-41.29 174.78", "-36.85 174.76"}, {"Wellington", "Auckland"});
    maps->execute();
    l = layers();
    ASSERT_EQ(l[QStringLiteral("markers")].toArray().size(), 2);
    EXPECT_EQ(onpage(maps, QStringLiteral("markers.every(function (k) {"
                                          "  return map.getBounds().contains([k.tavo.lat, k.tavo.lon]); })"))
                  .toBool(),
              true);
}

// Without tiles (nothing listens at the tile address, as without a network) a note on the map
// says so and names the address; a tile server that fails and then answers shows the note and
// takes it away once a round of tiles has loaded.
TEST_F(OsmapsTest, TilesThatCannotBeLoadedAreNamed) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString address = QStringLiteral("http://127.0.0.1:%1/nowhere/").arg(closed.serverPort());
    closed.close();
    qputenv("TAVO_MAP_TILES", address.toUtf8());
    typerows({"48.86 2.29"}, {"a"});
    maps->execute();
    layers();
    QString note;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            note = layersnow()[QStringLiteral("tilenote")].toString();
            return !note.isEmpty();
        },
        60000));
    EXPECT_EQ(note, "The map tiles could not be loaded from " + address +
                        " (no network, or a wrong address). The tile address is the setting TAVO_MAP_TILES.");
    // The note is drawn on the map, visible, above the tiles.
    EXPECT_EQ(onpage(maps, QStringLiteral("(function () { var n = document.querySelector('.tavonote');"
                                          "  var r = n.getBoundingClientRect(); return r.width > 0 && r.height > 0 &&"
                                          "  getComputedStyle(n).visibility === 'visible'; })()"))
                  .toBool(),
              true);
}

TEST_F(OsmapsTest, TheTileNoteGoesWhenTilesLoadAgain) {
    tiles.failing = true;
    typerows({"48.86 2.29"}, {"a"});
    maps->execute();
    layers();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return layersnow()[QStringLiteral("tilenote")].toString().contains(tiles.base() + u'/'); }, 60000));
    tiles.failing = false;
    onpage(maps, QStringLiteral("map.panBy([3000, 0], {animate: false}); true"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return layersnow()[QStringLiteral("tilenote")].toString().isEmpty(); }, 60000));
}

TEST(Mapsymbols, Keys) {
    EXPECT_EQ(mapsymbolkey("Fill triang"), "filltriang");
    EXPECT_EQ(mapsymbolkey("Inv. triang"), "invtri");
    EXPECT_EQ(mapsymbolkey("Fill inv. tri"), "invtrifill");
    EXPECT_EQ(mapsymbolkey("X"), "X");
    EXPECT_EQ(mapsymbolkey("Image 1"), "");
}

} // namespace
