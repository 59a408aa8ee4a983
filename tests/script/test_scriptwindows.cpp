#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <Qsci/qsciscintilla.h>
#include <qpa/qwindowsysteminterface.h>

#include "app/document.h"
#include "app/mainUnit.h"
#include "app/startup.h"
#include "graphics/graphmodel.h"
#include "numlib/random.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "script/scriptUnit.h"
#include "script/scriptforms.h"
#include "script/scriptoutputUnit.h"
#include "tests/support/dialogrecorder.h"
#include "tests/support/replacequestion.h"

namespace {

// A left click as the window system delivers it: a window that a modal one blocks gets nothing.
void windowsystemclick(QWidget* widget, QPoint pos) {
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPointF local = widget->mapTo(top, pos), global = widget->mapToGlobal(pos);
    using Wsi = QWindowSystemInterface;
    Wsi::handleMouseEvent<Wsi::SynchronousDelivery>(window, local, global, Qt::LeftButton, Qt::LeftButton,
                                                    QEvent::MouseButtonPress);
    Wsi::handleMouseEvent<Wsi::SynchronousDelivery>(window, local, global, Qt::NoButton, Qt::LeftButton,
                                                    QEvent::MouseButtonRelease);
}

// A key typed as the window system delivers it.
void windowsystemkey(QWidget* widget, Qt::Key key, const QString& text,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWindow* window = widget->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    using Wsi = QWindowSystemInterface;
    Wsi::handleKeyEvent<Wsi::SynchronousDelivery>(window, QEvent::KeyPress, key, modifiers, text);
    Wsi::handleKeyEvent<Wsi::SynchronousDelivery>(window, QEvent::KeyRelease, key, modifiers, text);
}

// The window manager's close of a window (its close button): a request of the window system, queued
// with the other events of the window system.
void windowmanagerclose(QWidget* widget) {
    ASSERT_NE(widget->windowHandle(), nullptr);
    QWindowSystemInterface::handleCloseEvent(widget->windowHandle());
}

class ScriptWindows : public ::testing::Test {
protected:
    void SetUp() override {
        setdecimalseparator('.');
        ASSERT_TRUE(dir.isValid());
        registerscriptwindows();
        windows = createstartupwindows();
        ASSERT_NE(scriptForm, nullptr);
        ASSERT_NE(scriptoutputForm, nullptr);
    }
    void TearDown() override {
        // the windows clear their global instances as they go
        while (!windows.empty())
            windows.pop_back();
        EXPECT_EQ(scriptForm, nullptr);
        EXPECT_EQ(scriptoutputForm, nullptr);
        setscriptwindowsfactory(nullptr);
        setdecimalseparator(QChar());
    }
    // Puts the script into the editor and presses Run.
    void run(const QStringList& script) {
        scriptForm->setlines(script);
        scriptForm->runSpeedButton->click();
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Runs an endless script that sets a cell, from the program's event loop, until the program
    // ends; returns the loop's result. A net against a hang stops the run after 30 s, ends the loop
    // with 1 and sets safety.
    int runcellloopuntilend(bool& safety) {
        QTimer::singleShot(0, [&] {
            scriptForm->execute();
            run({"i := 0;", "while true do begin", "  i := i + 1; spreadsheet_set(1, 1, i);", "end;"});
        });
        QTimer safetynet;
        safetynet.setSingleShot(true);
        QObject::connect(&safetynet, &QTimer::timeout, [&] {
            safety = true;
            scriptForm->stopButton->click();
            QCoreApplication::exit(1);
        });
        safetynet.start(30000);
        const int result = QCoreApplication::exec();
        safetynet.stop();
        return result;
    }

    QTemporaryDir dir;
    DialogRecorder dialogs;
    std::vector<std::unique_ptr<QWidget>> windows;
};

TEST_F(ScriptWindows, TheMenuOpensTheEditorAndCloseOnlyHides) {
    QAction* open = mainForm->menuaction({"Script", "Open scripting"});
    ASSERT_NE(open, nullptr);
    mainForm->updatemenus();
    ASSERT_TRUE(open->isEnabled());
    open->trigger();
    EXPECT_TRUE(scriptForm->isVisible());
    EXPECT_EQ(scriptForm->windowTitle(), "Scripting");
    run({"textout('kept');"});
    scriptForm->closeSpeedButton->click();
    scriptoutputForm->closeButton->click();
    EXPECT_FALSE(scriptForm->isVisible());
    EXPECT_FALSE(scriptoutputForm->isVisible());
    open->trigger();
    EXPECT_EQ(scriptForm->lines(), QStringList({"textout('kept');"}));
    EXPECT_EQ(scriptoutputForm->Memo1->toPlainText(), "kept");
    // Pictures to look at (not a check): TAVO_SCREENSHOTS=folder
    if (qEnvironmentVariableIsSet("TAVO_SCREENSHOTS")) {
        run({"// a demonstration", "cleartext; cleargraphic;", "v := vector(20); w := vector(20);",
             "for i := 1 to 20 do begin", "  v[i] := i; w[i] := sqrt(i) + normal(0, 0.2);", "end;",
             "drawpoints(v, w, blue); drawpolyline(v, w, red);", "drawhistogram(w, 6, green, false);", "textout(v);",
             "tablesize(3, 2); tableout(0, 0, 'n'); tableout(0, 1, '20');", "x := inv(array(2, 2));"});
        const QString dirname = qEnvironmentVariable("TAVO_SCREENSHOTS");
        scriptForm->grab().save(dirname + "/script.png");
        TscriptoutputForm& out = *scriptoutputForm;
        for (int tab = 0; tab < 3; ++tab) {
            out.TabControl1->setCurrentIndex(tab);
            out.grab().save(dirname + QStringLiteral("/output%1.png").arg(tab));
        }
    }
}

TEST_F(ScriptWindows, AnErrorIsShownWithItsLineAndMarksItUntilTheNextRun) {
    run({"x := 1;", "y := 2;", "z := x +;"});
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_TRUE(dialogs.last().endsWith("; Line 3")) << dialogs.last().toStdString();
    EXPECT_EQ(scriptForm->lasterrorline, 2);
    EXPECT_TRUE(scriptForm->errormarked(2));
    // a run-time error inside a library function: one dialog, at its line
    dialogs.clear();
    run({"a := array(2, 2);", "b := inv(a);"});
    EXPECT_FALSE(scriptForm->errormarked(2));
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_EQ(dialogs.last(), "Error in Gauss - ill conditioned matrix; Line 2");
    EXPECT_TRUE(scriptForm->errormarked(1));
    dialogs.clear();
    run({"x := 1;"});
    EXPECT_TRUE(dialogs.texts.empty());
    EXPECT_FALSE(scriptForm->errormarked(1));
    EXPECT_TRUE(scriptForm->runSpeedButton->isEnabled());
    EXPECT_EQ(scriptForm->library.selectedarr, nullptr);
}

TEST_F(ScriptWindows, ARunWritesTheOutputWindowAndTheGridAsOneUndoStep) {
    Tdocument& doc = mainForm->document();
    doc.setcell(4, 3, QStringLiteral("5"));
    doc.setcell(4, 4, QStringLiteral("7"));
    doc.selection = Tselection{4, 3, 4, 4};
    mainForm->undosave(false);
    mainForm->setdirtyflag(false);
    run({"a := spreadsheet_array;", "spreadsheet_set(1, 1, 'new');", "b := spreadsheet_array;", "textout(b[1, 1]);",
         "tablesize(3, 2);", "tableout(2, 1, 'x');", "textout(mean(spreadsheet_column(1)));"});
    ASSERT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
    EXPECT_TRUE(scriptoutputForm->isVisible());
    EXPECT_EQ(scriptoutputForm->Memo1->toPlainText(), "5\n7");
    EXPECT_EQ(scriptoutputForm->tablerowcount(), 3);
    EXPECT_EQ(scriptoutputForm->tablecolumncount(), 2);
    EXPECT_EQ(scriptoutputForm->TMSFMXGrid1->cells(1, 2), "x");
    EXPECT_EQ(doc.cell(4, 3), "new");
    EXPECT_TRUE(mainForm->dirtyflag());
    EXPECT_EQ(scriptForm->library.selectedarr, nullptr);
    mainForm->undo();
    EXPECT_EQ(doc.cell(4, 3), "5");
    // writes outside the grid stop the run and change nothing
    dialogs.clear();
    run({"spreadsheet_set(1, -1, 'x');"});
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_TRUE(dialogs.last().startsWith("Spreadsheet cell (1, -1) is outside the grid"));
}

TEST_F(ScriptWindows, AnEndlessLoopIsStopped) {
    scriptForm->runningboxdelay = 0;
    bool boxshown = false;
    bool buttonsoff = false;
    QTimer::singleShot(50, [&] {
        boxshown = scriptForm->runningbox->isVisible();
        buttonsoff = !scriptForm->runSpeedButton->isEnabled() && !scriptForm->openSpeedButton->isEnabled() &&
                     !scriptForm->closeSpeedButton->isEnabled() && scriptForm->saveSpeedButton->isEnabled();
        scriptForm->stopButton->click();
    });
    run({"x := 0;", "while true do", "  x := x + 1;"});
    EXPECT_TRUE(boxshown);
    EXPECT_TRUE(buttonsoff);
    // a stop the user asked for is a notice, not an error, and marks no line
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].kind, TdialogKind::Information);
    EXPECT_TRUE(dialogs.last().startsWith("The script was stopped at line ")) << dialogs.last().toStdString();
    EXPECT_EQ(scriptForm->lasterrorline, -1);
    for (int line = 0; line < 3; ++line)
        EXPECT_FALSE(scriptForm->errormarked(line));
    EXPECT_FALSE(scriptForm->running());
    EXPECT_TRUE(scriptForm->runSpeedButton->isEnabled());
    EXPECT_FALSE(scriptForm->runningbox->isVisible());
    // a script that sleeps is stopped as well
    dialogs.clear();
    QTimer::singleShot(50, [&] { scriptForm->stopButton->click(); });
    run({"sleep(600000);"});
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_EQ(dialogs.last(), "The script was stopped at line 1.");
}

