// What the ANOSIM and PERMANOVA windows share: the result text with its option panel (index combo,
// "Permutation N:", Recompute), the progress bar and the busy protocol of a permutation run, the
// reading of the run's settings, and the pair grid with its four display modes.
#pragma once

#include "analyses/multivariate_tests/distperm.h"
#include "app/analysisform.h"

class QComboBox;
class QLineEdit;
class QProgressBar;
class QTabWidget;
class TresultGrid;
class TresultText;

class TdistpermForm : public TanalysisForm {
    Q_OBJECT
public:
    TdistpermForm(QWidget* owner, const QString& caption, const QString& helppage);

    TresultText* TMSFMXHTMLText1 = nullptr;
    QComboBox* corrCombo = nullptr;
    QLineEdit* NEdit = nullptr;
    QProgressBar* TMSFMXProgressBar1 = nullptr;
    // Windows with pairwise tests.
    QTabWidget* TabControl1 = nullptr;
    QWidget* TabItemSummary = nullptr;
    QWidget* TabItemPairwise = nullptr;
    QComboBox* pairwiseCombo = nullptr;
    TresultGrid* pairGrid = nullptr;

    TmyarrayP arr;
    int M = 0, N = 0;
    int errflag = 0;

protected:
    // The result text with the option panel at its right: index combo first (indexfirst) or
    // "Permutation N:" first; returns the panel's body; the panel's layout is in sidelayout.
    QWidget* summarypane(QWidget* parent, bool indexfirst);
    class QVBoxLayout* sidelayout = nullptr;
    // The tab control with "Summary" and "Pairwise"; the fourth pair mode is statname.
    void pairtabs(bool indexfirst, const QString& statname);

    // The start of a run: false while a run is busy or without a selection, or when readrun refuses;
    // otherwise errflag cleared, the distance options made and the busy protocol begun.
    bool startrun(int& P, int& index, Tindexoptions& options, bool zerobar);
    // Reads the run's settings once: P (a conversion message for a text that is not a whole number,
    // a refusal for a negative one) and the index; false when the run can not start.
    bool readrun(int& P, int& index);
    // The options of the distance builders: the selection's column types and the "Mixed" dialog.
    Tindexoptions indexoptions();

    // The busy protocol: Close and Recompute disabled, the bar shown (at 0 when zerobar), processing
    // set; progress sets the bar and lets pending events run; endbusy undoes it.
    void beginbusy(bool zerobar);
    void progress(int percent);
    void endbusy();
    distperm::Tprogress progresshook();

    // Refuses a selection by check (a refusal text or ""), otherwise keeps it in arr.
    bool takeselection(const std::function<std::string(const Tmyarray&)>& check);

    // The pair grid for the current pairwiseCombo mode.
    void fillpairgrid(const distperm::Tpairresults& r);
};

// The two-way windows: the result text fills the window, with "Permutation N:", Recompute and the
// index combo at its right; group column 1 is factor A, group column 2 factor B.
class TtwowaydistForm : public TdistpermForm {
    Q_OBJECT
public:
    TtwowaydistForm(QWidget* owner, const QString& caption, const QString& helppage, distperm::Ttwowaykind kind,
                    int width);

    // Takes and checks the selection, shows the window and computes; nothing while a run is busy.
    void execute();
    // Both factors' tests and the result text.
    virtual void compute() = 0;

    int nfacA = 0, nfacB = 0;

private:
    distperm::Ttwowaykind kind;
};
