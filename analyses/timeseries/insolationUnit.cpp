/*
 * Builds the insolation window and runs its computation. The constructor lays out the control and
 * output tabs and asks for the orbital file, whose name insola later hands to the reader. A click
 * on the button leads to insola, which checks the fields, loads the needed stretch of the file,
 * fills a request, lets insolationseries compute it and writes the rows to the grid. The radio
 * buttons decide which fields are enabled and which are read. The computing flag is set for the
 * whole of the run and must be cleared on every way out.
 */
#include "analyses/timeseries/insolationUnit.h"

#include <cmath>

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/timeseries/insolation.h"
#include "analyses/timeseries/orbital.h"
#include "numlib/messages.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

// The order fixes the month number: entry m stands for month m + 1, so "21. March - 20. April" at
// index 3 is month 4, which starts at the vernal equinox.
const char* const monthcaptions[12] = {
    "21. December - 20. January",  "21. January - 20. February", "21. February - 20. March",
    "21. March - 20. April",       "21. April - 20. May",        "21. May - 20. June",
    "21. June - 20. July",         "21. July - 20. August",      "21. August - 20. September",
    "21. September - 20. October", "21. October - 20. November", "21. November - 20. December"};

// Mean longitudes in steps of 30 degrees with their approximate dates. The list is for reading
// only: no signal is connected to it, and the value is typed into meanlongEdit.
const char* const referencelist[12] = {"0:   21. March",     "30:  21. April",   "60:  21. May",
                                       "90:  21. June",      "120: 21. July",    "150: 21. August",
                                       "180: 21. September", "210: 21. October", "240: 21. November",
                                       "270: 21. December",  "300: 21. January", "330: 21. February"};

} // namespace

TinsolationForm::TinsolationForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Insolation"), QStringLiteral("insolation.htm")),
      reader(std::make_unique<Torbitalreader>()) {
    TabControl1 = new QTabWidget(this);
    auto* control = new QWidget(TabControl1);
    auto* columns = new QHBoxLayout(control);

    auto* left = new QVBoxLayout;
    auto* output = new QGroupBox(QStringLiteral("Output"), control);
    auto* outputs = new QVBoxLayout(output);
    RadioButton1 = new QRadioButton(QStringLiteral("Daily insolation/true longitude"), output);
    RadioButton2 = new QRadioButton(QStringLiteral("Daily insolation/mean longitude"), output);
    RadioButton3 = new QRadioButton(QStringLiteral("Insolation in a given month"), output);
    RadioButton4 = new QRadioButton(QStringLiteral("Mean annual insolation"), output);
    // A change of choice makes two buttons toggle, one off and one on; reacting only to the one
    // switched on runs optionchange once.
    for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton3, RadioButton4}) {
        outputs->addWidget(b);
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                optionchange();
        });
    }
    left->addWidget(output);

    auto* form = new QFormLayout;
    const auto edit = [control](const char* text) {
        auto* e = new QLineEdit(QString::fromLatin1(text), control);
        e->setFixedWidth(80);
        return e;
    };
    startEdit = edit("0,000");
    endEdit = edit("0");
    stepEdit = edit("1000");
    latEdit = edit("0");
    longEdit = edit("0");
    meanlongEdit = edit("0");
    longLabel = new QLabel(QStringLiteral("True longitude (degrees):"), control);
    meanlongLabel = new QLabel(QStringLiteral("Mean longitude (degrees):"), control);
    form->addRow(QStringLiteral("Start time (myr):"), startEdit);
    form->addRow(QStringLiteral("End time (myr):"), endEdit);
    form->addRow(QStringLiteral("Step size (years):"), stepEdit);
    form->addRow(QStringLiteral("Earth latitude (degrees):"), latEdit);
    form->addRow(longLabel, longEdit);
    form->addRow(meanlongLabel, meanlongEdit);
    left->addLayout(form);
    ListBox1 = new QListWidget(control);
    for (const char* item : referencelist)
        ListBox1->addItem(QString::fromLatin1(item));
    ListBox1->setFixedHeight(110);
    left->addWidget(ListBox1);
    columns->addLayout(left);

    auto* right = new QVBoxLayout;
    datesGroup = new QGroupBox(QStringLiteral("Approximate dates"), control);
    auto* dates = new QVBoxLayout(datesGroup);
    for (int m = 0; m < 12; ++m) {
        monthRadio[m] = new QRadioButton(QString::fromLatin1(monthcaptions[m]), datesGroup);
        dates->addWidget(monthRadio[m]);
    }
    // The buttons share datesGroup as parent, so they exclude each other but not the output
    // choices. Checking one here means that insola finds a month even if the user never picks one.
    monthRadio[0]->setChecked(true);
    right->addWidget(datesGroup);
    computeButton = new QPushButton(QStringLiteral("Compute"), control);
    connect(computeButton, &QPushButton::clicked, this, &TinsolationForm::computeButtonClick);
    right->addWidget(computeButton);
    statusLabel = new QLabel(control);
    right->addWidget(statusLabel);
    right->addStretch(1);
    columns->addLayout(right);
    TabControl1->addTab(control, QStringLiteral("Control"));

    TMSFMXGrid1 = new TresultGrid(TabControl1);
    TMSFMXGrid1->setfixed(0, 1);
    TMSFMXGrid1->setcolcount(2);
    TMSFMXGrid1->setrowcount(1);
    TMSFMXGrid1->horizontalHeader()->setDefaultSectionSize(120);
    TMSFMXGrid1->setcolwidth(0, 120);
    TMSFMXGrid1->setcolwidth(1, 120);
    TabControl1->addTab(TMSFMXGrid1, QStringLiteral("Output"));
    settabs(TabControl1);

    // This fires toggled and so optionchange, which uses the edits, the list and the dates group;
    // it has to come after all of them are created.
    RadioButton3->setChecked(true);
    optionchange();
    resize(560, 520);

    // The orbital file is chosen once, when the window is created.
    showinformation(QStringLiteral("Please open the orbital parameters file (see TAVO manual)"));
    insolationfilename = getopenfilename(QStringLiteral("Open"), QString(),
                                         {QStringLiteral("Text files (*.txt *.dat)"), QStringLiteral("All files (*)")});
}

