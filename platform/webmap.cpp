/*
 * Shows a street map by running a Leaflet page inside a Qt WebEngine view and driving it with JSON
 * commands. Each drawing call becomes a small object in a queue; the queue is held until the page
 * reports itself ready, and after that it is sent once per turn of the event loop as a single
 * array, which the page runs in order. The page answers through the bridge object: ready, a batch
 * drawn, the zoom changed. The command that creates the map must stay first in the queue, since
 * the others work on the map it makes. The C++ side keeps no copy of the shapes; the page holds
 * them.
 */
#include "platform/webmap.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

// The page's partner on this side: the page calls its methods, and its commands signal carries
// batches the other way. Being a child of the widget, it lives as long as the map it points to.
Twebmapbridge::Twebmapbridge(TwebOSMaps* owner) : QObject(owner), map(owner) {}

// Called by the page's script once its handler is connected to the commands signal, so nothing
// sent from here on can be missed.
void Twebmapbridge::ready() {
    // Must be set before flush(), which returns without sending while it is false.
    map->pageready = true;
    map->flush();
    // At this point the first batch has been handed over but not necessarily painted; drawn tells
    // when it has been.
    emit map->loaded();
}

// Comes once per batch, not once per command. The page calls it after the next paint, after one
// second if no paint comes, or straight away when it is hidden, so a waiting caller is not stuck
// on a covered window.
void Twebmapbridge::drawn() {
    ++map->drawnbatches;
    emit map->drawn();
}

// The page calls this at the end of every zoom, whether it came from the mouse, a fit or
// setzoom().
void Twebmapbridge::zoomed(int zoom) {
    // setzoom() stores its value before the page acts on it, so the echo of that command stops
    // here and zoomchanged is emitted only for a zoom this side did not know yet.
    if (zoom == map->zoomlevel)
        return;
    map->zoomlevel = zoom;
    emit map->zoomchanged(zoom);
}

