// The map window "Open Street Map": the selected rows on a web map as marker symbols, circles,
// one polygon per group or one line per group. Created hidden at start-up and kept for the whole
// run; execute shows it and rebuilds the map from the current selection. Marker images: by default
// the program draws its sixteen row symbols in four colours into a folder of its own; the setting
// TAVO_MAP_MARKERS (an environment variable) may name a web folder instead. Each address is the
// folder followed by the symbol's key and the colour suffix ("filltriang_red5.png").
#pragma once

#include <memory>

#include "app/startupwindows.h"
#include "numlib/records.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QTemporaryDir;
class TwebOSMaps;

// The marker key of a row symbol name ("Fill triang" -> "filltriang"); empty for other symbols.
QString mapsymbolkey(const QString& symbol);

class TOSmapsForm : public TstartupWindow {
    Q_OBJECT
public:
    TOSmapsForm();
    ~TOSmapsForm() override;

    // The marker image folder address (ends with "/").
    QString markerbase();

public slots:
    // Shows the window, then replot.
    void execute();
    // Clears the map and draws the current selection.
    void replot();
    // The map's picture on the clipboard.
    void copyButtonClick();

public:
    // The web map; made when the window is first shown.
    TwebOSMaps* TMSFMXWebOSMaps1 = nullptr;
    QSlider* TMSFMXTrackBar1 = nullptr;
    QPushButton *minusButton = nullptr, *plusButton = nullptr;
    QRadioButton *pointsRadio = nullptr, *polygonRadio = nullptr, *lineRadio = nullptr;
    QRadioButton *RadioBlack = nullptr, *RadioRed = nullptr, *RadioBlue = nullptr, *RadioGreen = nullptr;
    QPushButton *copyButton = nullptr, *helpButton = nullptr, *closeButton = nullptr;

    TmyarrayP arr;

private:
    void makemap();
    // Draws the rows of arr by the checked kind; counts what it puts on the map in drawncount.
    void drawselection(TwebOSMaps* map);
    int drawncount = 0;
    // The next drawing that puts something on the map fits the view to it.
    bool fitview = false;
    QWidget* mapholder = nullptr;
    std::unique_ptr<QTemporaryDir> markerdir;
};
