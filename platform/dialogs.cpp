#include "platform/dialogs.h"

#include <mutex>

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QThread>

#include "numlib/messages.h"

namespace {

std::mutex handlermutex;
TdialogHandler dialoghandler;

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
        box.setDefaultButton(r.value == QLatin1String("no") ? QMessageBox::No : QMessageBox::Yes);
    } else if (r.kind == TdialogKind::YesNoCancel) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::Cancel);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int result = box.exec();
    TdialogAnswer a;
    const bool question = r.kind == TdialogKind::Confirmation || r.kind == TdialogKind::YesNoCancel;
    a.accepted = !question || result == QMessageBox::Yes;
    a.cancelled = r.kind == TdialogKind::YesNoCancel && result != QMessageBox::Yes && result != QMessageBox::No;
    return a;
}

TdialogAnswer run(const TdialogRequest& r) {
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
            if (r.filterindex >= 0 && r.filterindex < r.filters.size())
                dlg.selectNameFilter(r.filters[r.filterindex]);
        }
        if (!r.value.isEmpty())
            dlg.selectFile(r.value);
        TdialogAnswer a;
        a.accepted = dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty();
        if (a.accepted) {
            a.value = dlg.selectedFiles().first();
            a.filterindex = std::max(0, static_cast<int>(r.filters.indexOf(dlg.selectedNameFilter())));
        }
        return a;
    }
    case TdialogKind::Print:
        return {};
    default:
        return showmessagebox(r);
    }
}

void message(TdialogKind kind, const QString& text) {
    TdialogRequest r;
    r.kind = kind;
    r.text = text;
    run(r);
}

} // namespace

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
    if (a.cancelled)
        return Tyesnocancel::Cancel;
    return a.accepted ? Tyesnocancel::Yes : Tyesnocancel::No;
}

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

bool printdialog(QPrinter& printer) {
    if (TdialogHandler h = currenthandler()) {
        TdialogRequest r;
        r.kind = TdialogKind::Print;
        const TdialogAnswer a = h(r);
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
        if (!app || QThread::currentThread() == app->thread()) {
            showerror(qtext);
            return;
        }
        QMetaObject::invokeMethod(
            app, [qtext] { showerror(qtext); }, Qt::BlockingQueuedConnection);
    });
}

void installnumlibkeepalive() {
    setnlkeepalivehandler([] {
        QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread())
            QCoreApplication::processEvents();
    });
}
