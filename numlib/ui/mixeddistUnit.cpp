/*
 * Lets the user pick one distance measure per column type and feeds the picks to the numerical
 * library. The mixeddist and mixedsim overloads that take a window turn it into a chooser with
 * mixeddistdialog and pass that on as the last argument of the library's overloads. When the
 * chooser is called, it makes a form, counts the column types, runs the form or the installed
 * handler, and reads the four indexes back.
 */
#include "numlib/ui/mixeddistUnit.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Shared by the choosers of all windows; while it is empty, the form runs modally.
TmixeddistHandler testhandler;

// Items are added in array order, so a chooser's index is also the index into its name array.
// count must not exceed the length of items.
QComboBox* makecombo(QWidget* parent, const char* const* items, int count, int y) {
    auto* combo = new QComboBox(parent);
    for (int i = 0; i < count; ++i)
        combo->addItem(QString::fromUtf8(items[i]));
    combo->setCurrentIndex(0);
    combo->setGeometry(16, y, 251, 26);
    return combo;
}

QLabel* makelabel(QWidget* parent, const char* text, int y) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setGeometry(16, y, 251, 18);
    return label;
}

} // namespace

TmixeddistForm::TmixeddistForm(QWidget* owner) : QDialog(owner) {
    setFixedSize(283, 276);
    setModal(true);
    Label1 = makelabel(this, "Continuous or unspecified variables", 12);
    contCombo = makecombo(this, contmeasurenames, NUMCONTMEASURES, 32);
    Label2 = makelabel(this, "Ordinal variates", 66);
    ordinalCombo = makecombo(this, ordmeasurenames, NUMORDMEASURES, 86);
    Label3 = makelabel(this, "Nominal variates", 120);
    nominalCombo = makecombo(this, nommeasurenames, NUMNOMMEASURES, 140);
    Label4 = makelabel(this, "Binary variates", 174);
    binaryCombo = makecombo(this, binmeasurenames, NUMBINMEASURES, 194);
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setGeometry(101, 236, 81, 28);
    closeButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, &TmixeddistForm::closeButtonClick);
    FormCreate();
}

// The counts must be zero before counttypes, because countmixedtypes adds to them.
void TmixeddistForm::FormCreate() { numcont = numord = numnom = numbin = 0; }

void TmixeddistForm::counttypes(const TStringList& types) {
    countmixedtypes(types, numcont, numord, numnom, numbin);
    // Disabling a chooser does not change its index, and that index is still handed back to the
    // caller.
    contCombo->setEnabled(numcont > 0);
    ordinalCombo->setEnabled(numord > 0);
    nominalCombo->setEnabled(numnom > 0);
    binaryCombo->setEnabled(numbin > 0);
}

void TmixeddistForm::closeButtonClick() { accept(); }

TmixeddistHandler setmixeddisthandler(TmixeddistHandler handler) {
    TmixeddistHandler old = std::move(testhandler);
    testhandler = std::move(handler);
    return old;
}

Tmixedchooser mixeddistdialog(QWidget* owner) {
    // owner is captured as a pointer, so the window must still exist when the chooser is called.
    return [owner](const TStringList& types, int& contchoice, int& ordchoice, int& nomchoice, int& binchoice) {
        TmixeddistForm form(owner);
        form.counttypes(types);
        if (testhandler)
            testhandler(form);
        else
            form.exec();
        // The result of exec is not looked at: leaving with Escape hands back the current picks
        // just as Close does.
        contchoice = form.contCombo->currentIndex();
        ordchoice = form.ordinalCombo->currentIndex();
        nomchoice = form.nominalCombo->currentIndex();
        binchoice = form.binaryCombo->currentIndex();
    };
}

void mixeddist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, const TStringList& types, int& err, bool reuse,
               int& contchoice, int& ordchoice, int& nomchoice, int& binchoice, QWidget* owner) {
    mixeddist(data, d, nrows, ncols, types, err, reuse, contchoice, ordchoice, nomchoice, binchoice,
              mixeddistdialog(owner));
}

void mixedsim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, const TStringList& types, int& err, bool reuse,
              int& contchoice, int& ordchoice, int& nomchoice, int& binchoice, QWidget* owner) {
    mixedsim(data, d, nrows, ncols, types, err, reuse, contchoice, ordchoice, nomchoice, binchoice,
             mixeddistdialog(owner));
}
