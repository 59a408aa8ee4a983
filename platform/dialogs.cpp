/*
 * Shows the program's messages, questions, file choosers and print dialog, and lets an installed
 * handler answer them instead. The public functions fill a TdialogRequest and pass it to run,
 * which deals with the offer to stop a script and calls show; show asks the handler or opens the
 * Qt dialog. printdialog goes its own way because it needs the caller's printer. The handler is
 * shared between threads under a mutex, the stop offer belongs to the user-interface thread. The
 * last two functions connect the numerical library to these dialogs and to the event loop.
 */
#include "platform/dialogs.h"

#include <mutex>
#include <utility>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QThread>

#include "numlib/messages.h"

namespace {

std::mutex handlermutex;
TdialogHandler dialoghandler;
Tstopoffer stopoffer; // used on the user-interface thread only

// Returns a copy, so the handler runs without the lock held; it may then open another dialog or
// call setdialoghandler without a deadlock.
TdialogHandler currenthandler() {
    std::lock_guard<std::mutex> lock(handlermutex);
    return dialoghandler;
}

QWidget* parentwidget() { return QApplication::activeWindow(); }

QString applicationname() {
    const QString name = QApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Tavo") : name;
}

TdialogAnswer showmessagebox(const TdialogRequest& r) {
    QMessageBox box(parentwidget());
    box.setWindowTitle(applicationname());
    box.setText(r.text);
    switch (r.kind) {
    case TdialogKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case TdialogKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case TdialogKind::Confirmation:
    case TdialogKind::YesNoCancel:
        box.setIcon(QMessageBox::Question);
        break;
    default:
        box.setIcon(QMessageBox::Information);
        break;
    }
    if (r.kind == TdialogKind::Confirmation) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Only the value \"no\", set by askyesno, moves the default away from Yes.
        box.setDefaultButton(r.value == QLatin1String("no") ? QMessageBox::No : QMessageBox::Yes);
    } else if (r.kind == TdialogKind::YesNoCancel) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::No);
        // Escape and the window's close button must count as Cancel, not as No.
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    QPushButton* stop = nullptr;
    if (r.stopoffered) {
        stop = box.addButton(QStringLiteral("Stop script"), QMessageBox::DestructiveRole);
        if (r.kind != TdialogKind::Confirmation && r.kind != TdialogKind::YesNoCancel)
            box.setEscapeButton(QMessageBox::Ok); // Escape stays the message's OK
    }
    const int result = box.exec();
    TdialogAnswer a;
    const bool question = r.kind == TdialogKind::Confirmation || r.kind == TdialogKind::YesNoCancel;
    // A plain message has nothing to refuse, so it is accepted however it was closed.
    a.accepted = !question || result == QMessageBox::Yes;
    // Anything but Yes or No cancels, including the stop button.
    a.cancelled = r.kind == TdialogKind::YesNoCancel && result != QMessageBox::Yes && result != QMessageBox::No;
    a.stopscript = stop && box.clickedButton() == stop;
    return a;
}

