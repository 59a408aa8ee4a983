// The windows that live for the whole run besides the main window. Each is created hidden at
// start-up; closing one only hides it. Until a window's own module exists it stands here as a
// placeholder, and the menus treat it as not built.
#pragma once

#include <functional>
#include <memory>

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

class TscriptForm : public TstartupPlaceholder {
    Q_OBJECT
public:
    TscriptForm() : TstartupPlaceholder(QStringLiteral("Script")) {}
};

class TscriptoutputForm : public TstartupPlaceholder {
    Q_OBJECT
public:
    TscriptoutputForm() : TstartupPlaceholder(QStringLiteral("Script output")) {}
};

// The map window (app/osmapsUnit.h).
class TOSmapsForm;

extern TexpressionForm* expressionForm;
extern TimportsettingsForm* importsettingsForm;
extern TstratchartForm* stratchartForm;
extern TscriptForm* scriptForm;
extern TscriptoutputForm* scriptoutputForm;
extern TOSmapsForm* OSmapsForm;
