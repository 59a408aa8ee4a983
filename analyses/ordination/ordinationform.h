// What the ordination windows share beyond every analysis window: the hidden progress bar of the
// button panel with the busy state of a computation that lets pending events run on the
// user-interface thread (Close and the window's own controls disabled, the bar shown, the window
// refusing to close; every end of the computation restores them), and the combo boxes that choose
// the axes of a scatter plot.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include <QPointer>
#include <QStringList>

#include "app/analysisform.h"
#include "numlib/types.h"

class QCheckBox;
class QComboBox;
class QProgressBar;
class TgraphPane;
class TresultGrid;
struct grcontext;

class TordinationForm : public TanalysisForm {
    Q_OBJECT
public:
    using TanalysisForm::TanalysisForm;

    // The progress bar (null until addprogressbar).
    QProgressBar* TMSFMXProgressBar1 = nullptr;
    // The busy indicator (null until addbusyindicator).
    QProgressBar* AniIndicator1 = nullptr;

protected:
    // Adds the progress bar, 0..100 without text and hidden, at the left of the button panel.
    QProgressBar* addprogressbar() { return TMSFMXProgressBar1 = TanalysisForm::addprogressbar(); }
    // Adds the busy indicator, an endless bar at the left of the button panel, hidden; the busy state
    // shows it like the progress bar.
    QProgressBar* addbusyindicator() { return AniIndicator1 = TanalysisForm::addbusyindicator(); }
    // Enters the busy state: Close and the given controls disabled, the bar shown at 0, processing
    // set. endprogress leaves it (and asks again for a quit refused meanwhile).
    void beginprogress(std::initializer_list<QWidget*> controls);
    void endprogress();
    // Shows percent on the bar and lets pending events run. False when the window was destroyed
    // meanwhile: the caller then returns at once without touching the window.
    bool progressstep(int percent);

    // Runs a loop that lets pending events run through the progress function it is given (a
    // bootstrap) under the busy state, with the given controls disabled; running out of memory
    // shows "Out of memory". done tells whether the loop ran to its end. False when the window was
    // destroyed meanwhile: the caller then returns at once without touching the window.
    bool runbusy(std::initializer_list<QWidget*> controls,
                 const std::function<bool(const std::function<bool(int percent)>& progress)>& loop, bool& done);

    // Reads the selected block of a principal components window into block: fewer than two rows
    // or columns show toofew, more than 10 000 columns "PCA handles maximum 10,000 columns" (the
    // block is then released). nmiss receives the number of missing cells.
    static bool readpcablock(TmyarrayP& block, const QString& toofew, int& nmiss);

    // The pieces the principal components windows build alike.
    // The first computation on a newly read block, which may let events run (a bootstrap): the
    // window is shown when it leaves error at 0, otherwise block is released; nothing more when the
    // window went away meanwhile.
    void computeandshow(const std::function<void()>& compute, const int& error, TmyarrayP& block);
    // A page of tabs (the caller adds it) with a graph pane filling its left, no margins, and a
    // column for the graph's options (column) at its right.
    QWidget* graphcolumnpage(QTabWidget* tabs, TgraphPane*& pane, QVBoxLayout*& column);
    // Adds the tables "Scores" and "Loadings" and the page "Scree plot" with its box "Broken stick"
    // (off, each toggle calling screeplot) to tabs.
    void addcomponentpages(QTabWidget* tabs, TresultGrid*& scores, TresultGrid*& loadings, TgraphPane*& scree,
                           QCheckBox*& brokenstick, const std::function<void()>& screeplot);

    // Reads a count typed into an option field: a whole number of at least 0. Any other text shows
    // the conversion message "'text' is not a valid integer value" and gives false.
    static bool readcount(const QString& text, int32_t& value);
    // The names of a selection (row names, symbols, column names ...) as a string list.
    static QStringList qstrings(const TStringList& list);

    // Shared option panels of the scatter plots.
    // Calls redraw whenever one of the combo boxes or check boxes changes (the combos connected
    // first, each in the order given).
    void connectredraw(std::initializer_list<QComboBox*> combos, std::initializer_list<QCheckBox*> checks,
                       const std::function<void()>& redraw);
    // Starts a plot on pane, a new one with centred axes and no frame; returns its context.
    static grcontext* startcentredplot(TgraphPane* pane);

private:
    std::vector<QPointer<QWidget>> busycontrols;
};

// Empties the combo boxes and gives each the items prefix + "1", prefix + "2", ... for the
// components 1..count, as long as eig[c] is at least 1e-30 (the first smaller value ends the lists).
// Signals are blocked meanwhile. Returns the number of items.
int fillaxiscombos(std::initializer_list<QComboBox*> combos, const QString& prefix, const TarrayD& eig, int count);
// Selects item 0 in first and item 1 in second (item 0 when second holds a single item), with
// their change signals.
void selectaxiscombos(QComboBox* first, QComboBox* second);
// selectaxiscombos with the change signals of both blocked.
void selectaxiscombosquietly(QComboBox* first, QComboBox* second);