// Right after the start every menu and item whose window exists is enabled (the Script menu's
// window is made after the main window and its menus).
TEST_F(ScriptWindows, TheMenusAreRightFromTheStart) {
    QAction* menu = mainForm->menuaction({"Script"});
    QAction* open = mainForm->menuaction({"Script", "Open scripting"});
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_TRUE(open->isEnabled());
    // nothing changes when the menus are brought up to date
    std::vector<std::pair<QAction*, bool>> states;
    const std::function<void(const QList<QAction*>&)> collect = [&](const QList<QAction*>& actions) {
        for (QAction* a : actions) {
            states.emplace_back(a, a->isEnabled());
            if (a->menu())
                collect(a->menu()->actions());
        }
    };
    collect(mainForm->menuBar()->actions());
    mainForm->updatemenus();
    for (const auto& [action, enabled] : states)
        EXPECT_EQ(action->isEnabled(), enabled) << action->text().toStdString();
    open->trigger();
    EXPECT_TRUE(scriptForm->isVisible());
}

// Redraws of a large graph, also one that grows, are stopped at the redraw in progress: after the
// press of Stop not one more line is written. The box shows within the first moments of the run.
TEST_F(ScriptWindows, ARedrawLoopStopsAtTheRedrawInProgress) {
    const QStringList setup = {"cleargraphic;", "x := vector(20000); y := vector(20000);",
                               "for i := 1 to 20000 do begin x[i] := i; y[i] := sin(i); end;", "i := 0;"};
    const QStringList loops[] = {
        {"drawpoints(x, y, 1);", "while true do begin", "  redraw; i := i + 1; textout(i);", "end;"},
        {"while true do begin", "  drawpoints(x, y, 1); redraw; i := i + 1; textout(i);", "end;"},
    };
    for (const QStringList& loop : loops) {
        dialogs.clear();
        scriptoutputForm->cleartext();
        int linesatstop = -1;
        bool boxshown = false;
        QTimer::singleShot(600, [&] {
            boxshown = scriptForm->runningbox->isVisible();
            linesatstop = scriptoutputForm->Memo1->blockCount();
            scriptForm->stopButton->click();
        });
        run(setup + loop);
        EXPECT_TRUE(boxshown);
        ASSERT_GE(linesatstop, 1);
        EXPECT_LE(scriptoutputForm->Memo1->blockCount(), linesatstop + 1);
        ASSERT_EQ(dialogs.texts.size(), 1u);
        EXPECT_TRUE(dialogs.last().startsWith("The script was stopped at line ")) << dialogs.last().toStdString();
    }
}