namespace {

// The final slash matters: the page text puts the file names directly behind this folder.
const char* const leafletdir = "/usr/share/javascript/leaflet/";

// The map page. Everything it draws arrives as data through the channel: texts become text
// nodes or attributes, never mark-up.
const char* const mappage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8">
<link rel="stylesheet" href="LEAFLETDIRleaflet.css">
<script src="LEAFLETDIRleaflet.js"></script>
<script src="qwebchannel.js"></script>
<style>html,body,#map{margin:0;padding:0;width:100%;height:100%}
.tavoreadout{background:rgba(255,255,255,0.8);padding:1px 4px;font:12px sans-serif}
.tavonote{position:absolute;z-index:1000;top:8px;left:50%;transform:translateX(-50%);max-width:80%;
pointer-events:none;background:#fff8e1;border:1px solid #b00020;border-radius:3px;padding:4px 8px;
font:13px sans-serif;color:#000}</style>
</head><body><div id="map"></div>
<script>
var map = null, bridge = null, icons = new Map(), tilenote = null, pendingfit = false;
var markers = [], circles = [], polygons = [], lines = [];
var renderer = L.canvas({padding: 0.2});
var TavoTiles = L.TileLayer.extend({
  getTileUrl: function (c) {
    var b = this.options.bases[Math.abs(c.x + c.y) % this.options.bases.length];
    return b + this._getZoomForUrl() + '/' + c.x + '/' + c.y + '.png';
  }
});
// A canvas in the page's own memory (an OffscreenCanvas where the engine has one). Drawing
// thousands of pictures on a canvas of the document is slow when the map is composited in software:
// painting the frame then waits on the browser process again and again (seconds for 10 000 markers,
// and the next rebuild waits behind it). Drawn here, they reach the document as one picture.
function memcanvas(w, h) {
  if (typeof OffscreenCanvas !== 'undefined') return new OffscreenCanvas(w, h);
  var c = document.createElement('canvas'); c.width = w; c.height = h; return c;
}
// One picture per icon address, scaled to 15 x 15 once it has loaded; the marker layer draws again then.
function iconof(url) {
  var i = icons.get(url);
  if (!i) {
    var img = new Image();
    i = {sprite: null};
    img.onload = function () {
      var c = memcanvas(15, 15);
      c.getContext('2d').drawImage(img, 0, 0, 15, 15);
      i.sprite = c;
      if (markerlayer) markerlayer.redraw();
    };
    img.src = url; icons.set(url, i);
  }
  return i;
}
function rgba(c, a) { return {color: c, opacity: a}; }
// The view that shows everything drawn: the markers (with room for their pictures), the circles
// (with room for their labels above them), the polygons and the lines. Everything at one spot is
// centred with the zoom kept. A map without a size yet fits when it gets one.
function fitall() {
  var s = map.getSize();
  if (s.x <= 0 || s.y <= 0) { pendingfit = true; return; }
  pendingfit = false;
  var b = L.latLngBounds([]);
  markers.forEach(function (k) { b.extend([k.tavo.lat, k.tavo.lon]); });
  circles.concat(polygons, lines).forEach(function (m) { b.extend(m.getBounds()); });
  if (!b.isValid()) return;
  if (b.getNorthEast().equals(b.getSouthWest())) { map.setView(b.getCenter(), map.getZoom(), {animate: false}); return; }
  map.fitBounds(b, {paddingTopLeft: [60, 50], paddingBottomRight: [60, 20], animate: false});
}
function run(c) {
  switch (c.op) {
  case 'init':
    map = L.map('map', {zoomControl: false, preferCanvas: true, minZoom: 1, maxZoom: 18})
      .setView([c.lat, c.lon], c.zoom);
    map.attributionControl.setPrefix(false);
    var tiles = new TavoTiles('', {bases: c.tiles, maxZoom: 18,
      attribution: '\u00a9 <a href="https://www.openstreetmap.org/copyright">OpenStreetMap</a> contributors'}).addTo(map);
    // Tiles that cannot be loaded (no network, a wrong address) leave the map grey: a note on the
    // map says so and names the address, until a round of tiles loads without a failure.
    tilenote = L.DomUtil.create('div', 'tavonote', map.getContainer());
    tilenote.style.display = 'none';
    var failed = 0;
    tiles.on('loading', function () { failed = 0; });
    tiles.on('tileerror', function (e) {
      var src = e.tile && e.tile.src ? e.tile.src : '', base = c.tiles[0];
      c.tiles.forEach(function (b) { if (src.indexOf(b) === 0) base = b; });
      failed++;
      tilenote.textContent = 'The map tiles could not be loaded from ' + base +
        ' (no network, or a wrong address). The tile address is the setting TAVO_MAP_TILES.';
      tilenote.style.display = '';
    });
    tiles.on('load', function () { if (failed === 0) tilenote.style.display = 'none'; });
    map.on('resize', function () { if (pendingfit) fitall(); });
    var Readout = L.Control.extend({onAdd: function () {
      var d = L.DomUtil.create('div', 'tavoreadout'); d.textContent = 'lon/lat:'; this._d = d; return d; }});
    var ro = new Readout({position: 'bottomleft'}).addTo(map);
    map.on('mousemove', function (e) {
      ro._d.textContent = 'lon/lat: ' + e.latlng.lng.toFixed(5) + ', ' + e.latlng.lat.toFixed(5); });
    map.on('zoomend', function () { bridge.zoomed(map.getZoom()); });
    labels = new TavoLabels().addTo(map);
    markerlayer = new TavoMarkers().addTo(map);
    break;
  case 'zoom': map.setZoom(c.zoom, {animate: false}); break;
  case 'fit': fitall(); break;
  case 'clearmarkers': markers = []; break;
  case 'clearpolygons':
    circles.concat(polygons).forEach(function (m) { m.remove(); }); circles = []; polygons = []; break;
  case 'clearlines': lines.forEach(function (m) { m.remove(); }); lines = []; break;
  case 'marker': iconof(c.icon); markers.push({tavo: c}); break;
  case 'circle':
    var k = L.circle([c.lat, c.lon], {radius: c.radius, color: c.border, weight: c.width,
      fillColor: c.fill, fillOpacity: c.opacity, renderer: renderer}).addTo(map);
    k.tavo = c; circles.push(k); break;
  case 'polygon':
    var p = L.polygon(c.points, {color: c.border, weight: c.width, fillColor: c.fill,
      fillOpacity: c.opacity, renderer: renderer}).addTo(map);
    p.tavo = c; polygons.push(p); break;
  case 'line':
    var l = L.polyline(c.points, {color: c.color, weight: c.width, opacity: c.opacity, renderer: renderer}).addTo(map);
    l.tavo = c; lines.push(l); break;
  }
}
// The circles' labels, drawn as text on one canvas above the shapes (thousands of labels stay fast).
var TavoLabels = L.Layer.extend({
  onAdd: function (m) {
    this._c = L.DomUtil.create('canvas', 'leaflet-zoom-hide');
    m.getPanes().overlayPane.appendChild(this._c);
    m.on('moveend zoomend resize', this.redraw, this);
    this.redraw();
  },
  onRemove: function (m) { L.DomUtil.remove(this._c); m.off('moveend zoomend resize', this.redraw, this); },
  redraw: function () {
    var m = this._map, s = m.getSize(), c = this._c, b = m.getBounds().pad(0.2);
    c.width = s.x; c.height = s.y;
    L.DomUtil.setPosition(c, m.containerPointToLayerPoint([0, 0]));
    var g = c.getContext('2d');
    g.textAlign = 'center'; g.fillStyle = '#000';
    circles.forEach(function (k) {
      var t = k.tavo;
      if (t.label === '' || !b.contains([t.lat, t.lon])) return;
      var p = m.latLngToContainerPoint([t.lat, t.lon]);
      g.font = 'bold ' + t.fontsize + 'px sans-serif';
      g.fillText(t.label, p.x, p.y - t.offset);
    });
  }
});
var labels = null;
// The markers: their 15 x 15 pictures, centred on the points, drawn on one canvas (tens of
// thousands stay fast); the title of the marker under the mouse shows as the map's tooltip.
var TavoMarkers = L.Layer.extend({
  onAdd: function (m) {
    this._c = L.DomUtil.create('canvas', 'leaflet-zoom-hide');
    m.getPanes().markerPane.appendChild(this._c);
    m.on('moveend zoomend resize', this.redraw, this);
    m.on('mousemove', this._hover, this);
    this.drawn = 0;
    this.redraw();
  },
  onRemove: function (m) {
    L.DomUtil.remove(this._c);
    m.off('moveend zoomend resize', this.redraw, this);
    m.off('mousemove', this._hover, this);
  },
  redraw: function () {
    var m = this._map, s = m.getSize(), c = this._c, b = m.getBounds().pad(0.2);
    c.width = s.x; c.height = s.y;
    L.DomUtil.setPosition(c, m.containerPointToLayerPoint([0, 0]));
    this.drawn = 0;
    if (markers.length === 0 || s.x <= 0 || s.y <= 0) { this._o = null; return; }
    var o = this._o;
    if (!o || o.width !== s.x || o.height !== s.y) o = this._o = memcanvas(s.x, s.y);
    var g = o.getContext('2d'), n = 0;
    g.clearRect(0, 0, s.x, s.y);
    markers.forEach(function (k) {
      var t = k.tavo;
      if (!b.contains([t.lat, t.lon])) return;
      var p = m.latLngToContainerPoint([t.lat, t.lon]), i = iconof(t.icon);
      k.at = p; n++;
      if (i.sprite) g.drawImage(i.sprite, Math.round(p.x) - 7, Math.round(p.y) - 7);
    });
    c.getContext('2d').drawImage(o, 0, 0);
    this.drawn = n;
  },
  _hover: function (e) {
    var title = '', p = e.containerPoint;
    for (var k = markers.length - 1; k >= 0; k--) {
      var a = markers[k].at;
      if (a && Math.abs(a.x - p.x) <= 7.5 && Math.abs(a.y - p.y) <= 7.5) { title = markers[k].tavo.title; break; }
    }
    if (this._map.getContainer().title !== title) this._map.getContainer().title = title;
  }
});
var markerlayer = null;
function tavolayers() {
  var onmap = 0; map.eachLayer(function () { onmap++; });
  var listeners = 0; for (var e in map._events) listeners += map._events[e].length;
  var data = function (a) { return a.map(function (x) { return x.tavo; }); };
  return JSON.stringify({markers: data(markers), circles: data(circles), polygons: data(polygons),
    lines: data(lines), zoom: map.getZoom(), layers: onmap, listeners: listeners,
    canvases: map.getContainer().getElementsByTagName('canvas').length,
    tilenote: tilenote && tilenote.style.display !== 'none' ? tilenote.textContent : '',
    drawnmarkers: markerlayer ? markerlayer.drawn : 0});
}
new QWebChannel(qt.webChannelTransport, function (channel) {
  bridge = channel.objects.bridge;
  bridge.commands.connect(function (json) {
    JSON.parse(json).forEach(run);
    if (labels) labels.redraw();
    if (markerlayer) markerlayer.redraw();
    // Drawn: once the next frame has been painted when the page is shown (a task queued from the
    // frame's animation callback runs after its paint), at once when hidden (no frames are painted).
    var sent = false, fin = function () { if (!sent) { sent = true; bridge.drawn(); } };
    if (document.hidden) setTimeout(fin, 0);
    else { requestAnimationFrame(function () { setTimeout(fin, 0); }); setTimeout(fin, 1000); }
  });
  bridge.ready();
});
</script></body></html>
)";

// Turns a colour into the CSS form the page uses, dropping the alpha byte: 0x800000FF becomes
// "#0000ff". The padding to six digits keeps the leading zeros, without which that blue would be
// the invalid or different colour "#ff". Opacity travels as a field of its own.
QString mapcolor(uint32_t argb) { return QStringLiteral("#%1").arg(argb & 0xffffffu, 6, 16, QLatin1Char('0')); }

// Gives the points as [lat, lon] pairs, the order Leaflet expects; swapping them would move the
// shape elsewhere without any error. An empty path gives an empty array.
QJsonArray mappath(const std::vector<TmapPoint>& path) {
    QJsonArray points;
    for (const TmapPoint& p : path)
        points.append(QJsonArray{p.lat, p.lon});
    return points;
}

} // namespace

