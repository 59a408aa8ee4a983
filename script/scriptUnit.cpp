#include "script/scriptUnit.h"

#include <stdexcept>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QGridLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStringDecoder>
#include <QStyle>
#include <QVBoxLayout>
#include <Qsci/qsciapis.h>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

#include "app/document.h"
#include "app/mainUnit.h"
#include "numlib/random.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/savefile.h"
#include "script/scripteditor.h"
#include "script/scriptforms.h"
#include "script/scriptoutputUnit.h"

namespace {

// The keys of a Pascal editor for the window's commands.
const QKeySequence runkey(Qt::Key_F9), openkey(Qt::CTRL | Qt::Key_O), savekey(Qt::CTRL | Qt::Key_S),
    newkey(Qt::CTRL | Qt::Key_N), closekey(Qt::CTRL | Qt::Key_F4);
// Script files larger than this are not read into the editor.
constexpr qint64 scriptmaxfilesize = 64LL << 20;

// A button of the panel: reached by the keyboard (Tab, Ctrl+Tab from the editor), while a click
// leaves the focus in the editor; its tooltip names its key.
QPushButton* scriptbutton(const QString& caption, QStyle::StandardPixmap icon, QWidget* parent,
                          const QKeySequence& key) {
    auto* b = new QPushButton(parent->style()->standardIcon(icon), caption, parent);
    b->setFocusPolicy(Qt::TabFocus);
    b->setToolTip(QStringLiteral("%1 (%2)").arg(caption, key.toString(QKeySequence::NativeText)));
    return b;
}

// MessageDlg of a script through the program's dialogs: Yes/No(/Cancel) questions, OK/Cancel as a
// question, anything else as a message of its kind answered OK.
int scriptmessagedlg(const std::string& text, int dlgtype, unsigned buttons) {
    const QString t = QString::fromStdString(text);
    auto has = [buttons](int b) { return (buttons >> b) & 1u; };
    if (has(mbYes) && has(mbNo) && has(mbCancel)) {
        switch (askyesnocancel(t)) {
        case Tyesnocancel::Yes:
            return mrYes;
        case Tyesnocancel::No:
            return mrNo;
        default:
            return mrCancel;
        }
    }
    if (has(mbYes) && has(mbNo))
        return askyesno(t) ? mrYes : mrNo;
    if (has(mbOK) && has(mbCancel))
        return askyesno(t) ? mrOk : mrCancel;
    if (dlgtype == mtError)
        showerror(t);
    else if (dlgtype == mtWarning)
        showwarning(t);
    else
        showinformation(t);
    return mrOk;
}

} // namespace