// The inverse of a large matrix is stopped inside the inversion: the run looks at its events
// while it inverts, and a Stop pressed then ends the run without the inverse.
TEST_F(ScriptWindows, ALargeInverseIsStoppedInsideTheInversion) {
    int hooks = -1; // consultations of the step hook since the inversion began
    QElapsedTimer pressed;
    const std::function<bool()> hook = scriptForm->Scripter->OnStep;
    // Stop is pressed at the second consultation inside the inversion (not after a fixed time, which
    // a busy machine can stretch past the whole inversion's first steps).
    scriptForm->Scripter->OnStep = [&] {
        if (hooks >= 0 && ++hooks == 2) {
            pressed.start();
            scriptForm->stopButton->click();
        }
        return hook();
    };
    scriptForm->Scripter->DefineMethod("inverting", 0, tkNone, [&](TatVirtualMachine&) { hooks = 0; });
    run({"n := 1500;", "a := array(n, n);", "for i := 1 to n do a[i, i] := 2 + sin(i);", "inverting;", "b := inv(a);",
         "textout('inverted');"});
    scriptForm->Scripter->OnStep = hook;
    EXPECT_GE(hooks, 2);
    ASSERT_TRUE(pressed.isValid());
    EXPECT_LT(pressed.elapsed(), 5000); // generous: the stop itself takes a few milliseconds
    EXPECT_EQ(scriptoutputForm->Memo1->toPlainText(), "");
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_EQ(dialogs.last(), "The script was stopped at line 5.");
}

// A script that opens dialogs in a loop (its own messages and questions, the program's messages
// and questions about what it asks for) is stopped by the "Stop script" button of the dialog.
TEST_F(ScriptWindows, DialogsInALoopOfferStopScript) {
    QTemporaryDir files;
    const QString existing = files.filePath("old.png");
    QFile(existing).open(QIODevice::WriteOnly);
    const QStringList loops[] = {
        {"while true do", "  ShowMessage('Hello');"},
        {"while true do", "  x := MessageDlg('Go on?', mtConfirmation, [mbYes, mbNo], 0);"},
        {"while true do", "  x := MessageDlg('Warning', mtWarning, [mbOK], 0);"},
        {"while true do", "  a := spreadsheet_array;"}, // "No data selected"
        {"while true do", "  try savegraphic('" + existing + "'); except end;"},
    };
    mainForm->document().selection = Tselection{};
    for (const QStringList& loop : loops) {
        dialogs.clear();
        dialogs.answerno();
        dialogs.answerno();
        dialogs.answerstop();
        run(loop);
        ASSERT_EQ(dialogs.requests.size(), 4u) << loop.join(' ').toStdString();
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(dialogs.requests[static_cast<size_t>(i)].stopoffered) << loop.join(' ').toStdString();
        EXPECT_EQ(dialogs.requests[3].kind, TdialogKind::Information);
        EXPECT_FALSE(dialogs.requests[3].stopoffered);
        EXPECT_EQ(dialogs.texts[3], "The script was stopped at line 2.");
        EXPECT_FALSE(scriptForm->running());
    }
    // Dialogs of the program outside a run have no such button.
    dialogs.clear();
    showinformation("Outside");
    EXPECT_FALSE(dialogs.requests[0].stopoffered);
}