// The base addresses the tiles are fetched from, one to three of them, each ending in a slash. The
// page appends zoom/x/y.png and picks the base by |x + y| modulo their number: with three bases,
// tile x = 5, y = 6 comes from the one at index 2. A given tile thus keeps its base, which lets
// the cache find it again.
QStringList maptileaddresses() {
    QStringList bases;
    const QString setting = qEnvironmentVariable("TAVO_MAP_TILES").trimmed();
    // Spaces and semicolons both separate addresses, in any mixture; "a; b/" gives "a/" and "b/".
    // Empty parts are skipped, so a doubled separator does no harm.
    for (QString b : setting.split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts)) {
        // Addresses after the third are ignored.
        if (bases.size() == 3)
            break;
        if (!b.endsWith(u'/'))
            b += u'/';
        bases << b;
    }
    // Reached when the setting is missing, blank or holds nothing but separators; the result is
    // therefore never empty, which the page's modulo relies on.
    if (bases.isEmpty())
        bases << QStringLiteral("https://tile.openstreetmap.org/");
    return bases;
}

// Sets up profile, page, channel and files, queues the command that creates the map, and only then
// starts loading. Loading is asynchronous: callers may draw at once, and their commands wait in
// the queue behind that first one.
TwebOSMaps::TwebOSMaps(double lat, double lon, int zoom, QWidget* parent) : QWidget(parent), zoomlevel(zoom) {
    QString cache = qEnvironmentVariable("TAVO_MAP_CACHE");
    if (cache.isEmpty())
        cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/map");
    // A profile with a storage name keeps its data on disk; an unnamed one would stay in memory,
    // and the disk cache chosen below would have no effect.
    profile = new QWebEngineProfile(QStringLiteral("tavomap"), this);
    profile->setCachePath(cache);
    profile->setPersistentStoragePath(cache + QStringLiteral("/storage"));
    profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    profile->setHttpUserAgent(QStringLiteral("Tavo/%1 (statistics workbench; map window)")
                                  .arg(QCoreApplication::applicationVersion().isEmpty()
                                           ? QStringLiteral("0.1")
                                           : QCoreApplication::applicationVersion()));
    view = new QWebEngineView(this);
    // The page belongs to the view, so deleting the view deletes it too; the destructor depends on
    // this.
    auto* page = new QWebEnginePage(profile, view);
    // The page is a local file but its tiles come over the network, which Qt WebEngine refuses to
    // local content by default.
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    view->setPage(page);
    bridge = new Twebmapbridge(this);
    // Owned by the page, so channel and page go together. The name registered here must match the
    // one the page's script looks up in channel.objects.
    auto* channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("bridge"), bridge);
    page->setWebChannel(channel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);

    // The page and the channel script go to a folder of their own; Leaflet is Debian's.
    pagedir = new QTemporaryDir;
    // Qt carries this script as a resource. The page names it without a folder, so the copy has to
    // lie next to map.html.
    QFile channeljs(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QFile channelcopy(pagedir->filePath(QStringLiteral("qwebchannel.js")));
    if (channeljs.open(QIODevice::ReadOnly) && channelcopy.open(QIODevice::WriteOnly))
        channelcopy.write(channeljs.readAll());
    // Closing writes out what is still buffered; both files must be complete on disk before load()
    // lets the page read them.
    channelcopy.close();
    const QString leaflet = QUrl::fromLocalFile(QString::fromLatin1(leafletdir)).toString();
    QFile html(pagedir->filePath(QStringLiteral("map.html")));
    if (html.open(QIODevice::WriteOnly))
        html.write(QString::fromUtf8(mappage).replace(QStringLiteral("LEAFLETDIR"), leaflet).toUtf8());
    html.close();
    // Queued before any caller can reach send(), which makes it the first command of the first
    // batch. The tile addresses go with it, so a later change of the setting affects only maps
    // created afterwards.
    send(QJsonObject{{QStringLiteral("op"), QStringLiteral("init")},
                     {QStringLiteral("lat"), lat},
                     {QStringLiteral("lon"), lon},
                     {QStringLiteral("zoom"), zoom},
                     {QStringLiteral("tiles"), QJsonArray::fromStringList(maptileaddresses())}});
    view->load(QUrl::fromLocalFile(html.fileName()));
}

