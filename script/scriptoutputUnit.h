// The script output window: the text, graph and table that scripts write, through the methods
// below (called by the function library). One instance, scriptoutputForm, lives for the whole run;
// Close hides it and its contents stay for the next run.
#pragma once

#include <QString>
#include <QStringList>

#include "app/startupwindows.h"
#include "graphics/graphmodel.h"
#include "numlib/types.h"

class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TpaintBox;
class TresultGrid;

class TscriptoutputForm : public TstartupWindow {
    Q_OBJECT
public:
    explicit TscriptoutputForm(QWidget* parent = nullptr);
    ~TscriptoutputForm() override;

    // The text page: appends the lines of the block (separated by line feeds).
    void appendtext(const QString& block);
    void cleartext();

    // The graph. Only setaxes, redrawgraphic, drawmatrix and a resize redraw the picture; the
    // drawing methods add objects that appear at the next redraw. Arrays are 1-based.
    void cleargraphic();
    void redrawgraphic();
    void setaxes(double xmin, double xmax, double ymin, double ymax);
    // Writes the graph as SVG or PDF ("svg", "pdf") or the picture as last drawn in the bitmap
    // format named; throws std::runtime_error with the reason when the file cannot be written.
    void savegraphic(const QString& filename, const QString& format);
    void drawline(TAlphaColor colour, double x1, double y1, double x2, double y2);
    void drawpoints(const TarrayD& x, const TarrayD& y, TAlphaColor colour);
    void drawsymbols(const TarrayD& x, const TarrayD& y, TAlphaColor colour, const QString& symbol);
    void drawconvexhull(const TarrayD& x, const TarrayD& y, TAlphaColor colour);
    void drawtext(const QString& text, TAlphaColor colour, double x, double y);
    void drawmatrix(const TarrayDD& matrix, int rows, int columns, bool interpolate);
    void drawhistogram(const TarrayD& sample, int bins, TAlphaColor colour, bool kerneldensity);
    void drawbars(const TarrayD& sample, TAlphaColor colour);
    void drawboxplot(const TarrayD& sample, bool outliers, double position);
    void drawrose(const TarrayD& sample, int bins, bool equalarea, bool kerneldensity);
    void drawellipse(TAlphaColor colour, double x, double y, double a, double b, double angle);
    void drawrectangle(TAlphaColor colour, double x1, double y1, double x2, double y2);

    // The table; cells from (0, 0) at the top left.
    void tablesize(int rows, int columns);
    void tableout(int row, int column, const QString& text);
    int tablerowcount() const;
    int tablecolumncount() const;

    grcontextP grc;
    QTabWidget* TabControl1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    TpaintBox* PaintBox1 = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;
    QPushButton *closeButton = nullptr, *copyButton = nullptr, *printButton = nullptr, *graphsetButton = nullptr;

public slots:
    void copyButtonClick();
    void printButtonClick();
    void graphsetButtonClick();

private:
    void PaintBox1Resize();
    // drawgraph into the bitmap; a resize meanwhile is made when it is done.
    void paintgraph();
    void repaintgraph();
    bool drawing = false;
    bool resizepending = false;
};