// Closing the main window during a run (with Yes to the question on unsaved changes, which the
// cells set by the script bring about) stops the script and ends the program's event loop.
TEST_F(ScriptWindows, QuittingDuringARunEndsTheRunAndTheProgram) {
    mainForm->setdirtyflag(false);
    endprogramwhenmainwindowcloses(*qApp);
    bool closed = false, safety = false;
    int cellsatclose = -1;
    QTimer::singleShot(400, [&] {
        cellsatclose = mainForm->document().cell(4, 3).toInt();
        closed = mainForm->close();
    });
    const int result = runcellloopuntilend(safety);
    EXPECT_FALSE(safety);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(scriptForm->running());
    EXPECT_FALSE(scriptForm->isVisible());
    EXPECT_FALSE(scriptoutputForm->isVisible());
    ASSERT_GE(cellsatclose, 1);
    EXPECT_LE(mainForm->document().cell(4, 3).toInt(), cellsatclose + 1);
    // the question was asked, without a "Stop script" of its own, and nothing else
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.texts[0], "There are unsaved changes. Do you really want to quit?");
    EXPECT_FALSE(dialogs.requests[0].stopoffered);
}

// The window manager's close of the main window during a run, before the "Script running" box
// shows and after: the request is acted on, not dropped. The question on unsaved changes (the cells
// the script set) is asked with No as its default; Yes stops the run and ends the program. While the
// box shows, the output window takes clicks and the script window takes nothing.
TEST_F(ScriptWindows, TheWindowManagersCloseOfTheMainWindowEndsARun) {
    for (const bool beforebox : {true, false}) {
        SCOPED_TRACE(beforebox);
        if (!beforebox) { // a fresh program
            while (!windows.empty())
                windows.pop_back();
            registerscriptwindows();
            windows = createstartupwindows();
        }
        dialogs.clear();
        mainForm->setdirtyflag(false);
        mainForm->show();
        endprogramwhenmainwindowcloses(*qApp);
        scriptForm->runningboxdelay = 300;
        bool sent = false, boxshown = false, safety = false;
        int tabafterclick = -1;
        QStringList scriptafterkey;
        // The close is sent from the step hook, at its first call (the box has not shown yet) or at
        // its first call after the box has shown.
        const std::function<bool()> hook = scriptForm->Scripter->OnStep;
        scriptForm->Scripter->OnStep = [&] {
            if (!sent && (beforebox || scriptForm->runningbox->isVisible())) {
                sent = true;
                boxshown = scriptForm->runningbox->isVisible();
                if (boxshown) {
                    QTabBar* tabs = scriptoutputForm->TabControl1->findChild<QTabBar*>();
                    EXPECT_NE(tabs, nullptr);
                    if (tabs)
                        windowsystemclick(tabs, tabs->tabRect(1).center());
                    tabafterclick = scriptoutputForm->TabControl1->currentIndex();
                    windowsystemkey(scriptForm->TMSFMXMemo1, Qt::Key_X, "x");
                    scriptafterkey = scriptForm->lines();
                }
                windowmanagerclose(mainForm);
            }
            return hook();
        };
        const int result = runcellloopuntilend(safety);
        EXPECT_TRUE(sent);
        EXPECT_EQ(boxshown, !beforebox);
        EXPECT_FALSE(safety);
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(mainForm->isVisible());
        EXPECT_FALSE(scriptForm->running());
        EXPECT_FALSE(scriptForm->isVisible());
        ASSERT_EQ(dialogs.requests.size(), 1u);
        EXPECT_EQ(dialogs.texts[0], "There are unsaved changes. Do you really want to quit?");
        EXPECT_EQ(dialogs.requests[0].value, "no");
        EXPECT_FALSE(dialogs.requests[0].stopoffered);
        if (boxshown) {
            EXPECT_EQ(tabafterclick, 1);
            EXPECT_EQ(scriptafterkey.join('\n').toStdString(),
                      "i := 0;\nwhile true do begin\n  i := i + 1; spreadsheet_set(1, 1, i);\nend;");
        }
    }
}

