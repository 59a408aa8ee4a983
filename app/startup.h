// Program start: the windows that live for the whole run, in their order, and the event loop.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QStringList>

class QApplication;
class QWidget;

// Registers the window classes of the application layer (about window, data tools).
void registerappforms();

// Creates the main window and the other start-up windows, in this order: main window, expression
// evaluator, graphics basket, import settings, stratigraphic chart, script editor, script output
// and map window. The returned list owns them, in creation order.
std::vector<std::unique_ptr<QWidget>> createstartupwindows();

// Opens the file named by the first command-line argument after the program name, if any, as
// the document (after the start-up windows exist: a native file fills the stratigraphic chart).
void opencommandlinefile(const QStringList& arguments);

// Closing the main window ends the event loop (and so the program), whatever other windows are
// still shown; a script that runs then is stopped first (the script window sees the main window
// close).
class QCoreApplication;
void endprogramwhenmainwindowcloses(QCoreApplication& application);

// Once the main window has closed, the program ends soon after graceperiod milliseconds: a long
// computation on the user-interface thread that lets events run (and so saw the close) would keep
// the event loop from ending; if events still run after graceperiod, abandon() is called. The
// program's abandon ends the process at once, with exit code 0, leaving the computation.
void endprogrampromptly(int graceperiod, std::function<void()> abandon);
void endprocessnow();

// Sets the attribute that lets the focus frame show in every window from the start, not only after
// the first Tab, as each window shows; returns the event filter that does it (the application owns
// it; deleting it ends this).
class QObject;
QObject* showfocusframes(QApplication& application);

// The whole program: start-up windows, the command-line file, the event loop.
int runtavo(QApplication& application);
