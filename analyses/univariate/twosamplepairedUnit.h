// The window "Two-sample paired tests": the paired t test, the sign test and the Wilcoxon
// signed-rank test of two columns of paired values, run in a background task into one text.
#pragma once

#include "analyses/univariate/taskform.h"

class TresultText;

class TtwosamplepairedForm : public TtaskForm {
    Q_OBJECT
public:
    explicit TtwosamplepairedForm(QWidget* owner);
    ~TtwosamplepairedForm() override;

    // Takes the two selected columns, shows the window and starts the tests.
    void execute();
    // The parts of the result text (task thread); wilcoxontest leaves vec0 as it was.
    QString pairedttest(const Tcancelprobe& cancel = {});
    QString signtest();
    QString wilcoxontest(const Tcancelprobe& cancel = {});

    TresultText* TMSFMXHTMLText1 = nullptr;
    TcolumnsP columns;
    Tcolumn* col1 = nullptr; // inside columns
    Tcolumn* col2 = nullptr;
    TarrayD vec1, vec2; // the N pairs (matched by grid row), from index 1
    TarrayD vec;        // vec1 - vec2
    TarrayD vec0;       // the N0 non-zero differences, in order
    int32_t N = 0, N0 = 0;
};