// The same close answered No: the run has stopped (with the notice of a stop) and the program stays.
TEST_F(ScriptWindows, TheWindowManagersCloseAnsweredNoStopsTheRunAndKeepsTheProgram) {
    mainForm->setdirtyflag(false);
    mainForm->show();
    scriptForm->runningboxdelay = 0;
    dialogs.answerno();
    bool sent = false, ended = false;
    const std::function<bool()> hook = scriptForm->Scripter->OnStep;
    scriptForm->Scripter->OnStep = [&] {
        if (!sent && scriptForm->runningbox->isVisible()) {
            sent = true;
            windowmanagerclose(mainForm);
        }
        return hook();
    };
    QTimer::singleShot(0, [&] {
        scriptForm->execute();
        run({"i := 0;", "while true do begin", "  i := i + 1; spreadsheet_set(1, 1, i);", "end;"});
        ended = true;
        QCoreApplication::exit(0);
    });
    QTimer safetynet;
    safetynet.setSingleShot(true);
    QObject::connect(&safetynet, &QTimer::timeout, [&] {
        scriptForm->stopButton->click();
        QCoreApplication::exit(1);
    });
    safetynet.start(30000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    safetynet.stop();
    EXPECT_TRUE(sent);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(mainForm->isVisible());
    EXPECT_FALSE(scriptForm->running());
    ASSERT_EQ(dialogs.texts.size(), 2u);
    EXPECT_EQ(dialogs.texts[0], "There are unsaved changes. Do you really want to quit?");
    EXPECT_TRUE(dialogs.texts[1].startsWith("The script was stopped at line "));
}

// The "Script running" box is wide enough for its title beside the title bar's buttons.
TEST_F(ScriptWindows, TheRunningBoxFitsItsTitle) {
    const QFontMetrics metrics(QApplication::font());
    EXPECT_GE(scriptForm->runningbox->minimumWidth(),
              metrics.horizontalAdvance(scriptForm->runningbox->windowTitle()) + 3 * metrics.height());
}

TEST_F(ScriptWindows, ScriptsSaveAsUtf8AndOpenByTheirByteOrderMark) {
    const QStringList script = {"// größe", "\ttextout(1);", ""};
    scriptForm->setlines(script);
    ASSERT_TRUE(scriptForm->savescript(path("a.pas")));
    QFile saved(path("a.pas"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("// gr\xc3\xb6\xc3\x9f"
                                          "e\n\ttextout(1);\n\n"));
    scriptForm->setlines({});
    ASSERT_TRUE(scriptForm->loadscript(path("a.pas")));
    EXPECT_EQ(scriptForm->lines(), script);
    // UTF-16 with its byte-order mark
    QFile utf16(path("b.pas"));
    ASSERT_TRUE(utf16.open(QIODevice::WriteOnly));
    const QString text = QStringLiteral("x := 'é';\r\ny := 2;\r\n");
    utf16.write("\xff\xfe", 2);
    utf16.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    utf16.close();
    ASSERT_TRUE(scriptForm->loadscript(path("b.pas")));
    EXPECT_EQ(scriptForm->lines(), QStringList({"x := 'é';", "y := 2;"}));
    // errors are messages, and the editor keeps its text
    EXPECT_FALSE(scriptForm->loadscript(path("missing.pas")));
    EXPECT_TRUE(dialogs.last().startsWith("Cannot open")) << dialogs.last().toStdString();
    EXPECT_FALSE(scriptForm->savescript(path("nofolder/c.pas")));
    EXPECT_EQ(scriptForm->lines(), QStringList({"x := 'é';", "y := 2;"}));
    // through the buttons and the file dialogs
    dialogs.answervalue(path("d.pas"));
    scriptForm->saveSpeedButton->click();
    scriptForm->setlines({"other"});
    dialogs.answervalue(path("d.pas"));
    scriptForm->openSpeedButton->click();
    EXPECT_EQ(scriptForm->lines(), QStringList({"x := 'é';", "y := 2;"}));
}

TEST_F(ScriptWindows, SaveAsksBeforeReplacingAFile) {
    scriptForm->setlines({"textout(1);"});
    expectreplaceasked(dialogs, path("s.pas"), path("s.pas"), [&] { scriptForm->saveSpeedButton->click(); });
    QFile saved(path("s.pas"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "textout(1);\n");
}

// The engine's dialogs go through the program's dialogs, Random draws from the platform generator
// and numbers are written with the program's decimal separator.
TEST_F(ScriptWindows, EngineServicesAreThePrograms) {
    setplatformseed(42);
    const double first = platformrandom();
    setplatformseed(42);
    setdecimalseparator(',');
    dialogs.answeryes(); // the message's OK
    dialogs.answerno();
    dialogs.answeryes();
    run({"ShowMessage('hello');", "textout(MessageDlg('Go on?', mtConfirmation, [mbYes, mbNo], 0));",
         "textout(MessageDlg('Sure?', mtWarning, [mbOK, mbCancel], 0));", "x := Random;", "textout(x);"});
    ASSERT_EQ(dialogs.texts.size(), 3u);
    EXPECT_EQ(dialogs.requests[0].kind, TdialogKind::Information);
    EXPECT_EQ(dialogs.texts[0], "hello");
    EXPECT_EQ(dialogs.texts[1], "Go on?");
    const QStringList lines = scriptoutputForm->Memo1->toPlainText().split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "7"); // mrNo
    EXPECT_EQ(lines[1], "1"); // mrOk
    EXPECT_EQ(lines[2], QString::number(first, 'g', 15).replace(u'.', u','));
}

// Empty, single and missing values reach every drawing routine and the redraw without harm.
TEST_F(ScriptWindows, OddInputsDrawWithoutHarm) {
    run({"cleargraphic;", "e := vector(0); o := vector(1); m := vector(3);", "for i := 1 to 3 do m[i] := 2147483647;",
         "drawpoints(e, e, 1); drawpoints(m, m, 1); drawsymbols(o, o, 2, 5);", "drawconvexhull(e, e, 1);",
         "drawconvexhull(o, o, 1); drawconvexhull(m, m, 1);", "drawhistogram(e, 5, 1, true);",
         "drawhistogram(o, 5, 1, true);", "drawbars(e, 1); drawbars(m, 2);", "drawboxplot(e, 1, true);",
         "drawboxplot(m, 2, true);", "drawrose(e, 8, true, true); drawrose(m, 8, false, true);",
         "drawmatrix(array(0, 0), true); drawmatrix(array(1, 1), false);", "drawellipse(0, 0, 0, 0, 0, 0);",
         "drawrectangle(1, 2147483647, 0, 1, 1);", "drawtext(2147483647, 1, 'x', 3);", "redraw;", "tablesize(0, 0);"});
    for (const QString& t : dialogs.texts) // messages of the graph routines only, no run-time error
        EXPECT_FALSE(t.contains("; Line ")) << t.toStdString();
    EXPECT_EQ(scriptoutputForm->tablerowcount(), 0);
}

TEST_F(ScriptWindows, OutputGraphRangesAndFiles) {
    TscriptoutputForm& out = *scriptoutputForm;
    out.resize(568, 418);
    // a 2 x 3 matrix: x 0..3, y -2..0, the colour range of the present values
    const TarrayDD m = {{}, {0, 1, MISSING, 3}, {0, -4, 5, 6}};
    out.drawmatrix(m, 2, 3, false);
    EXPECT_EQ(out.grc->xscalestart, 0);
    EXPECT_EQ(out.grc->xscaleend, 3);
    EXPECT_EQ(out.grc->yscalestart, -2);
    EXPECT_EQ(out.grc->yscaleend, 0);
    EXPECT_EQ(out.grc->colorscalemin, -4);
    EXPECT_EQ(out.grc->colorscalemax, 6);
    out.cleargraphic();
    out.drawmatrix({{}, {0, 2e6, 3e6}}, 1, 2, true);
    EXPECT_EQ(out.grc->colorscalemin, 999999);
    EXPECT_EQ(out.grc->colorscalemax, 3e6);
    // setaxes holds during the run; its end scales to the objects
    run({"cleargraphic;", "drawline(1, 2, 5, 10, 1);", "setaxes(-100, 100, -100, 100);", "keepx := 1;"});
    EXPECT_LT(out.grc->xscaleend, 100);
    EXPECT_GE(out.grc->xscaleend, 5);
    // files: SVG and PDF documents by the extension in any case, bitmaps by their format
    dialogs.clear();
    const QString svg = path("g.SVG"), pdf = path("g.pdf"), png = path("g.png");
    run({"drawpoints(3, 4, 2);", "drawtext(2, 3, 'label', 0);", "savegraphic('" + svg + "');",
         "savegraphic('" + pdf + "');", "savegraphic('" + png + "');"});
    ASSERT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
    QFile s(svg), p(pdf);
    ASSERT_TRUE(s.open(QIODevice::ReadOnly));
    ASSERT_TRUE(p.open(QIODevice::ReadOnly));
    EXPECT_TRUE(s.readAll().contains("<svg"));
    EXPECT_TRUE(p.readAll().startsWith("%PDF-"));
    EXPECT_FALSE(QImage(png).isNull());
    if (!QStandardPaths::findExecutable("rsvg-convert").isEmpty())
        EXPECT_EQ(QProcess::execute("rsvg-convert", {"-o", path("check.png"), svg}), 0);
    if (!QStandardPaths::findExecutable("qpdf").isEmpty())
        EXPECT_EQ(QProcess::execute("qpdf", {"--check", pdf}), 0);
    // another run asks before replacing; No leaves the file as it is
    dialogs.answerno();
    run({"savegraphic('" + png + "');"});
    ASSERT_EQ(dialogs.texts.size(), 2u);
    EXPECT_EQ(dialogs.texts[0], png + " already exists. Do you want to replace it?");
    EXPECT_TRUE(dialogs.texts[1].startsWith("The graphic was not saved"));
    // Copy takes the visible tab
    out.TabControl1->setCurrentIndex(2);
    out.tablesize(1, 2);
    out.tableout(0, 1, QStringLiteral("b"));
    out.copyButtonClick();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "\tb\n");
    // Print asks for the printer of the visible tab (cancelled here); Graph settings opens the
    // graph's preferences
    dialogs.clear();
    dialogs.answercancel();
    out.printButton->click();
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].kind, TdialogKind::Print);
    out.graphsetButton->click();
    ASSERT_TRUE(out.grc->prefForm);
    EXPECT_TRUE(qobject_cast<QWidget*>(out.grc->prefForm.data())->isVisible());
}