TscriptForm::TscriptForm(QWidget* parent) : TstartupWindow(QStringLiteral("Scripting"), parent) {
    setObjectName(QStringLiteral("scriptForm"));
    resize(586, 440);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    TMSFMXMemo1 = makescripteditor(this, apis);
    layout->addWidget(TMSFMXMemo1, 1);

    auto* panel = new QWidget(this);
    panel->setFixedHeight(72);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 4, 6, 4);
    // the editor's own keys for its commands, the window's keys for the others
    const auto editorkey = [this](QsciCommand::Command command) {
        const QsciCommand* c = TMSFMXMemo1->standardCommands()->find(command);
        return QKeySequence(c ? c->key() : 0);
    };
    runSpeedButton = scriptbutton(QStringLiteral("Run"), QStyle::SP_MediaPlay, panel, runkey);
    openSpeedButton = scriptbutton(QStringLiteral("Open"), QStyle::SP_DialogOpenButton, panel, openkey);
    copySpeedButton = scriptbutton(QStringLiteral("Copy"), QStyle::SP_FileDialogDetailedView, panel,
                                   editorkey(QsciCommand::SelectionCopy));
    undoSpeedButton = scriptbutton(QStringLiteral("Undo"), QStyle::SP_ArrowBack, panel, editorkey(QsciCommand::Undo));
    closeSpeedButton = scriptbutton(QStringLiteral("Close"), QStyle::SP_DialogCloseButton, panel, closekey);
    saveSpeedButton = scriptbutton(QStringLiteral("Save"), QStyle::SP_DialogSaveButton, panel, savekey);
    pasteSpeedButton =
        scriptbutton(QStringLiteral("Paste"), QStyle::SP_FileDialogContentsView, panel, editorkey(QsciCommand::Paste));
    redoSpeedButton =
        scriptbutton(QStringLiteral("Redo"), QStyle::SP_ArrowForward, panel, editorkey(QsciCommand::Redo));
    grid->addWidget(runSpeedButton, 0, 0);
    grid->addWidget(openSpeedButton, 0, 1);
    grid->addWidget(copySpeedButton, 0, 2);
    grid->addWidget(undoSpeedButton, 0, 3);
    grid->addWidget(closeSpeedButton, 0, 4);
    grid->addWidget(saveSpeedButton, 1, 1);
    grid->addWidget(pasteSpeedButton, 1, 2);
    grid->addWidget(redoSpeedButton, 1, 3);
    layout->addWidget(panel);

    connect(runSpeedButton, &QPushButton::clicked, this, &TscriptForm::runSpeedButtonClick);
    connect(openSpeedButton, &QPushButton::clicked, this, &TscriptForm::openSpeedButtonClick);
    connect(saveSpeedButton, &QPushButton::clicked, this, &TscriptForm::saveSpeedButtonClick);
    connect(copySpeedButton, &QPushButton::clicked, this, &TscriptForm::copySpeedButtonClick);
    connect(pasteSpeedButton, &QPushButton::clicked, this, &TscriptForm::pasteSpeedButtonClick);
    connect(undoSpeedButton, &QPushButton::clicked, this, &TscriptForm::undoSpeedButtonClick);
    connect(redoSpeedButton, &QPushButton::clicked, this, &TscriptForm::redoSpeedButtonClick);
    connect(closeSpeedButton, &QPushButton::clicked, this, &TscriptForm::closeSpeedButtonClick);
    const std::pair<QKeySequence, void (TscriptForm::*)()> keys[] = {{runkey, &TscriptForm::runSpeedButtonClick},
                                                                     {openkey, &TscriptForm::openSpeedButtonClick},
                                                                     {savekey, &TscriptForm::saveSpeedButtonClick},
                                                                     {newkey, &TscriptForm::newscript},
                                                                     {closekey, &TscriptForm::closeSpeedButtonClick}};
    for (const auto& [key, command] : keys)
        connect(new QShortcut(key, this), &QShortcut::activated, this, command);
    // Tab is a character of the script; Ctrl+Tab and Ctrl+Shift+Tab leave the editor for the buttons
    TMSFMXMemo1->installEventFilter(this);
    QWidget* const taborder[] = {TMSFMXMemo1,      runSpeedButton,  openSpeedButton,  copySpeedButton, undoSpeedButton,
                                 closeSpeedButton, saveSpeedButton, pasteSpeedButton, redoSpeedButton};
    for (size_t i = 1; i < std::size(taborder); ++i)
        setTabOrder(taborder[i - 1], taborder[i]);

    runningbox = new QDialog(this);
    runningbox->setWindowTitle(QStringLiteral("Script running"));
    // blocks the script window only: the output and main windows stay usable during a run
    runningbox->setWindowModality(Qt::WindowModal);
    auto* boxlayout = new QVBoxLayout(runningbox);
    boxlayout->addWidget(new QLabel(QStringLiteral("Script running"), runningbox));
    boxlayout->addWidget(stopButton = new QPushButton(QStringLiteral("Stop"), runningbox));
    // wide enough for its title beside the title bar's icon and buttons, not only for its text
    const QFontMetrics titlefont(QApplication::font("QMdiSubWindowTitleBar"));
    runningbox->setMinimumWidth(
        std::max(runningbox->sizeHint().width(),
                 titlefont.horizontalAdvance(runningbox->windowTitle()) + 4 * titlefont.height() + 96));
    connect(stopButton, &QPushButton::clicked, this, &TscriptForm::stopButtonClick);
    // closing the box asks for the stop as well
    connect(runningbox, &QDialog::rejected, this, &TscriptForm::stopButtonClick);

    FormCreate();
}

TscriptForm::~TscriptForm() {
    // The completion lists are prepared in a thread of the editor's that uses the highlighter: it
    // ends before the highlighter goes.
    apis->cancelPreparation();
}