// Deletes the view by hand instead of leaving it to the widget's child clean-up, where the
// profile, created earlier, would go before the page that still uses it.
TwebOSMaps::~TwebOSMaps() {
    // The page goes before its profile.
    delete view;
    view = nullptr;
    // Removes the folder from disk as well, after the page that was loaded from it is gone.
    delete pagedir;
}

// Every command passes through here. Before the page is ready it is only stored; ready() sends the
// lot.
void TwebOSMaps::send(const QJsonObject& command) {
    pending.append(command);
    // One timer serves a whole burst: clearing the markers and adding 1000 in one event handler
    // gives one batch of 1001 commands, one redraw of the marker canvas and one drawn signal.
    if (pageready && !flushqueued) {
        flushqueued = true;
        // With this as the context object, the call is dropped if the widget is destroyed before
        // the timer fires.
        QTimer::singleShot(0, this, [this] { flush(); });
    }
}

// Sends everything queued as one JSON array, keeping the order of the calls.
void TwebOSMaps::flush() {
    // Cleared before the early return, or a flush that finds nothing to send would keep later
    // commands from ever queuing another.
    flushqueued = false;
    // An empty queue sends no batch, so no drawn signal follows either.
    if (!pageready || pending.isEmpty())
        return;
    const QString json = QString::fromUtf8(QJsonDocument(pending).toJson(QJsonDocument::Compact));
    // Emptied before the signal goes out, so a command added while it is being handled lands in
    // the next batch and is not lost.
    pending = QJsonArray();
    emit bridge->commands(json);
}