// ---- a run and its document ----

// The whole grid as text: its size, then every cell, row numbers and attributes included.
std::string gridtext(const Tdocument& doc) {
    QStringList out{QStringLiteral("%1 x %2").arg(doc.rowcount()).arg(doc.colcount())};
    for (int r = 0; r < doc.rowcount(); ++r) {
        QStringList row;
        for (int c = 0; c < doc.colcount(); ++c)
            row << doc.cell(c, r);
        out << row.join(u'\t');
    }
    return out.join(u'\n').toStdString();
}

// Data column 7 (grid column 10), rows 1-30, as a script writes them: how many from the top are
// set, and whether they hold 1, 2, ... in turn.
int scriptcells(const Tdocument& doc, bool& inturn) {
    int n = 0;
    inturn = true;
    for (int row = 1; row <= 30 && !doc.cell(10, row + 2).isEmpty(); ++row, ++n)
        inturn = inturn && doc.cell(10, row + 2) == QString::number(row);
    return n;
}

class ScriptRunDocument : public ScriptWindows {
protected:
    void SetUp() override {
        ScriptWindows::SetUp();
        scriptForm->runningboxdelay = 0;
        Tdocument& doc = mainForm->document();
        // a saved table with column 7 of its own
        for (int row = 1; row <= 30; ++row)
            doc.setcell(10, row + 2, QStringLiteral("own%1").arg(row));
        doc.setcell(4, 3, QStringLiteral("b"));
        ASSERT_EQ(mainForm->writeTavo(path("b.dat")), 0);
        mainForm->openfile(path("b.dat"));
        owntext = gridtext(doc);
        // the document the run starts on: a saved table, column 7 empty
        for (int row = 1; row <= 30; ++row)
            doc.setcell(10, row + 2, QString());
        doc.setcell(4, 3, QStringLiteral("a"));
        ASSERT_EQ(mainForm->writeTavo(path("a.dat")), 0);
        mainForm->openfile(path("a.dat"));
        ASSERT_FALSE(mainForm->dirtyflag());
        starttext = gridtext(doc);
        dialogs.clear();
    }
    // Runs the script that writes column 7, rows 1-30 in turn with pauses; at the step hook calls
    // after the script has written a given number of cells the actions are posted as events of the
    // program's loop, which run while the run goes on.
    void runwriting(int pause, const std::vector<std::pair<int, std::function<void()>>>& actions) {
        size_t next = 0;
        const std::function<bool()> hook = scriptForm->Scripter->OnStep;
        scriptForm->Scripter->OnStep = [&] {
            bool inturn = false;
            if (next < actions.size() && scriptcells(mainForm->document(), inturn) >= actions[next].first)
                QTimer::singleShot(0, actions[next++].second);
            return hook();
        };
        run({"for i := 1 to 30 do begin", "  spreadsheet_set(i, 7, i);", QStringLiteral("  sleep(%1);").arg(pause),
             "end;"});
        scriptForm->Scripter->OnStep = hook;
        EXPECT_EQ(next, actions.size());
    }
    void trigger(const QStringList& path) {
        QAction* a = mainForm->menuaction(path);
        ASSERT_NE(a, nullptr);
        a->trigger();
    }
    std::string owntext, starttext;
};

