// The script window: a Pascal editor (QScintilla) with Run, Open, Save, Copy, paste, Undo, Redo and
// Close. Run hands the editor's lines to the script engine, which calls the function library; the
// output goes to the script output window and the main grid. One instance, scriptForm, lives for
// the whole run; Close hides it. The keys of a Pascal editor run its commands (F9 Run, Ctrl+O
// Open, Ctrl+S Save, Ctrl+N New, Ctrl+F4 Close; the editor's own keys copy, paste, undo and redo),
// the buttons' tooltips name them, and Ctrl+Tab leaves the editor (where Tab is a character) for
// the buttons.
//
// Runs stay under the user's control: soon after Run a "Script running" box offers "Stop", blocking
// the script window only, the engine's step hook lets events run about every 50 ms of run time
// (also inside the long routines of the library, which poll the run), so the output window can be
// used meanwhile, the script's own message boxes offer "Stop script", and closing the main window
// stops the run, asks the question on unsaved changes and lets the program end. A stop the user
// asked for is reported as a notice, not as an error.
#pragma once

#include <memory>

#include <QElapsedTimer>
#include <QStringList>

#include "app/startupwindows.h"
#include "script/library/scriptlibrary.h"

class QDialog;
class QPushButton;
class QsciAPIs;
class QsciScintilla;

class TscriptForm : public TstartupWindow, public Tscripthost {
    Q_OBJECT
public:
    explicit TscriptForm(QWidget* parent = nullptr);
    ~TscriptForm() override;

    // Shows the window.
    Q_INVOKABLE void execute();

    // The editor's lines (a text ending in a line break ends in an empty line), and replacing them.
    QStringList lines() const;
    void setlines(const QStringList& lines);
    // Reads a script file (a byte-order mark selects its encoding, else UTF-8) into the editor, and
    // writes the editor's lines as UTF-8; false after the error message.
    bool loadscript(const QString& filename);
    bool savescript(const QString& filename);
    // Whether a script is running.
    bool running() const;
    // The main window's document is to be replaced: a run stops, and the cells it set become an
    // undo step; returns whether a script was running.
    bool stopforreplace();

    std::unique_ptr<TatScripter> Scripter;
    Tscriptlibrary library{*this};
    // The 0-based editor line that the last error marked; -1 until the first error.
    int lasterrorline = -1;
    // Whether a line carries the error mark.
    bool errormarked(int line) const;

    QsciScintilla* TMSFMXMemo1 = nullptr;
    QPushButton *runSpeedButton = nullptr, *openSpeedButton = nullptr, *copySpeedButton = nullptr,
                *undoSpeedButton = nullptr, *closeSpeedButton = nullptr, *saveSpeedButton = nullptr,
                *pasteSpeedButton = nullptr, *redoSpeedButton = nullptr;
    // The "Script running" box with its "Stop" button, shown a moment into a run.
    QDialog* runningbox = nullptr;
    QPushButton* stopButton = nullptr;
    // Milliseconds a run goes before the box appears.
    int runningboxdelay = 300;

public slots:
    void runSpeedButtonClick();
    void openSpeedButtonClick();
    void saveSpeedButtonClick();
    void copySpeedButtonClick();
    void pasteSpeedButtonClick();
    void undoSpeedButtonClick();
    void redoSpeedButtonClick();
    void closeSpeedButtonClick();
    // Ctrl+N: the editor is emptied (its Undo brings the text back).
    void newscript();
    void stopButtonClick();
    // The main window is asked to close: a run stops, and cells the running script has set count as
    // changes, so that the question on unsaved changes is asked.
    void mainwindowclosing();
    // The main window has closed, so the program ends: a running script is stopped (without a
    // notice) and the script windows go.
    void mainwindowclosed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void scripterror(std::string& message, int row, bool& showmessage);
    void reportrunend(const std::string& message, int row);
    bool stephook();
    void setrunning(bool on);
    void recordrunwrites();

    // Tscripthost
    void appendtext(const QString& block) override;
    void cleartext() override;
    void cleargraphic() override;
    void redrawgraphic() override;
    void setaxes(double xmin, double xmax, double ymin, double ymax) override;
    void savegraphic(const QString& filename, const QString& format) override;
    void drawline(uint32_t colour, double x1, double y1, double x2, double y2) override;
    void drawpoints(const TarrayD& x, const TarrayD& y, uint32_t colour) override;
    void drawsymbols(const TarrayD& x, const TarrayD& y, uint32_t colour, const QString& symbol) override;
    void drawconvexhull(const TarrayD& x, const TarrayD& y, uint32_t colour) override;
    void drawtext(const QString& text, uint32_t colour, double x, double y) override;
    void drawmatrix(const TarrayDD& matrix, int rows, int columns, bool interpolate) override;
    void drawhistogram(const TarrayD& sample, int bins, uint32_t colour, bool kerneldensity) override;
    void drawbars(const TarrayD& sample, uint32_t colour) override;
    void drawboxplot(const TarrayD& sample, bool outliers, double position) override;
    void drawrose(const TarrayD& sample, int bins, bool equalarea, bool kerneldensity) override;
    void drawellipse(uint32_t colour, double x, double y, double a, double b, double angle) override;
    void drawrectangle(uint32_t colour, double x1, double y1, double x2, double y2) override;
    void tablesize(int rows, int columns) override;
    void tableout(int row, int column, const QString& text) override;
    int tablerowcount() const override;
    int tablecolumncount() const override;
    bool getarray(TmyarrayP& arr) override;
    int gridrowcount() const override;
    int gridcolcount() const override;
    QString gridcell(int col, int row) const override;
    void setgridcell(int col, int row, const QString& text) override;
    int readcelltext(const QString& text, double& value) const override;
    bool confirm(const QString& question) override;

    QsciAPIs* apis = nullptr; // the completion entries of the highlighter
    QElapsedTimer runclock;
    bool isrunning = false;
    bool inhook = false;
    bool quitting = false; // the main window closed during the run
};