// Markers are plain data in the page, painted on one canvas at the end of each batch, so clearing
// and refilling them within a batch shows no empty state in between.
void TwebOSMaps::DeleteAllMapMarker() { send(QJsonObject{{QStringLiteral("op"), QStringLiteral("clearmarkers")}}); }
// Takes away the circles too, as both come from CreateMapPolygon(); markers and lines stay.
void TwebOSMaps::DeleteAllMapPolygon() { send(QJsonObject{{QStringLiteral("op"), QStringLiteral("clearpolygons")}}); }
void TwebOSMaps::DeleteAllMapPolyline() { send(QJsonObject{{QStringLiteral("op"), QStringLiteral("clearlines")}}); }

// The icon is an address the page loads once and shares among all markers naming it, scaled to 15
// x 15. Until it has loaded the marker is not visible, then the layer redraws by itself. The title
// shows as a tooltip; where markers overlap, the one added last wins.
void TwebOSMaps::addmarker(double lat, double lon, const QString& title, const QString& icon) {
    send(QJsonObject{{QStringLiteral("op"), QStringLiteral("marker")},
                     {QStringLiteral("lat"), lat},
                     {QStringLiteral("lon"), lon},
                     {QStringLiteral("title"), title},
                     {QStringLiteral("icon"), icon}});
}