// File > Open and File > New during a run, on a saved document: the run stops first, the cells it
// set count as changes (the question is asked) and are one undo step; the new document gets none of
// them, is unchanged, and Undo and Redo go between the two documents as recorded.
TEST_F(ScriptRunDocument, OpenAndNewDuringARunStopItFirst) {
    Tdocument fresh;
    fresh.initializeGrid();
    const std::string newtext = gridtext(fresh);
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "Open" : "New");
        Tdocument& doc = mainForm->document();
        int atcommand = -1;
        runwriting(10, {{5, [&] {
                             bool inturn = false;
                             atcommand = scriptcells(doc, inturn);
                             if (open)
                                 dialogs.answervalue(path("b.dat"));
                             trigger({"File", open ? "Open ..." : "New"});
                         }}});
        EXPECT_FALSE(scriptForm->running());
        EXPECT_EQ(std::count(dialogs.texts.begin(), dialogs.texts.end(),
                             "There are unsaved changes. Do you really want to delete all?"),
                  1);
        EXPECT_TRUE(dialogs.last().startsWith("The script was stopped at line ")) << dialogs.last().toStdString();
        EXPECT_EQ(gridtext(doc), open ? owntext : newtext);
        EXPECT_EQ(mainForm->dirtyflag(), !open); // a new document is untitled and changed
        // one step back: the document the run started on, with every cell the run set
        mainForm->undo();
        bool inturn = false;
        ASSERT_GE(atcommand, 5);
        EXPECT_EQ(scriptcells(doc, inturn), atcommand);
        EXPECT_TRUE(inturn);
        mainForm->redo();
        EXPECT_EQ(gridtext(doc), open ? owntext : newtext);
        mainForm->undo();
        doc.undostatelist.resize(static_cast<size_t>(doc.undopt) + 1); // the next pass starts here
        for (int row = 1; row <= 30; ++row)
            doc.setcell(10, row + 2, QString());
        EXPECT_EQ(gridtext(doc), starttext);
        mainForm->openfile(path("a.dat"));
        dialogs.clear();
    }
}

// An edit during a run: the cells the script set so far become a step before it; Undo during the
// run waits, with a message, so that nothing of the run is lost; after the run Undo and Redo walk
// the steps exactly: the run's later cells, the edit, the run's earlier cells.
TEST_F(ScriptRunDocument, AnEditAndUndoDuringARunKeepTheScriptsCells) {
    Tdocument& doc = mainForm->document();
    runwriting(10, {{12, [&] { doc.setData(doc.index(2, 4), QStringLiteral("999"), Qt::EditRole); }},
                    {18, [&] {
                         trigger({"Edit", "Undo"});
                     }}});
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_EQ(dialogs.texts[0], "Undo waits until the script has ended: stop the script first.");
    bool inturn = false;
    EXPECT_EQ(scriptcells(doc, inturn), 30);
    EXPECT_TRUE(inturn);
    EXPECT_EQ(doc.cell(5, 3), "999");
    EXPECT_TRUE(mainForm->dirtyflag());
    const std::string endtext = gridtext(doc);

    mainForm->undo(); // the cells after the edit
    const int beforeedit = scriptcells(doc, inturn);
    EXPECT_GE(beforeedit, 12);
    EXPECT_LT(beforeedit, 18);
    EXPECT_TRUE(inturn);
    EXPECT_EQ(doc.cell(5, 3), "999");
    mainForm->undo(); // the edit
    EXPECT_EQ(scriptcells(doc, inturn), beforeedit);
    EXPECT_EQ(doc.cell(5, 3), "");
    mainForm->undo(); // the cells before the edit
    EXPECT_EQ(gridtext(doc), starttext);
    for (int i = 0; i < 3; ++i)
        mainForm->redo();
    EXPECT_EQ(gridtext(doc), endtext);
    ASSERT_EQ(dialogs.texts.size(), 1u);
}