TdialogAnswer show(const TdialogRequest& r) {
    if (TdialogHandler h = currenthandler())
        return h(r);
    switch (r.kind) {
    case TdialogKind::Input: {
        bool ok = false;
        TdialogAnswer a;
        a.value = QInputDialog::getText(parentwidget(), r.caption, r.text, QLineEdit::Normal, r.value, &ok);
        a.accepted = ok;
        return a;
    }
    case TdialogKind::OpenFile:
    case TdialogKind::SaveFile: {
        QFileDialog dlg(parentwidget(), r.caption, r.dir);
        dlg.setAcceptMode(r.kind == TdialogKind::OpenFile ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dlg.setFileMode(r.kind == TdialogKind::OpenFile ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        // The program asks its own overwrite question after the extension is settled.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (!r.filters.isEmpty()) {
            dlg.setNameFilters(r.filters);
            // The filters must be set before one can be selected; an index outside the list leaves
            // the dialog's own choice.
            if (r.filterindex >= 0 && r.filterindex < r.filters.size())
                dlg.selectNameFilter(r.filters[r.filterindex]);
        }
        if (!r.value.isEmpty())
            dlg.selectFile(r.value);
        TdialogAnswer a;
        a.accepted = dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty();
        if (a.accepted) {
            a.value = dlg.selectedFiles().first();
            // indexOf gives -1 when the chosen filter is not in the list, for example when no
            // filters were given; the answer is then 0.
            a.filterindex = std::max(0, static_cast<int>(r.filters.indexOf(dlg.selectedNameFilter())));
        }
        return a;
    }
    case TdialogKind::Print:
        // This request has no printer to work on; printdialog opens the real dialog itself.
        return {};
    default:
        return showmessagebox(r);
    }
}

bool onuithread() {
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object the calling thread is treated as the user-interface thread.
    return !app || QThread::currentThread() == app->thread();
}

// Sets a value for the lifetime of the guard and puts the old one back.
template <typename T> class Tswap {
public:
    // The guard keeps a reference, so place must outlive it.
    Tswap(T& place, T value) : place(place), old(std::exchange(place, std::move(value))) {}
    ~Tswap() { place = std::move(old); }
    Tswap(const Tswap&) = delete;
    Tswap& operator=(const Tswap&) = delete;
    T& previous() { return old; }

private:
    T& place;
    T old;
};

// Takes this thread's stop handler of the numerical library away for the lifetime of the guard.
class Tnostoprequest {
public:
    // Installing an empty handler hands back the current one, which the destructor reinstalls.
    Tnostoprequest() : old(setnlstophandler(nullptr)) {}
    ~Tnostoprequest() { setnlstophandler(std::move(old)); }
    Tnostoprequest(const Tnostoprequest&) = delete;
    Tnostoprequest& operator=(const Tnostoprequest&) = delete;

private:
    TnlStopHandler old;
};

// Asks one dialog and settles what a press of \"Stop script\" means. The offer is made only with
// messages and questions, not with text input or file choosers.
TdialogAnswer run(TdialogRequest r) {
    const bool messageorquestion = r.kind == TdialogKind::Error || r.kind == TdialogKind::Warning ||
                                   r.kind == TdialogKind::Information || r.kind == TdialogKind::Confirmation ||
                                   r.kind == TdialogKind::YesNoCancel;
    // stopoffer must not be touched from another thread, so no stop is offered there.
    if (!onuithread())
        return show(r);
    TdialogAnswer a;
    Tstopoffer offer;
    {
        // The dialog's own events are not a script's: no offer for what they open, no stop request
        // for the routines they start.
        Tswap<Tstopoffer> nooffer(stopoffer, nullptr);
        Tnostoprequest nostop;
        // Copies the offer, since the guard still needs the old one to put back.
        offer = messageorquestion ? nooffer.previous() : nullptr;
        r.stopoffered = static_cast<bool>(offer);
        a = show(r);
    }
    // The block above has ended, so the stop offer and the stop handler are back in place before
    // offer is called.
    if (a.stopscript && offer) {
        // The asker gets the cautious answer: a yes/no question counts as No, a question with
        // Cancel as cancelled, and a message as accepted.
        a.accepted = r.kind != TdialogKind::Confirmation && r.kind != TdialogKind::YesNoCancel;
        a.cancelled = r.kind == TdialogKind::YesNoCancel;
        offer();
    } else {
        // A handler may claim a stop that was not offered; that claim is dropped.
        a.stopscript = false;
    }
    return a;
}

void message(TdialogKind kind, const QString& text) {
    TdialogRequest r;
    r.kind = kind;
    r.text = text;
    run(r);
}

} // namespace

// Returns the former offer so that the caller can put it back; call it on the user-interface
// thread only.
Tstopoffer setdialogstopoffer(Tstopoffer onstop) { return std::exchange(stopoffer, std::move(onstop)); }

