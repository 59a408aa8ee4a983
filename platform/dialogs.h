// Every modal dialog of the program goes through these functions: errors, warnings, notices,
// questions, typed values, file choosers and the print dialog. Each shows a real Qt dialog unless a
// handler is installed (tests install one that records the request and answers it).
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

enum class TdialogKind { Error, Warning, Information, Confirmation, Input, OpenFile, SaveFile, Print, YesNoCancel };

struct TdialogRequest {
    TdialogKind kind = TdialogKind::Error;
    QString caption;
    QString text;        // message, question or input prompt
    QString value;       // initial value of an input, or the initial file name
    QString dir;         // start folder of a file chooser
    QStringList filters; // file type entries of a file chooser
    int filterindex = 0; // initially selected entry
};

struct TdialogAnswer {
    bool accepted = true;   // OK, Yes, Open or Save; false for No and Cancel
    QString value;          // typed text or chosen file name
    int filterindex = 0;    // chosen file type entry
    bool cancelled = false; // a Yes/No/Cancel question: Cancel (accepted false without it is No)
};

using TdialogHandler = std::function<TdialogAnswer(const TdialogRequest&)>;

// Installs a handler in place of the real dialogs; an empty function restores them.
// Returns the previous handler.
TdialogHandler setdialoghandler(TdialogHandler handler);

// A modal message with one OK button.
void showerror(const QString& text);
void showwarning(const QString& text);
void showinformation(const QString& text);
// A confirmation with Yes and No; returns true for Yes.
bool askyesno(const QString& text, bool defaultyes = true);
// A question with Yes, No and Cancel, No the default button.
enum class Tyesnocancel { Yes, No, Cancel };
Tyesnocancel askyesnocancel(const QString& text);
// An input box; returns true when confirmed and sets value.
bool inputquery(const QString& caption, const QString& prompt, QString& value);
// File choosers; return an empty text on Cancel. filterindex is in/out (0-based).
QString getopenfilename(const QString& caption, const QString& dir, const QStringList& filters,
                        int* filterindex = nullptr);
QString getsavefilename(const QString& caption, const QString& dir, const QString& filename, const QStringList& filters,
                        int* filterindex = nullptr);
// The print dialog for printer; returns true when the user chose to print.
bool printdialog(QPrinter& printer);

// Installs the numerical library's message handler: an error dialog, shown on the user-interface
// thread; a message raised in a background thread waits there until the dialog is closed.
void installnumlibmessages();
// Installs the numerical library's event hook: pending events run when a long routine asks for it on
// the user-interface thread; on other threads it does nothing.
void installnumlibkeepalive();
