// The windows that live for the whole run besides the main window. Each is created hidden at
// start-up; closing one only hides it. Until a window's own module exists it stands here as a
// placeholder, and the menus treat it as not built.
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

class TstartupPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit TstartupPlaceholder(const QString& title, QWidget* parent = nullptr);
    // True while the window is only a placeholder.
    virtual bool placeholder() const { return true; }
};

class TstratchartForm : public TstartupPlaceholder {
    Q_OBJECT
public:
    TstratchartForm() : TstartupPlaceholder(QStringLiteral("Stratigraphic chart")) {}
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
