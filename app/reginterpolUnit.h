// The window "Regular interpolation": resamples an unevenly spaced series (first selected column the
// position, the others values) at regular positions and writes the new series over the block.
#pragma once

#include "app/transforms.h"
#include "app/transformform.h"
#include "numlib/records.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TreginterpolForm : public TtransformForm {
    Q_OBJECT
public:
    explicit TreginterpolForm(QWidget* owner = nullptr);
    ~TreginterpolForm() override;

    // "Apply" beside the new spacing, and beside the new number of points: resample and close; a
    // refused value shows its message and keeps the window open.
    void dtButtonClick();
    void nButtonClick();
    // Resamples with newdt and newM and writes the new series; false (nothing written) after a
    // message.
    bool compute();

    TmyarrayP arr;
    int M = 0, N = 0;
    Tseries series; // xvals, index, meandt
    double newdt = 0.0;
    int newM = 0;
    QLabel *nLabel = nullptr, *dtLabel = nullptr;
    QLineEdit *dtEdit = nullptr, *nEdit = nullptr;
    QPushButton *dtButton = nullptr, *nButton = nullptr, *closeButton = nullptr;
    QRadioButton *nearestRadio = nullptr, *linearRadio = nullptr, *quadRadio = nullptr, *sincRadio = nullptr;

private:
    // Reads the selection (missing cells filled with column means), sorts the positions and fills
    // the fields; false after a refusal (with its message).
    bool takeselection() override;
};
