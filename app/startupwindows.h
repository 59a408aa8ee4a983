// The windows that live for the whole run besides the main window. Each is created hidden at
// start-up; closing one only hides it. A window whose library is not linked in has a placeholder
// in its place, and the menus treat it as not built.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QWidget>

#include "app/expressionUnit.h"
#include "app/importsettingsUnit.h"
#include "app/stratchartmodel.h"
// The graphics basket (basketForm) is built in the graphics windows library.
#include "graphics/windows/basketUnit.h"

// The base of the start-up windows: titled, and kept (not deleted) when closed.
class TstartupWindow : public QWidget {
    Q_OBJECT
public:
    explicit TstartupWindow(const QString& title, QWidget* parent = nullptr);
    // True for a placeholder that stands in for a window whose library is not linked in.
    virtual bool placeholder() const { return false; }
};

// The stand-in for a start-up window whose library is not linked in; the menus treat it as not built.
class TstartupPlaceholder final : public TstartupWindow {
    Q_OBJECT
public:
    using TstartupWindow::TstartupWindow;
    bool placeholder() const override { return true; }
};

// The stratigraphic chart window as the main window and its file reader and writer reach it.
class TstratchartForm : public TstartupWindow {
    Q_OBJECT
public:
    TstratchartForm() : TstartupWindow(QStringLiteral("Stratigraphic chart")) {}
    // The chart's settings and panels (saved with the native data file).
    Tstratchartmodel chart;
    // Called once the native file reader has put a chart into `chart`.
    virtual void takechart() {}
};

// The maker of the real chart window, installed by its library before start-up; without one the
// placeholder stands.
void setstratchartfactory(std::function<std::unique_ptr<TstratchartForm>()> factory);
std::unique_ptr<TstratchartForm> makestratchartform();

// The script window and the script output window belong to the script library, which builds on
// this one: it installs their factory before start-up (registerscriptwindows). The factory creates
// both, sets scriptForm and scriptoutputForm, appends them to the start-up windows and returns the
// script window. Without a factory two placeholders stand in their places and the Script menu stays
// disabled.
class TscriptForm;
class TscriptoutputForm;
using Tscriptwindowsfactory = std::function<QWidget*(std::vector<std::unique_ptr<QWidget>>& windows)>;
void setscriptwindowsfactory(Tscriptwindowsfactory factory);
const Tscriptwindowsfactory& scriptwindowsfactory();
// The script window as the menus reach it; null while there is none.
QWidget* scriptformwidget();
void setscriptformwidget(QWidget* window);

// The map window (app/osmapsUnit.h).
class TOSmapsForm;

extern TexpressionForm* expressionForm;
extern TimportsettingsForm* importsettingsForm;
extern TstratchartForm* stratchartForm;
extern TscriptForm* scriptForm;
extern TscriptoutputForm* scriptoutputForm;
extern TOSmapsForm* OSmapsForm;
