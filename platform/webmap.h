// The web map control: a Leaflet map (Debian's libjs-leaflet) in a browser view. The window tells
// it what to draw — markers, circles, polygons, lines — and the data reach the page as JSON through
// a web channel, never as script text. Settings (environment variables):
//   TAVO_MAP_TILES    one to three tile base addresses separated by blanks or ';', each followed
//                     by "z/x/y.png"; by default OpenStreetMap's standard tile address;
//   TAVO_MAP_CACHE    the folder of the map's browser cache (default: the user's cache folder).
// Tiles are requested with the program's own User-Agent, the browser cache is kept, and the
// "© OpenStreetMap contributors" attribution is shown on the map. When tiles cannot be loaded a
// note on the map says so, naming the tile address and its setting.
#pragma once

#include <functional>
#include <vector>

#include <QJsonArray>
#include <QString>
#include <QWidget>

class QJsonObject;
class QLabel;
class QWebEngineProfile;
class QWebEngineView;
class QTemporaryDir;
class TwebOSMaps;

// The page's side of the channel: commands go out as one JSON text per batch; the page reports
// back that it is ready, has drawn a batch, or changed its zoom.
class Twebmapbridge : public QObject {
    Q_OBJECT
public:
    explicit Twebmapbridge(TwebOSMaps* owner);
signals:
    void commands(const QString& json);
public slots:
    void ready();
    void drawn();
    void zoomed(int zoom);

private:
    TwebOSMaps* map;
};

// The tile base addresses of the setting, each ending in "/".
QStringList maptileaddresses();

struct TmapPoint {
    double lat = 0, lon = 0;
};

enum TPolygonType { ptPath, ptCircle };

struct TMapPolygon {
    TPolygonType PolygonType = ptPath;
    std::vector<TmapPoint> Path;
    TmapPoint Center;
    double Radius = 0;                                               // metres
    uint32_t BorderColor = 0xff000000, BackgroundColor = 0xff000000; // ARGB
    int BackgroundOpacity = 255;                                     // 0..255
    int BorderWidth = 1;                                             // pixels
    QString LabelText;
    int LabelFontSize = 12; // pixels
    int LabelOffset = 0;    // pixels above the centre
};

struct TPolyline {
    std::vector<TmapPoint> Path;
    int Width = 2; // pixels
    uint32_t Color = 0xff000000;
    int Opacity = 255; // 0..255
};

class TwebOSMaps : public QWidget {
    Q_OBJECT
public:
    // Centre and zoom the page starts with.
    explicit TwebOSMaps(double lat, double lon, int zoom, QWidget* parent = nullptr);
    ~TwebOSMaps() override;

    void DeleteAllMapMarker();
    void DeleteAllMapPolygon();
    void DeleteAllMapPolyline();
    void addmarker(double lat, double lon, const QString& title, const QString& icon);
    void CreateMapPolygon(const TMapPolygon& polygon);
    void CreateMapPolyline(const TPolyline& line);
    // Moves and zooms the view so that everything drawn so far shows (a single point: centred,
    // the zoom kept); the zoom that results is reported as by the mouse.
    void fitall();
    // The zoom level, 1 to 18.
    void setzoom(int zoom);
    int zoom() const { return zoomlevel; }

    // True once the page has loaded and connected its channel.
    bool ready() const { return pageready; }
    // Number of command batches the page has drawn.
    int drawncount() const { return drawnbatches; }
    // Reads the page's layers back as JSON: markers, circles, polygons, lines, zoom, the numbers of
    // the map's layers, its event listeners and the canvases on it, and the text of the note on
    // tiles that could not be loaded (empty while it is not shown).
    void readlayers(const std::function<void(const QString&)>& result);

    QWebEngineView* view = nullptr;

signals:
    // The page's zoom changed (also by the mouse).
    void zoomchanged(int zoom);
    // The page has drawn a batch of commands.
    void drawn();
    void loaded();

private:
    friend class Twebmapbridge;
    void send(const QJsonObject& command);
    void flush();
    QWebEngineProfile* profile = nullptr;
    Twebmapbridge* bridge = nullptr;
    QTemporaryDir* pagedir = nullptr;
    QJsonArray pending;
    bool flushqueued = false;
    bool pageready = false;
    int drawnbatches = 0;
    int zoomlevel = 2;
};