// Undo as soon as the run's box goes (while the output graph is redrawn): it takes back exactly the
// cells the run set, and Redo brings them back.
TEST_F(ScriptRunDocument, UndoJustAfterTheRunTakesBackItsCells) {
    Tdocument& doc = mainForm->document();
    bool undone = false;
    // Ctrl+Z as soon as the box goes
    struct Thidewatch : QObject {
        std::function<void()> onhide;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Hide && onhide)
                std::exchange(onhide, nullptr)();
            return false;
        }
    } watch;
    watch.onhide = [&] {
        QTimer::singleShot(0, [&] {
            undone = true;
            trigger({"Edit", "Undo"});
        });
    };
    runwriting(10, {{30, [&] { scriptForm->runningbox->installEventFilter(&watch); }}});
    QCoreApplication::processEvents();
    EXPECT_TRUE(undone);
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
    EXPECT_EQ(gridtext(doc), starttext);
    mainForm->redo();
    bool inturn = false;
    EXPECT_EQ(scriptcells(doc, inturn), 30);
    EXPECT_TRUE(inturn);
    mainForm->redo();
    EXPECT_EQ(dialogs.last(), "Cannot redo");
}

// The script window from the keyboard: F9 runs, Ctrl+O opens, Ctrl+S saves, Ctrl+N empties the
// editor (its Undo brings the text back), Ctrl+F4 closes; the tooltips name the keys; Tab stays a
// character of the script, and Ctrl+Tab moves to the buttons with the focus frame shown.
TEST_F(ScriptWindows, EveryCommandOfTheScriptWindowHasAKey) {
    scriptForm->execute();
    ASSERT_TRUE(QTest::qWaitForWindowActive(scriptForm));
    QsciScintilla* editor = scriptForm->TMSFMXMemo1;
    editor->setFocus();
    const std::pair<QPushButton*, QString> tips[] = {
        {scriptForm->runSpeedButton, "Run (F9)"},       {scriptForm->openSpeedButton, "Open (Ctrl+O)"},
        {scriptForm->saveSpeedButton, "Save (Ctrl+S)"}, {scriptForm->closeSpeedButton, "Close (Ctrl+F4)"},
        {scriptForm->copySpeedButton, "Copy (Ctrl+C)"}, {scriptForm->pasteSpeedButton, "Paste (Ctrl+V)"},
        {scriptForm->undoSpeedButton, "Undo (Ctrl+Z)"}, {scriptForm->redoSpeedButton, "Redo (Ctrl+Y)"}};
    for (const auto& [button, tip] : tips) {
        EXPECT_EQ(button->toolTip(), tip);
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << tip.toStdString();
    }

    scriptForm->setlines({"textout(6 * 7);"});
    windowsystemkey(editor, Qt::Key_F9, QString());
    EXPECT_EQ(scriptoutputForm->Memo1->toPlainText(), "42");
    scriptForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(scriptForm));

    dialogs.answervalue(path("keys.pas"));
    windowsystemkey(editor, Qt::Key_S, QStringLiteral("\x13"), Qt::ControlModifier);
    QFile saved(path("keys.pas"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "textout(6 * 7);\n");
    windowsystemkey(editor, Qt::Key_N, QStringLiteral("\x0e"), Qt::ControlModifier);
    EXPECT_EQ(scriptForm->lines(), QStringList{""});
    windowsystemkey(editor, Qt::Key_Z, QStringLiteral("\x1a"), Qt::ControlModifier);
    EXPECT_EQ(scriptForm->lines(), QStringList{"textout(6 * 7);"});
    scriptForm->setlines({"x"});
    dialogs.answervalue(path("keys.pas"));
    windowsystemkey(editor, Qt::Key_O, QStringLiteral("\x0f"), Qt::ControlModifier);
    EXPECT_EQ(scriptForm->lines(), QStringList{"textout(6 * 7);"});

    scriptForm->setlines({"x"});
    editor->setCursorPosition(0, 0);
    windowsystemkey(editor, Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(scriptForm->lines(), QStringList{"    x"});
    EXPECT_EQ(QApplication::focusWidget(), editor);
    windowsystemkey(editor, Qt::Key_Tab, QString(), Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), scriptForm->runSpeedButton);
    EXPECT_TRUE(scriptForm->testAttribute(Qt::WA_KeyboardFocusChange));
    windowsystemkey(editor, Qt::Key_Tab, QString());
    EXPECT_EQ(QApplication::focusWidget(), scriptForm->openSpeedButton);
    EXPECT_EQ(scriptForm->lines(), QStringList{"    x"});
    for (int i = 0; i < 7; ++i) // round the buttons back to the editor
        windowsystemkey(editor, Qt::Key_Tab, QString());
    EXPECT_EQ(QApplication::focusWidget(), editor);
    windowsystemkey(editor, Qt::Key_Backtab, QString(), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), scriptForm->redoSpeedButton);

    windowsystemkey(editor, Qt::Key_F4, QString(), Qt::ControlModifier);
    EXPECT_FALSE(scriptForm->isVisible());
}

} // namespace
