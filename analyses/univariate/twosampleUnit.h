// The window "Two-sample tests": tests of equal means, variances, medians, distributions and
// coefficients of variation of two samples (two columns, or one column split by two groups), one
// tab each. Mood's median test runs when the data are taken; the other seven run in a background
// task, and five Recompute buttons run single tests again in a task of their own.
#pragma once

#include "analyses/univariate/taskform.h"

class QLineEdit;
class QTabWidget;
class TresultText;

class TtwosampleForm : public TtaskForm {
    Q_OBJECT
public:
    explicit TtwosampleForm(QWidget* owner);
    ~TtwosampleForm() override;

    // Takes the selected samples, shows the window and starts the tests.
    void execute();
    void computeButtonClick();
    void F_computeButtonClick();
    void mann_computeButtonClick();
    void ks_computeButtonClick();
    void cvar_computeButtonClick();

    // The texts of the panes; they read the samples and no control (task thread).
    QString ttests(int P, int B, const Tcancelprobe& cancel = {});
    QString Ftests(int P, const Tcancelprobe& cancel = {});
    QString manntests(int P, const Tcancelprobe& cancel = {});
    QString kstests(int P, const Tcancelprobe& cancel = {});
    QString adtest(const Tcancelprobe& cancel = {});
    QString eppstest();
    QString cvartests(int B, const Tcancelprobe& cancel = {});
    // Mood's median test, written into its pane (user-interface thread).
    void moodtests();

    QTabWidget* TabControl1 = nullptr;
    TresultText* t_HTMLText = nullptr;
    TresultText* F_HTMLText = nullptr;
    TresultText* mann_HTMLText = nullptr;
    TresultText* mood_HTMLText = nullptr;
    TresultText* ks_HTMLText = nullptr;
    TresultText* ad_HTMLText = nullptr;
    TresultText* es_HTMLText = nullptr;
    TresultText* cvar_HTMLText = nullptr;
    QLineEdit* bootEdit = nullptr;
    QLineEdit* permEdit = nullptr;
    QLineEdit* F_permEdit = nullptr;
    QLineEdit* mann_permEdit = nullptr;
    QLineEdit* ks_permEdit = nullptr;
    QLineEdit* CV_bootEdit = nullptr;
    QPushButton* computeButton = nullptr;
    QPushButton* F_computeButton = nullptr;
    QPushButton* mann_computeButton = nullptr;
    QPushButton* ks_computeButton = nullptr;
    QPushButton* cvar_computeButton = nullptr;

    TcolumnsP columns;
    Tcolumn* col1 = nullptr; // inside columns
    Tcolumn* col2 = nullptr;
    TarrayD vec1, vec2; // the valid values, from index 1
    int32_t N1 = 0, N2 = 0;
    double c1 = 0, c2 = 0, sum1 = 0, sum2 = 0;

protected:
    void setbusy(bool busy) override;

private:
    // A tab: its pane above, its parameter fields and Recompute button (if any) in a panel below.
    TresultText* addtab(const QString& caption, const std::vector<std::pair<QString, QLineEdit**>>& fields,
                        QPushButton** button, void (TtwosampleForm::*click)());
    // Reads a replicate count typed into a field: the conversion message for a non-integer, a
    // message for a count below the least allowed; false (after the message) when refused.
    static bool readcount(const QLineEdit* edit, bool bootstrap, int32_t& value);
    // A Recompute button with one count: reads it and runs the test on the held samples.
    void recompute(const QLineEdit* edit, bool bootstrap, TresultText* pane,
                   const std::function<QString(int, const Tcancelprobe&)>& test);
    // Runs tests in a task; each fills its pane when the task completes.
    void runtests(const std::vector<std::pair<TresultText*, std::function<QString(const Tcancelprobe&)>>>& tests);
};
