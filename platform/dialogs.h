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
    QString text;             // message, question or input prompt
    QString value;            // initial value of an input, or the initial file name
    QString dir;              // start folder of a file chooser
    QStringList filters;      // file type entries of a file chooser
    int filterindex = 0;      // initially selected entry
    bool stopoffered = false; // a message or question of a running script: it has a "Stop script" button
};

struct TdialogAnswer {
    bool accepted = true;    // OK, Yes, Open or Save; false for No and Cancel
    QString value;           // typed text or chosen file name
    int filterindex = 0;     // chosen file type entry
    bool cancelled = false;  // a Yes/No/Cancel question: Cancel (accepted false without it is No)
    bool stopscript = false; // "Stop script" was pressed (only where it was offered)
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
// Asks before a chosen file is replaced: true when it does not exist or the user answers Yes to
// "<file> already exists. Do you want to replace it?" (No the default). The save chooser leaves this
// question to its callers, which ask it for the name they write (after adding an extension).
bool confirmreplace(const QString& filename);
// The print dialog for printer; returns true when the user chose to print.
bool printdialog(QPrinter& printer);

// While a script runs, the messages and questions that it opens (its own message boxes, the
// program's messages about what it asks for) offer a "Stop script" button beside their own buttons.
// Pressing it calls the installed function and answers the dialog with its safest button: OK for a
// message, No for a Yes/No question, Cancel for a Yes/No/Cancel question. The offer holds for the
// dialogs shown on the user-interface thread, but not for those that events running meanwhile open
// (see letpendingeventsrun); an empty function removes it. Returns the previous one.
using Tstopoffer = std::function<void()>;
Tstopoffer setdialogstopoffer(Tstopoffer onstop);
// Lets pending events run from inside a script run: what those events do is not the run's, so while
// they run, the dialogs they open offer no "Stop script" and the numerical library's routines they
// start see no stop request. Without userinput, mouse and key events wait.
void letpendingeventsrun(bool userinput = true);

// Installs the numerical library's message handler: an error dialog, shown on the user-interface
// thread; a message raised in a background thread waits there until the dialog is closed.
void installnumlibmessages();
// Installs the numerical library's event hook: pending events run when a long routine asks for it on
// the user-interface thread; on other threads it does nothing.
void installnumlibkeepalive();
