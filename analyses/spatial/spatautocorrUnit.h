// The window "Spatial autocorrelation": Moran's I of z by distance class for points (x, y, z),
// with the one-sided 5 % critical values, plotted against the mean class distance and listed.
#pragma once

#include "analyses/spatial/spatautocorr.h"
#include "app/plotform.h"

class QLineEdit;

class TspatautocorrForm : public TplotForm {
    Q_OBJECT
public:
    explicit TspatautocorrForm(QWidget* owner);

    void execute();
    // Reads the Bins edit and recomputes the classes; false (after the conversion message, with
    // classes, plot and table as they were) when the text is not a whole number.
    bool calcbins();
    // The Bins edit as a whole number of at most spatialmaxbins; false after the message.
    bool readbins(int32_t& k);
    void columnsplot() override;
    void fillgrid();

    QCheckBox* critCheck = nullptr;
    QLineEdit* TMSFMXEdit1 = nullptr; // "Bins:"
    QRadioButton *moranRadio = nullptr, *countsRadio = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;

    TmyarrayP arr;
    Tmoranpoints points; // n, vecx, vecy, vecz (centred), denom, b2, maxx
    Tmoranbins bins;     // numbins, binsvec, bindvec, bincrit, binNvec
};