void TscriptForm::FormCreate() {
    Scripter = std::make_unique<TatScripter>();
    library.registerclasses(*Scripter);
    Scripter->OnCompileError = Scripter->OnRuntimeError = [this](TatScripter&, std::string& message, int row, int,
                                                                 bool& show) { scripterror(message, row, show); };
    Scripter->OptionExplicit = false;
    Scripter->AllowDLLCalls = true; // the engine refuses external declarations all the same
    Scripter->DecimalSeparator = decimalseparator() == u',' ? ',' : '.';
    Scripter->Services.showmessage = [](const std::string& text) { showinformation(QString::fromStdString(text)); };
    Scripter->Services.messagedlg = scriptmessagedlg;
    Scripter->Services.random = [] { return platformrandom(); };
    Scripter->OnStep = [this] { return stephook(); };
    Scripter->StepMilliseconds = 50;
    library.registerfunctions(*Scripter);
    lasterrorline = -1;
}

void TscriptForm::execute() {
    show();
    raise();
    activateWindow();
}

QStringList TscriptForm::lines() const {
    QString text = TMSFMXMemo1->text();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text.split(u'\n');
}

void TscriptForm::setlines(const QStringList& newlines) { TMSFMXMemo1->setText(newlines.join(u'\n')); }

bool TscriptForm::errormarked(int line) const {
    return (TMSFMXMemo1->markersAtLine(line) & (1u << scripterrormarker)) != 0;
}

bool TscriptForm::running() const { return isrunning; }

void TscriptForm::setrunning(bool on) {
    isrunning = on;
    runSpeedButton->setEnabled(!on);
    openSpeedButton->setEnabled(!on);
    closeSpeedButton->setEnabled(!on);
    if (!on)
        runningbox->hide();
}

void TscriptForm::runSpeedButtonClick() {
    if (isrunning)
        return;
    if (lasterrorline >= 0)
        TMSFMXMemo1->markerDelete(lasterrorline, scripterrormarker);
    std::vector<std::string> source;
    for (const QString& line : lines())
        source.push_back(line.toStdString());
    Scripter->SourceCode = std::move(source);
    Scripter->DecimalSeparator = decimalseparator() == u',' ? ',' : '.';
    if (scriptoutputForm)
        scriptoutputForm->show();
    library.beginrun();
    quitting = false;
    runclock.start();
    setrunning(true);
    {
        // the script's message boxes, and the program's messages about what it asks for, can stop it
        const Tstopoffer previous = setdialogstopoffer([this] { stopButtonClick(); });
        Scripter->Execute();
        setdialogstopoffer(previous);
    }
    // The cells the script set: one undo step, recorded before anything lets events run again.
    recordrunwrites();
    setrunning(false);
    try {
        if (scriptoutputForm && !quitting)
            scriptoutputForm->redrawgraphic();
    } catch (const std::exception& e) {
        showerror(QString::fromUtf8(e.what()));
    }
    library.endrun();
}

void TscriptForm::recordrunwrites() {
    if (mainForm)
        mainForm->document().recordrunwrites();
}

bool TscriptForm::stopforreplace() {
    if (!isrunning)
        return false;
    Scripter->Stop();
    recordrunwrites();
    return true;
}

bool TscriptForm::stephook() {
    // Events that run here may reach the hook again (a routine that polls the run): they find it busy.
    if (inhook)
        return true;
    inhook = true;
    if (!runningbox->isVisible() && !quitting && runclock.elapsed() >= runningboxdelay)
        runningbox->show();
    // before the box shows, user input waits (a close too); then it reaches all but the script window
    letpendingeventsrun(runningbox->isVisible());
    inhook = false;
    return true; // a stop comes through Scripter->Stop
}

void TscriptForm::stopButtonClick() {
    if (isrunning)
        Scripter->Stop();
}

void TscriptForm::mainwindowclosing() {
    // the run ends before the question on unsaved changes, whatever its answer
    stopButtonClick();
    if (isrunning && library.cellswritten && mainForm)
        mainForm->setdirtyflag(true);
}

void TscriptForm::mainwindowclosed() {
    if (isrunning) {
        quitting = true;
        Scripter->Stop();
        runningbox->hide();
    }
    // the program ends: these windows would refuse to close during the run and keep it alive
    hide();
    if (scriptoutputForm)
        scriptoutputForm->hide();
}

void TscriptForm::scripterror(std::string& message, int row, bool& showmessage) {
    runningbox->hide();
    showmessage = false;
    // the report on the run is no dialog of the script: it offers no stop
    const Tstopoffer offer = setdialogstopoffer(nullptr);
    reportrunend(message, row);
    setdialogstopoffer(offer);
}