// Makes a circle or a polygon, depending on PolygonType. The opacity goes from 0..255 to Leaflet's
// 0..1, so 128 becomes about 0.5, and applies to the filling only; the border is drawn opaque.
void TwebOSMaps::CreateMapPolygon(const TMapPolygon& p) {
    QJsonObject c{{QStringLiteral("border"), mapcolor(p.BorderColor)},
                  {QStringLiteral("fill"), mapcolor(p.BackgroundColor)},
                  {QStringLiteral("opacity"), p.BackgroundOpacity / 255.0},
                  {QStringLiteral("width"), p.BorderWidth}};
    // A circle uses centre, radius (metres on the ground, as Leaflet takes it) and label; its Path
    // is ignored. A polygon uses Path alone, so a label set on one is not shown.
    if (p.PolygonType == ptCircle) {
        c.insert(QStringLiteral("op"), QStringLiteral("circle"));
        c.insert(QStringLiteral("lat"), p.Center.lat);
        c.insert(QStringLiteral("lon"), p.Center.lon);
        c.insert(QStringLiteral("radius"), p.Radius);
        c.insert(QStringLiteral("label"), p.LabelText);
        c.insert(QStringLiteral("fontsize"), p.LabelFontSize);
        // Pixels from the centre up to the text's baseline, the same at every zoom, while the
        // circle itself grows and shrinks with the map.
        c.insert(QStringLiteral("offset"), p.LabelOffset);
    } else {
        c.insert(QStringLiteral("op"), QStringLiteral("polygon"));
        c.insert(QStringLiteral("points"), mappath(p.Path));
    }
    send(c);
}

// Unlike a polygon's, the opacity here acts on the line itself.
void TwebOSMaps::CreateMapPolyline(const TPolyline& l) {
    send(QJsonObject{{QStringLiteral("op"), QStringLiteral("line")},
                     {QStringLiteral("points"), mappath(l.Path)},
                     {QStringLiteral("color"), mapcolor(l.Color)},
                     {QStringLiteral("width"), l.Width},
                     {QStringLiteral("opacity"), l.Opacity / 255.0}});
}

// Runs in its place in the queue, so it covers only what was added before it: call it after the
// shapes it should show. If the page has no size yet, the fit waits for the first resize that
// gives it one. A zoom changed by it comes back through zoomed().
void TwebOSMaps::fitall() { send(QJsonObject{{QStringLiteral("op"), QStringLiteral("fit")}}); }

void TwebOSMaps::setzoom(int zoom) {
    // The same limits as the page's map has, so the stored zoom is one the page can reach: 25
    // becomes 18.
    zoom = std::clamp(zoom, 1, 18);
    // Compares with the last zoom set here or reported by the page, so a zoom made with the mouse
    // counts as well.
    if (zoom == zoomlevel)
        return;
    zoomlevel = zoom;
    send(QJsonObject{{QStringLiteral("op"), QStringLiteral("zoom")}, {QStringLiteral("zoom"), zoom}});
}

// Hands the page's state to the callback as JSON text, later and not before returning. It does not
// flush, so commands still queued are not in the answer; wait for drawn to see them. Before the
// map has been created the text is empty.
void TwebOSMaps::readlayers(const std::function<void(const QString&)>& result) {
    view->page()->runJavaScript(QStringLiteral("map ? tavolayers() : ''"),
                                [result](const QVariant& v) { result(v.toString()); });
}
