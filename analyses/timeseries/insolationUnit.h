// The window "Insolation": a time series of insolation at the top of the atmosphere (daily for a
// true or mean longitude, monthly mean, or global annual mean) from an orbital solution file
// opened when the window is created.
#pragma once

#include <QString>
#include <memory>

#include "app/analysisform.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QGroupBox;
class QRadioButton;
class QTabWidget;
class TresultGrid;
class Torbitalreader;

class TinsolationForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TinsolationForm(QWidget* owner);
    ~TinsolationForm() override;

    // Sets the default start time and shows the window.
    void execute();
    // The computation behind "Compute".
    void insola();
    void computeButtonClick();

    QTabWidget* TabControl1 = nullptr;
    QRadioButton* RadioButton1 = nullptr; // "Daily insolation/true longitude"
    QRadioButton* RadioButton2 = nullptr; // "Daily insolation/mean longitude"
    QRadioButton* RadioButton3 = nullptr; // "Insolation in a given month"
    QRadioButton* RadioButton4 = nullptr; // "Mean annual insolation"
    QLineEdit* startEdit = nullptr;
    QLineEdit* endEdit = nullptr;
    QLineEdit* stepEdit = nullptr;
    QLineEdit* latEdit = nullptr;
    QLineEdit* longEdit = nullptr;
    QLineEdit* meanlongEdit = nullptr;
    QLabel* longLabel = nullptr;
    QLabel* meanlongLabel = nullptr;
    QListWidget* ListBox1 = nullptr;
    QGroupBox* datesGroup = nullptr;
    QRadioButton* monthRadio[12] = {};
    QPushButton* computeButton = nullptr;
    QLabel* statusLabel = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;

    QString insolationfilename;
    bool computing = false;
    // The loaded stretch of the orbital file, kept between computations.
    std::unique_ptr<Torbitalreader> reader;

private:
    void optionchange();
};
