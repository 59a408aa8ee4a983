// The window "Evaluate expression": a formula, typed or clicked together from four lists, is
// evaluated for every present value of every selected column and replaces it in place. The window
// is created at start-up and lives for the run; closing it hides it. It keeps the formulas
// computed during the run for the Up and Down keys.
#pragma once

#include <vector>

#include <QStringList>
#include <QWidget>

#include "app/expression/mathparser.h"
#include "numlib/records.h"

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class Tdocument;
struct Tnamedfield;

class TexpressionForm : public QWidget {
    Q_OBJECT
public:
    explicit TexpressionForm(QWidget* parent = nullptr);
    ~TexpressionForm() override;

    // Refills the column list from the main grid and shows the window.
    Q_INVOKABLE void execute();
    // Evaluates the formula over the selected columns and writes the results.
    void computeButtonClick();

    QListWidget *colListBox = nullptr, *valListBox = nullptr, *funListBox = nullptr, *opsListBox = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton *computeButton = nullptr, *closeButton = nullptr;

    QStringList history;
    int historypos = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void insertitem(QListWidgetItem* item, bool valuelist);
    // A variable name resolved once: its field, the generator it draws from, or its column.
    struct Tvariable {
        enum Tkind { Unknown, Field, Random, Normal, Column } kind = Unknown;
        double TexpressionForm::*field = nullptr;
        int column = -1; // -1: no column of that name (reads 0)
    };
    static const Tnamedfield* namedfield(const QString& upper);
    Tvariable resolve(const std::string& name) const;
    long double variablevalue(const Tvariable& v);
    void MathParserGetVar(const std::string& name, long double& value, bool& found);
    void MathParserParseError(int code);
    // Writes the formula's value into every present cell of column j (0-based); false when a
    // cell failed ("Error" written into it).
    bool computecolumn(int j);

    Tmathparser parser;
    Tmathprogram program;
    bool translated = false;
    std::vector<Tvariable> variables;
    Tdocument* doc = nullptr;
    TcolumnsP cols;
    int N = 0, M = 0;
    double pvarx = 0, pvarxl = 0, pvarxr = 0, pvarxu = 0, pvarxd = 0, pvari = 0, pvarj = 0, pmean = 0, pmax = 0,
           pmin = 0, pn = 0, pintegral = 0, pstdev = 0, psum = 0;
    // The message of a %name cell that is no number, set during a parse.
    QString varerror;
};
