/*
 * Holds the global pointers to the start-up windows and the factories through which other
 * libraries supply the script and chart windows. A factory has to be set before the windows are
 * made, since makestratchartform looks for it only when called.
 */
#include "app/startupwindows.h"

#include <QPointer>

TexpressionForm* expressionForm = nullptr;
TimportsettingsForm* importsettingsForm = nullptr;
TstratchartForm* stratchartForm = nullptr;
TscriptForm* scriptForm = nullptr;
TscriptoutputForm* scriptoutputForm = nullptr;
TOSmapsForm* OSmapsForm = nullptr;

namespace {
// A static inside a function is built on first use, so a factory can be set even during static
// initialisation.
Tscriptwindowsfactory& scriptfactory() {
    static Tscriptwindowsfactory factory;
    return factory;
}
// QPointer turns null when the window is destroyed, so scriptformwidget returns no dangling
// pointer.
QPointer<QWidget>& scriptwidget() {
    static QPointer<QWidget> window;
    return window;
}
} // namespace

void setscriptwindowsfactory(Tscriptwindowsfactory factory) { scriptfactory() = std::move(factory); }
const Tscriptwindowsfactory& scriptwindowsfactory() { return scriptfactory(); }
QWidget* scriptformwidget() { return scriptwidget().data(); }
void setscriptformwidget(QWidget* window) { scriptwidget() = window; }

TstartupWindow::TstartupWindow(const QString& title, QWidget* parent) : QWidget(parent) {
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

namespace {
// The chart window's placeholder while the stratigraphy library is not linked in.
class Tstratchartplaceholder final : public TstratchartForm {
public:
    bool placeholder() const override { return true; }
};

std::function<std::unique_ptr<TstratchartForm>()>& stratchartfactory() {
    static std::function<std::unique_ptr<TstratchartForm>()> factory;
    return factory;
}
} // namespace

void setstratchartfactory(std::function<std::unique_ptr<TstratchartForm>()> factory) {
    stratchartfactory() = std::move(factory);
}

std::unique_ptr<TstratchartForm> makestratchartform() {
    // An empty std::function tests false, which selects the placeholder.
    if (stratchartfactory())
        return stratchartfactory()();
    return std::make_unique<Tstratchartplaceholder>();
}
