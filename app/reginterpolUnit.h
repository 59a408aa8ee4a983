// The window "Regular interpolation": resamples an unevenly spaced series (first selected column the
// position, the others values) at regular positions and writes the new series over the block.
#pragma once

#include <QWidget>

#include "app/transforms.h"
#include "numlib/records.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TmainForm;

class TreginterpolForm : public QWidget {
    Q_OBJECT
public:
    explicit TreginterpolForm(QWidget* owner = nullptr);
    ~TreginterpolForm() override;

    // Takes the selection (missing cells filled with column means), sorts the positions and shows
    // the window; nothing more when the selection cannot be used.
    void execute();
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
    // Reads the selection and prepares the window; false after a refusal (with its message).
    bool takeselection();
    TmainForm* main = nullptr;
};