void TscriptForm::reportrunend(const std::string& message, int row) {
    if (Scripter->StopRequested()) {
        // a stop the user asked for is not an error of the script
        if (!quitting)
            showinformation(QStringLiteral("The script was stopped at line ") + QString::number(row) +
                            QStringLiteral("."));
        return;
    }
    showerror(QString::fromStdString(message) + QStringLiteral("; Line ") + QString::number(row));
    TMSFMXMemo1->markerAdd(row - 1, scripterrormarker);
    lasterrorline = row - 1;
}

bool TscriptForm::loadscript(const QString& filename) {
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly)) {
        showerror(QStringLiteral("Cannot open ") + filename + QStringLiteral(": ") + file.errorString());
        return false;
    }
    if (file.size() > scriptmaxfilesize) {
        showerror(QStringLiteral("Cannot open ") + filename + QStringLiteral(": the file is larger than 64 MB"));
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        showerror(QStringLiteral("Cannot read ") + filename + QStringLiteral(": ") + file.errorString());
        return false;
    }
    // a byte-order mark selects the encoding (and is dropped); otherwise UTF-8
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    QString text = decoder.decode(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    QStringList newlines = text.split(u'\n');
    if (newlines.size() > 1 && newlines.back().isEmpty())
        newlines.removeLast();
    setlines(newlines);
    return true;
}

bool TscriptForm::savescript(const QString& filename) {
    const QByteArray bytes = (lines().join(u'\n') + u'\n').toUtf8();
    return savefileshowingerror(filename, [&bytes](QIODevice& out) { return out.write(bytes) == bytes.size(); }) == 0;
}

void TscriptForm::openSpeedButtonClick() {
    if (isrunning)
        return;
    const QString name = getopenfilename(QStringLiteral("Open"), QString(), {});
    if (!name.isEmpty())
        loadscript(name);
}

void TscriptForm::saveSpeedButtonClick() {
    const QString name = getsavefilename(QStringLiteral("Save"), QString(), QString(), {});
    if (!name.isEmpty() && confirmreplace(name))
        savescript(name);
}

void TscriptForm::newscript() {
    if (isrunning)
        return;
    // one edit of the editor's, which its Undo takes back
    TMSFMXMemo1->selectAll();
    TMSFMXMemo1->removeSelectedText();
}

bool TscriptForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TMSFMXMemo1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && (key->modifiers() & Qt::ControlModifier)) {
            // the focus frame shows where the focus went
            setAttribute(Qt::WA_KeyboardFocusChange);
            focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return TstartupWindow::eventFilter(watched, event);
}

void TscriptForm::copySpeedButtonClick() { TMSFMXMemo1->copy(); }
void TscriptForm::pasteSpeedButtonClick() { TMSFMXMemo1->paste(); }
void TscriptForm::undoSpeedButtonClick() { TMSFMXMemo1->undo(); }
void TscriptForm::redoSpeedButtonClick() { TMSFMXMemo1->redo(); }

void TscriptForm::closeSpeedButtonClick() {
    if (!isrunning)
        close();
}

void TscriptForm::closeEvent(QCloseEvent* event) {
    if (isrunning && !quitting)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

// ---- start-up ----

void registerscriptwindows() {
    setscriptwindowsfactory([](std::vector<std::unique_ptr<QWidget>>& windows) -> QWidget* {
        auto script = std::make_unique<TscriptForm>();
        auto output = std::make_unique<TscriptoutputForm>();
        scriptForm = script.get();
        scriptoutputForm = output.get();
        QObject::connect(script.get(), &QObject::destroyed, [w = script.get()] {
            if (scriptForm == w)
                scriptForm = nullptr;
        });
        QObject::connect(output.get(), &QObject::destroyed, [w = output.get()] {
            if (scriptoutputForm == w)
                scriptoutputForm = nullptr;
        });
        if (mainForm) {
            QObject::connect(mainForm, &TmainForm::closing, script.get(), &TscriptForm::mainwindowclosing);
            QObject::connect(mainForm, &TmainForm::closed, script.get(), &TscriptForm::mainwindowclosed);
            mainForm->scriptrunning = [] { return scriptForm && scriptForm->running(); };
            mainForm->stopscriptrun = [] { return scriptForm && scriptForm->stopforreplace(); };
        }
        QWidget* result = script.get();
        windows.push_back(std::move(script));
        windows.push_back(std::move(output));
        return result;
    });
}
