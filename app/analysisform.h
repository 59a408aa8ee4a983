// What every analysis window shares: it is a top-level window owned by the main window and freed
// when closed; a button panel at the bottom (Close, Copy, Print, Help and, where a window has them,
// Graph settings and Recompute); Copy and Print act on the visible pane (a result table, a result
// text or a graph); Help opens the window's manual page; and a window busy with a background
// computation refuses to close. A window file adds its own controls and panes and does its
// computing through its compute module.
#pragma once

#include <cstdint>
#include <functional>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "numlib/records.h"

class QBoxLayout;
class QHBoxLayout;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class TgraphPane;

class TanalysisForm : public QWidget {
    Q_OBJECT
public:
    explicit TanalysisForm(QWidget* owner, const QString& caption, const QString& helppage);

    // A background computation is running: the window refuses to close.
    bool processing = false;

    // The pane Copy and Print act on: the current page of the window's tab control, or its one pane.
    QWidget* currentpane() const;
    // The graph pane Copy and "Graph settings" act on: the one in the current pane (the one last
    // clicked when it holds several); null when the current pane shows no graph.
    TgraphPane* currentgraph() const;

    QPushButton* closeButton = nullptr;
    QPushButton* copyButton = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* helpButton = nullptr;
    QPushButton* graphsetButton = nullptr; // windows with a graph
    QPushButton* recomputeButton = nullptr;

    // Reads a whole number typed into an option field (a count of replicates, …). A text that is not
    // one shows the conversion message "'text' is not a valid integer value" and gives false.
    static bool readinteger(const QString& text, int32_t& value);
    // Reads a decimal number typed into an option field in the system's number format. A text that
    // is not one shows "'text' is not a valid floating point value" and gives false.
    static bool readfloat(const QString& text, double& value);

    // The manual page Help opens: the window's page in the manual's folder.
    QString helpurl() const;

public slots:
    void closeButtonClick();
    // Puts the visible pane on the clipboard: a table as tab-separated text, a result text as plain
    // text, a graph as its picture.
    void copyButtonClick();
    void printButtonClick();
    void helpButtonClick();
    // Opens the preferences of the current graph (currentgraph).
    void graphsetButtonClick();

protected:
    // The window's content area (above the button panel).
    QVBoxLayout* content = nullptr;
    // The button panel; windows add their own controls to it.
    QHBoxLayout* buttonpanel = nullptr;
    // Panes: either one pane, or a tab control whose pages are the panes.
    void setpane(QWidget* pane);
    void settabs(QTabWidget* tabs);
    // Panes inside a container of the window's own, which fills the content area: the tab control
    // tabs (when not null) or the container itself is the pane Copy and Print act on.
    void setpanes(QWidget* container, QTabWidget* tabs);

    QPushButton* addbutton(const QString& caption, const std::function<void()>& onclick);
    // Adds "Graph settings" calling onclick (windows with a graph).
    void addgraphsetbutton(const std::function<void()>& onclick);
    // Adds a graph pane (app/graphpane.h tells how a window uses it) as a new page of tabs, or into
    // a layout, with a bitmap of width x height; the first one adds "Graph settings".
    TgraphPane* addgraphpane(QTabWidget* tabs, const QString& caption, int width = 381, int height = 346);
    TgraphPane* addgraphpane(QBoxLayout* layout, int width = 381, int height = 346);
    // Adds a page to tabs with a graph pane (bitmap 381 x 346) and, at its right, a column for the
    // graph's controls (side), kept at the top of the page.
    TgraphPane* addgraphpage(QTabWidget* tabs, const QString& caption, QVBoxLayout*& side);
    // A busy indicator (an endless bar) at the left of the button panel, hidden until shown.
    QProgressBar* addbusyindicator();
    // A progress bar (0 to 100) in the button panel, hidden until shown: before the given widget of
    // the panel, or at its left.
    QProgressBar* addprogressbar(QWidget* before = nullptr);
    // Adds "Recompute" calling onclick.
    void addrecomputebutton(const std::function<void()>& onclick);

    // Reads the selected columns; when exactly one data column is selected and splitgroups is set,
    // splits it by its group column. Shows the reader's message and returns false when it fails.
    static bool readcolumns(TcolumnsP& columns, bool splitgroups);
    static bool readarray(TmyarrayP& arr, bool acceptempty);
    // Releases the selection held in arr and reads the current one into it (an empty selection is
    // refused with the reader's message).
    static bool rereadarray(TmyarrayP& arr);
    // rereadarray, then a block of fewer than minrows rows or mincols columns is refused with the
    // message toofew and released.
    static bool rereadblock(TmyarrayP& arr, int minrows, int mincols, const QString& toofew);

    // The start and the end of a computation during which pending events run: processing is set
    // and the window refuses to close. Exit during the computation closes the main window, but the
    // program's quit is refused by this window; endprocessing asks for the quit again.
    void beginprocessing();
    void endprocessing();

    void closeEvent(QCloseEvent* event) override;

private:
    bool ownershown = false; // the main window was shown when the computation began
    QString page;
    QWidget* singlepane = nullptr;
    QTabWidget* tabcontrol = nullptr;
    // The graph pane last clicked.
    QPointer<TgraphPane> lastgraph;
    friend class TgraphPane;
};
