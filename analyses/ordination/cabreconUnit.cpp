/*
 * Reads the selected samples, asks for a transfer function file and lists each row's name with its
 * reconstructed value. The checks run from the file to the data, and a failed one shows its
 * message and closes the window; cancelling the file dialog closes it silently. The window is
 * shown once the grid has been filled.
 */
#include "analyses/ordination/cabreconUnit.h"

#include <QFile>
#include <QPushButton>

#include "analyses/ordination/cabfacfile.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

TcabreconForm::TcabreconForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Reconstruction from CABFAC"), QString()) {
    stringGrid1 = new TresultGrid(this);
    stringGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    stringGrid1->setfixed(0, 0);
    stringGrid1->setcolcount(2);
    stringGrid1->setrowcount(0);
    setpane(stringGrid1);
    resize(320, 400);
}

void TcabreconForm::execute() {
    TmyarrayP arr;
    if (!readarray(arr, false))
        return;
    const int Mnew = arr->numrows, Nnew = arr->numcolumns;
    const QString FileName = getopenfilename(QStringLiteral("Open transfer function"), QString(), QStringList());
    if (FileName.isEmpty()) {
        close();
        return;
    }
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        showerror(QStringLiteral("Could not open file"));
        close();
        return;
    }
    const QByteArray text = file.readAll();
    // A read that breaks off can still return part of the text, so the error state is tested
    // before parsing.
    if (file.error() != QFileDevice::NoError) {
        showerror(QStringLiteral("Could not open file"));
        close();
        return;
    }
    file.close();
    cabfac::Ttransferfunction tf;
    switch (cabfac::readtransferfunction(text, Nnew, tf)) {
    case cabfac::Treadstatus::speciescount:
        showerror(QStringLiteral("Unequal number of species in spreadsheet and transfer function"));
        close();
        return;
    case cabfac::Treadstatus::invalid:
        showerror(QStringLiteral("Invalid transfer function file"));
        close();
        return;
    case cabfac::Treadstatus::done:
        break;
    }
    // This must come before the computation, where the missing-value marker would enter the row
    // length as if it were an abundance.
    for (int i = 1; i <= Mnew; ++i)
        for (int j = 1; j <= Nnew; ++j)
            if (arr->arr[i][j] == MISSING) {
                showerror(QStringLiteral("Missing values not supported"));
                close();
                return;
            }
    TarrayD values;
    // The abundances in arr are scaled to unit length by this call and no longer hold the values
    // that were read.
    cabfac::applytransferfunction(tf, arr->arr, Mnew, values);
    stringGrid1->beginupdate();
    stringGrid1->clear();
    stringGrid1->setrowcount(Mnew);
    for (int i = 1; i <= Mnew; ++i) {
        stringGrid1->setcell(0, i - 1, QString::fromStdString(arr->rownames[static_cast<size_t>(i - 1)]));
        // MISSING marks a row of zeros, which has no reconstruction.
        stringGrid1->setcell(1, i - 1, values[i] == MISSING ? QStringLiteral("NA") : formatg(values[i], 3, 2));
    }
    stringGrid1->autosizecolumns();
    stringGrid1->endupdate();
    show();
}
