// The text import dialog: a file that no reader takes is shown here, and "Import" lays its lines
// into a new document by the chosen layout and separator. Not modal; freed when it closes.
#pragma once

#include <QWidget>

#include "app/formats/textdecode.h"
#include "app/formats/textimport.h"
#include "app/importsettingsUnit.h"

class QPushButton;
class QRadioButton;
class TmainForm;

class TimportfileForm : public QWidget {
    Q_OBJECT
public:
    explicit TimportfileForm(QWidget* owner = nullptr);

    // Loads the file's lines and shows the dialog; a file that cannot be read shows its message
    // and closes the dialog.
    Q_INVOKABLE void execute(const QString& FileName);
    void okButtonClick();
    void cancelButtonClick();

    // The separator chosen.
    Tseparator separator() const;

    Tlayoutgroups groups;
    QRadioButton *tabRadio = nullptr, *whitespaceRadio = nullptr, *commaRadio = nullptr;
    QPushButton *okButton = nullptr, *cancelButton = nullptr;
    QString filename;
    Ttextlines slist;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TmainForm* owner = nullptr;
};

// Registers the dialog's class, through which openfile finds it.
void registerimportfileform();