// Delivers waiting events with the stop offer and stop handler taken away, so nothing they start
// is tied to a running script. Without userinput, key and mouse events stay queued for later.
void letpendingeventsrun(bool userinput) {
    Tswap<Tstopoffer> nooffer(stopoffer, nullptr);
    Tnostoprequest nostop;
    QCoreApplication::processEvents(userinput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

TdialogHandler setdialoghandler(TdialogHandler handler) {
    std::lock_guard<std::mutex> lock(handlermutex);
    TdialogHandler old = std::move(dialoghandler);
    dialoghandler = std::move(handler);
    return old;
}

void showerror(const QString& text) { message(TdialogKind::Error, text); }
void showwarning(const QString& text) { message(TdialogKind::Warning, text); }
void showinformation(const QString& text) { message(TdialogKind::Information, text); }

bool askyesno(const QString& text, bool defaultyes) {
    TdialogRequest r;
    r.kind = TdialogKind::Confirmation;
    r.text = text;
    r.value = defaultyes ? QStringLiteral("yes") : QStringLiteral("no");
    return run(r).accepted;
}

Tyesnocancel askyesnocancel(const QString& text) {
    TdialogRequest r;
    r.kind = TdialogKind::YesNoCancel;
    r.text = text;
    r.value = QStringLiteral("no");
    const TdialogAnswer a = run(r);
    // Tested first, because a cancelled answer is also not accepted and would otherwise read as
    // No.
    if (a.cancelled)
        return Tyesnocancel::Cancel;
    return a.accepted ? Tyesnocancel::Yes : Tyesnocancel::No;
}

// value is the initial text and changes only on acceptance, so the result tells an accepted empty
// text from a cancel.
bool inputquery(const QString& caption, const QString& prompt, QString& value) {
    TdialogRequest r;
    r.kind = TdialogKind::Input;
    r.caption = caption;
    r.text = prompt;
    r.value = value;
    const TdialogAnswer a = run(r);
    if (a.accepted)
        value = a.value;
    return a.accepted;
}

namespace {
// Gives an empty name when the user cancels. filterindex may be null; otherwise it supplies the
// initial filter and receives the chosen one, but only on acceptance.
QString choosefile(TdialogKind kind, const QString& caption, const QString& dir, const QString& filename,
                   const QStringList& filters, int* filterindex) {
    TdialogRequest r;
    r.kind = kind;
    r.caption = caption;
    r.dir = dir;
    r.value = filename;
    r.filters = filters;
    r.filterindex = filterindex ? *filterindex : 0;
    const TdialogAnswer a = run(r);
    if (!a.accepted)
        return {};
    if (filterindex)
        *filterindex = a.filterindex;
    return a.value;
}
} // namespace

QString getopenfilename(const QString& caption, const QString& dir, const QStringList& filters, int* filterindex) {
    return choosefile(TdialogKind::OpenFile, caption, dir, QString(), filters, filterindex);
}

QString getsavefilename(const QString& caption, const QString& dir, const QString& filename, const QStringList& filters,
                        int* filterindex) {
    return choosefile(TdialogKind::SaveFile, caption, dir, filename, filters, filterindex);
}

bool confirmreplace(const QString& filename) {
    // A name not in use needs no question. The default is No, so a hasty Enter keeps the existing
    // file.
    return !QFileInfo::exists(filename) ||
           askyesno(QDir::toNativeSeparators(filename) + QStringLiteral(" already exists.\nDo you want to replace it?"),
                    false);
}

bool printdialog(QPrinter& printer) {
    if (TdialogHandler h = currenthandler()) {
        TdialogRequest r;
        r.kind = TdialogKind::Print;
        const TdialogAnswer a = h(r);
        // A handler that accepts with a file name redirects the print to a PDF file; with an empty
        // name the printer stays as it was.
        if (a.accepted && !a.value.isEmpty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(a.value);
        }
        return a.accepted;
    }
    QPrintDialog dlg(&printer, parentwidget());
    return dlg.exec() == QDialog::Accepted;
}

void installnumlibmessages() {
    setnlmessagehandler([](const std::string& text) {
        const QString qtext = QString::fromStdString(text);
        QCoreApplication* app = QCoreApplication::instance();
        // A blocking queued call to one's own thread would deadlock, so on the user-interface
        // thread the message is shown directly.
        if (!app || QThread::currentThread() == app->thread()) {
            showerror(qtext);
            return;
        }
        // The calling thread waits until the message is closed. The user-interface thread must
        // therefore not be waiting for that thread, or both would hang.
        QMetaObject::invokeMethod(
            app, [qtext] { showerror(qtext); }, Qt::BlockingQueuedConnection);
    });
}

// Keeps windows responsive during long routines. User input is delivered too, so slots can run
// before the routine returns; calls from other threads do nothing.
void installnumlibkeepalive() {
    setnlkeepalivehandler([] {
        QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread())
            QCoreApplication::processEvents();
    });
}
