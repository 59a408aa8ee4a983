// The frame of the plot windows: graph panes that show the off-screen bitmap of their graph, an
// option panel at the right (Panel2, 148 wide) whose controls redraw at once, the button row
// (Close, Copy, Print, Graph settings, and Help where the window has a page), and Layout1, which
// holds everything above the button row and is what Print prints.
//
// A window derives from TplotForm, builds its panes (buildgraph, or addgraphtab and addgridtab for
// a window with tabs), adds its option controls through the add... helpers (each change calls
// columnsplot), and writes two methods:
//
//     void execute() {                  // fetch into a new record, check, then replace
//         TcolumnsP fresh;
//         if (!mainForm->getcolumns(fresh)) return;
//         if (fresh->numcolumns == 0) { showerror("No data selected"); return; }   // nothing changed
//         columns = std::move(fresh);
//         replacegraph();               // skipped by a window that keeps its graph
//         columnsplot(); show();
//     }
//     void columnsplot() override {     // the drawing protocol of the graph pane
//         if (PaintBox1->startplot()) PaintBox1->grc->axes = true;
//         ... add objects ...; autoscale(...); PaintBox1->showplot();
//     }
#pragma once

#include <vector>

#include "app/analysisform.h"
#include "graphics/graphmodel.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QVBoxLayout;
class TresultGrid;
class TresultText;

class TplotForm : public TanalysisForm {
    Q_OBJECT
public:
    // What Copy takes from a tab (a window without tabs copies its bitmap).
    enum class Tcopy { Bitmap, Grid, Text, Nothing };
    // How a radio group redraws: every button on its own change (a switch redraws twice), or only
    // the button that became checked (a switch redraws once).
    enum class Tradioredraw { Each, Checked };

    TplotForm(QWidget* owner, const QString& caption, const QString& helppage = QString());

    // Rebuilds the graph from the data held and the option controls, draws it and repaints.
    virtual void columnsplot() = 0;

    QWidget* Layout1 = nullptr;        // the whole window content above the button row
    QWidget* Panel2 = nullptr;         // the option panel
    QTabWidget* TabControl1 = nullptr; // windows with several panes only
    TgraphPane* PaintBox1 = nullptr;   // the (first) graph
    // Redraws asked for by option changes (each one runs columnsplot once).
    int redraws = 0;

    // Copy: the visible tab's content as its window names it; the bitmap without tabs.
    void copyplot();
    // Print: the whole window content.
    void printplot();

    // The values of a column, 1..nall; a "String" column is read as a column without values.
    static TarrayD columnvalues(const Tcolumn& column);
    static QStringList qlist(const TStringList& list);
    // Entry (k - 1) mod 24 of the default colour table.
    static TAlphaColor seriescolor(int k);

protected:
    // One graph pane beside the option panel, the window's only pane.
    void buildgraph(int width = 392, int height = 360, int panelwidth = 148);
    // The tab control filling Layout1, and its tabs: a graph (with the option panel beside it when
    // withpanel), a grid, a text; each with what Copy takes from it.
    // The option panel beside panes a window lays out itself in Layout1's row.
    void buildpanel(QBoxLayout* row, int panelwidth = 148);
    void buildtabs();
    TgraphPane* addgraphtab(const QString& caption, int width, int height, bool withpanel, int panelwidth = 148);
    void addgridtab(const QString& caption, TresultGrid* grid, Tcopy copy = Tcopy::Grid);
    void addpagetab(const QString& caption, QWidget* page, Tcopy copy, QWidget* source = nullptr);

    // Option controls, added to the option panel in order; every change calls columnsplot.
    QCheckBox* addcheck(const QString& caption, bool checked);
    QComboBox* addcombo(const QString& label, const QStringList& items, int index = 0);
    std::vector<QRadioButton*> addradios(const QString& title, const QStringList& captions, int checked,
                                         Tradioredraw redraw);
    // Check boxes in a group box of their own, each redrawing on its change.
    std::vector<QCheckBox*> addchecks(const QString& title, const QStringList& captions,
                                      const std::vector<bool>& checked);
    QLabel* addlabel(const QString& text);
    void addoption(QWidget* control);
    // Runs columnsplot for an option change.
    void redraw();

    // execute: the selected columns into a new record; false (after the reader's message, or "No
    // data selected" when only group columns are selected) when there is nothing to plot.
    static bool fetchcolumns(TcolumnsP& fresh);
    // execute of the windows that plot column pairs: the number of pairs, or 0 after "Even number
    // of columns required" or "Unequal number of points in x/y columns".
    static int columnpairs(const Tcolumns& columns);
    // A legend for m series (none for one): a new, empty name list and m + 1 colours.
    static void setlegend(grcontext* g, int m);
    // execute: releases the previous graph of every pane so that the next columnsplot starts from
    // default settings (a window that keeps its graph does not call it).
    void replacegraph();

    // The windows that plot column pairs (x and y, or angle and radius).
    // execute: the selected columns in pairs (fetchcolumns, columnpairs) replace columns and pairs,
    // and the graph (replacegraph); false, with nothing changed, after the message.
    bool fetchcolumnpairs(TcolumnsP& columns, int& pairs);
    // columnsplot: a legend, shown when grouped, of a new name list and pairs + 1 colours; the axis
    // titles are the first pair's names when not grouped.
    static void setpairlegend(grcontext* g, const Tcolumns& columns, int pairs, bool grouped);
    // The legend entry of pair k (the name of its first column) in the series colour it returns.
    static TAlphaColor addpairlegend(grcontext* g, const Tcolumn& first, int k);
    // The n points of pair k: grouped, the pair's symbol in its colour; otherwise the rows' symbols
    // and colours.
    static void addpairpoints(grcontext* g, const TarrayD& x, const TarrayD& y, int n, int k, bool grouped,
                              TAlphaColor colour, const QStringList& rowsymbols, const Tcolumns& columns, bool flip);

private:
    QVBoxLayout* options = nullptr;
    struct Ttab {
        Tcopy copy;
        QWidget* source;
    };
    std::vector<Ttab> tabs;
    void makepanel(QWidget* parent, int panelwidth);
};