// Defined here, where Torbitalreader is a complete type, because the unique_ptr has to delete it;
// the header only declares the class.
TinsolationForm::~TinsolationForm() = default;

void TinsolationForm::execute() {
    // Replaces the initial "0,000". With the default end of 0 and step of 1000 years, this gives
    // 2001 rows.
    startEdit->setText(QStringLiteral("-2"));
    show();
}

// Enables only the inputs that the chosen output uses. Latitude is left enabled throughout,
// although the annual mean does not read it.
void TinsolationForm::optionchange() {
    const bool truelong = RadioButton1->isChecked(), meanlong = RadioButton2->isChecked();
    longEdit->setEnabled(truelong);
    longLabel->setEnabled(truelong);
    meanlongEdit->setEnabled(meanlong);
    meanlongLabel->setEnabled(meanlong);
    ListBox1->setEnabled(meanlong);
    datesGroup->setEnabled(RadioButton3->isChecked());
}

// A click that arrives while insola is still running is dropped, so the reader and the grid are
// not used by two runs at once.
void TinsolationForm::computeButtonClick() {
    if (!computing)
        insola();
}

void TinsolationForm::insola() {
    Tinsolrequest request;
    // For errors found before the run begins: computing is not yet set and beginprocessing not yet
    // called, so there is nothing to undo.
    const auto stop = [this](const QString& message) {
        showerror(message);
        statusLabel->setText(QStringLiteral("Done"));
    };
    if (!parsedecimal(stepEdit->text(), request.step))
        return stop(QStringLiteral("Invalid numerical value for step size"));
    // The step divides the time span in insolationseries, so 0 and negative values must not get
    // through. Exactly 1 year is accepted.
    if (request.step < 1)
        return stop(QStringLiteral("Step size must be greater than 1 year"));
    if (!parsedecimal(startEdit->text(), request.start))
        return stop(QStringLiteral("Invalid numerical value for start time"));
    if (!parsedecimal(endEdit->text(), request.end))
        return stop(QStringLiteral("Invalid numerical value for end time"));
    if (request.start < -250 || request.end < -250)
        return stop(QStringLiteral("Oldest possible age is -250 myr"));
    if (request.start > 0 || request.end > 0)
        return stop(QStringLiteral("The future is not implemented in TAVO (use negative time values)"));
    // Equal times pass and give a single row.
    if (request.start > request.end)
        return stop(QStringLiteral("Start time must not be later than end time"));

    computing = true;
    beginprocessing();
    // Every return from here on must go through finish; without it computing would stay true and
    // the button would do nothing from then on.
    const auto finish = [this] {
        statusLabel->setText(QStringLiteral("Done"));
        computing = false;
        endprocessing();
    };
    statusLabel->setText(QStringLiteral("Reading file"));
    nlkeepalive();
    // The table must cover start..end before insolationseries reads it, so it is requested on each
    // run, with times in myr. An empty string means success.
    const std::string failure = reader->transbin(insolationfilename.toStdString(), request.start, request.end);
    if (!failure.empty()) {
        showerror(QString::fromStdString(failure));
        return finish();
    }
    // The annual mean depends on eccentricity alone, so a bad latitude does not stop it.
    if (RadioButton1->isChecked() || RadioButton2->isChecked() || RadioButton3->isChecked()) {
        double lat = 0.0;
        if (!parsedecimal(latEdit->text(), lat)) {
            showerror(QStringLiteral("Invalid numerical value for latitude"));
            return finish();
        }
        // Degrees to radians: 45 becomes about 0.785. The longitude below stays in degrees, since
        // wjour and wjcal convert it themselves.
        request.phi = lat * 3.141592653589793 / 180.0;
    }
    if (RadioButton1->isChecked() || RadioButton2->isChecked()) {
        request.kind = RadioButton1->isChecked() ? Tinsolkind::truelongitude : Tinsolkind::meanlongitude;
        // Only the edit that belongs to the chosen kind is parsed, so text left in the other one
        // does no harm.
        if (!parsedecimal((RadioButton1->isChecked() ? longEdit : meanlongEdit)->text(), request.longitude)) {
            showerror(QStringLiteral("Invalid numerical value for longitude"));
            return finish();
        }
    } else if (RadioButton3->isChecked()) {
        request.kind = Tinsolkind::month;
        for (int m = 0; m < 12; ++m)
            if (monthRadio[m]->isChecked())
                request.month = m + 1;
    } else {
        request.kind = Tinsolkind::annual;
    }
    statusLabel->setText(QStringLiteral("Computing"));
    nlkeepalive();
    // Runs to the end on this thread before the grid is touched; any worker threads have been
    // joined by then.
    const Tinsolseries series = insolationseries(*reader, request);
    // One message, however many months failed. The rows are still shown, with the last estimate
    // for those that did not converge.
    if (series.toomanysteps > 0)
        showerror(QStringLiteral("Too many steps"));
    const int n = static_cast<int>(series.w.size());
    TMSFMXGrid1->beginupdate();
    // Row 0 holds the headings, so value i goes to row i + 1. Setting the count on each run also
    // drops rows left from a longer series.
    TMSFMXGrid1->setrowcount(n + 1);
    TMSFMXGrid1->setcell(0, 0, QStringLiteral("kyr"));
    TMSFMXGrid1->setcell(1, 0, QStringLiteral("W/m2"));
    for (int i = 0; i < n; ++i) {
        TMSFMXGrid1->setcell(0, i + 1, formatg(series.kyr[static_cast<size_t>(i)], 15));
        TMSFMXGrid1->setcell(1, i + 1, formatg(series.w[static_cast<size_t>(i)], 6));
    }
    TMSFMXGrid1->endupdate();
    finish();
}
