// The dialog "Remove uninformative rows/columns": the kinds of rows and columns to delete from the
// whole data area of the main grid.
#pragma once

#include <QWidget>

class QCheckBox;
class QPushButton;
class TmainForm;

class TremovenodataForm : public QWidget {
    Q_OBJECT
public:
    explicit TremovenodataForm(QWidget* owner = nullptr);
    // Shows the dialog; it takes no data.
    void execute();
    // Removes the ticked kinds of columns and then rows, and closes.
    void computeButtonClick();

    QCheckBox *allzerorowCheck = nullptr, *allmissrowCheck = nullptr, *singletonrowCheck = nullptr,
              *constantrowCheck = nullptr;
    QCheckBox *allzerocolumnCheck = nullptr, *allmisscolumnCheck = nullptr, *singletoncolumnCheck = nullptr,
              *constantcolumnCheck = nullptr;
    QPushButton *computeButton = nullptr, *closeButton = nullptr;

private:
    TmainForm* main = nullptr;
};
