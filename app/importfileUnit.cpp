#include "app/importfileUnit.h"

#include <new>

#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/formregistry.h"
#include "app/mainUnit.h"
#include "platform/dialogs.h"
#include "platform/filebytes.h"

TimportfileForm::TimportfileForm(QWidget* parentform)
    : QWidget(parentform, Qt::Window), owner(qobject_cast<TmainForm*>(parentform)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Import text file"));
    groups.create(this);
    auto* separatorGroup = new QGroupBox(QStringLiteral("Separator"), this);
    auto* sepLayout = new QVBoxLayout(separatorGroup);
    tabRadio = new QRadioButton(QStringLiteral("Tab"), separatorGroup);
    whitespaceRadio = new QRadioButton(QStringLiteral("Whitespace"), separatorGroup);
    commaRadio = new QRadioButton(QStringLiteral("Comma"), separatorGroup);
    tabRadio->setChecked(true);
    sepLayout->addWidget(tabRadio);
    sepLayout->addWidget(whitespaceRadio);
    sepLayout->addWidget(commaRadio);
    sepLayout->addStretch();
    okButton = new QPushButton(QStringLiteral("Import"), this);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    // Return imports and Esc cancels wherever the focus is (a focused button takes Return itself);
    // the focus starts on Import
    okButton->setDefault(true);
    okButton->setAutoDefault(true);
    cancelButton->setAutoDefault(true);
    connect(okButton, &QPushButton::clicked, this, &TimportfileForm::okButtonClick);
    connect(cancelButton, &QPushButton::clicked, this, &TimportfileForm::cancelButtonClick);
    auto* choices = new QHBoxLayout;
    choices->addWidget(groups.rowsGroup);
    choices->addWidget(groups.columnsGroup);
    choices->addWidget(separatorGroup);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addLayout(buttons);
}

void TimportfileForm::execute(const QString& FileName) {
    filename = FileName;
    QFile file(FileName);
    QString error;
    if (!file.open(QIODevice::ReadOnly))
        error = QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString());
    else if (file.size() > MAXFILEBYTES)
        error = QStringLiteral("The file is too large to open");
    else {
        try {
            slist = loadtextlines(readfilebytes(file));
            if (file.error() != QFileDevice::NoError)
                error = QStringLiteral("Cannot read file \"%1\". %2").arg(FileName, file.errorString());
            else if (!slist.intact())
                error = changedfilemessage(FileName);
            else
                slist.notecontent(); // the dialog stays open: a chmod meanwhile changes no byte
        } catch (const std::bad_alloc&) {
            slist = Ttextlines();
            error = QStringLiteral("Not enough memory to open the file");
        }
    }
    if (!error.isEmpty()) {
        slist = Ttextlines();
        showerror(error);
        close();
        return;
    }
    show();
    raise();
    activateWindow();
    okButton->setFocus();
}

void TimportfileForm::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            okButton->click();
            return;
        case Qt::Key_Escape:
            cancelButton->click();
            return;
        default:
            break;
        }
    }
    QWidget::keyPressEvent(event);
}

Tseparator TimportfileForm::separator() const {
    if (whitespaceRadio->isChecked())
        return Tseparator::Whitespace;
    if (commaRadio->isChecked())
        return Tseparator::Comma;
    return Tseparator::Tab;
}

void TimportfileForm::okButtonClick() {
    // The lines go into a new document, which replaces the open one only when all of it was made:
    // a file beyond the limits leaves the dialog open and the document as it was.
    bool released = false;
    try {
        Tdocument staged;
        importtext(slist, groups.layout(), separator(), staged);
        // A mapped file that another program changed since the dialog opened gives lines of
        // neither version: nothing is imported.
        if (!slist.intact()) {
            showerror(changedfilemessage(filename));
            close();
            return;
        }
        // The document holds copies of the cells: the file's bytes go before the main window
        // records its undo snapshot, so that the two never take room at once.
        slist = Ttextlines();
        released = true;
        if (owner)
            owner->takeimported(staged);
    } catch (const Tfileerror& e) {
        showerror(e.message);
        return;
    } catch (const std::bad_alloc&) {
        showerror(QStringLiteral("Not enough memory to open the file"));
        if (released)
            close(); // the lines have gone: nothing is left to import
        return;
    }
    close();
}

void TimportfileForm::cancelButtonClick() { close(); }

void registerimportfileform() {
    Tformclass fc;
    fc.metaobject = &TimportfileForm::staticMetaObject;
    fc.create = [](QWidget* owner) -> QWidget* { return new TimportfileForm(owner); };
    // The dialog's entry point takes the file name: openfile calls execute(FileName) itself.
    fc.execute = [](QWidget*) {};
    registerformclass(fc);
}
