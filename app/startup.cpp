#include "app/startup.h"

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QIcon>
#include <QStringList>

#include "app/aboutUnit.h"
#include "app/formregistry.h"
#include "app/importfileUnit.h"
#include "app/mainUnit.h"
#include "app/osmapsUnit.h"
#include "app/startupwindows.h"
#include "graphics/windows/basketUnit.h"
#include "graphics/windows/graphprefUnit.h"
#include "platform/appfont.h"
#include "platform/dialogs.h"

namespace {
template <typename T>
T* create(std::vector<std::unique_ptr<QWidget>>& windows, T*& global, std::unique_ptr<T> w = nullptr) {
    if (!w)
        w = std::make_unique<T>();
    global = w.get();
    // The global instance is cleared when its window goes, so no stale pointer survives it.
    T** instance = &global;
    QObject::connect(w.get(), &QObject::destroyed, [instance, window = w.get()] {
        if (*instance == window)
            *instance = nullptr;
    });
    windows.push_back(std::move(w));
    return global;
}
} // namespace

void registerappforms() {
    registerformclass<TaboutForm>();
    registerimportfileform();
}

std::vector<std::unique_ptr<QWidget>> createstartupwindows() {
    registerappforms();
    installgraphprefform();
    std::vector<std::unique_ptr<QWidget>> windows;
    create(windows, mainForm);
    create(windows, expressionForm);
    create(windows, basketForm);
    create(windows, importsettingsForm);
    create(windows, stratchartForm, makestratchartform());
    if (scriptwindowsfactory()) {
        setscriptformwidget(scriptwindowsfactory()(windows));
    } else { // placeholders in their places; the Script menu stays disabled
        windows.push_back(std::make_unique<TstartupPlaceholder>(QStringLiteral("Scripting")));
        windows.push_back(std::make_unique<TstartupPlaceholder>(QStringLiteral("Script output")));
    }
    create(windows, OSmapsForm);
    // The menus were set up with the main window, before the other start-up windows existed.
    mainForm->updatemenus();
    return windows;
}

void opencommandlinefile(const QStringList& arguments) {
    if (arguments.size() > 1 && mainForm)
        mainForm->openfile(arguments.at(1));
}

void endprogramwhenmainwindowcloses(QCoreApplication& application) {
    QObject::connect(mainForm, &TmainForm::closed, &application, &QCoreApplication::quit, Qt::QueuedConnection);
}

void endprogrampromptly(int graceperiod, std::function<void()> abandon) {
    TmainForm* const form = mainForm;
    QObject::connect(form, &TmainForm::closed, form, [form, graceperiod, abandon = std::move(abandon)] {
        // fires only while events still run after the close
        QTimer::singleShot(graceperiod, form, abandon);
    });
}

void endprocessnow() {
    std::fflush(nullptr);
    std::_Exit(0);
}

namespace {

// Marks each window as shown to a keyboard user, so that focus frames are drawn from the start.
class Tfocusframes : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow())
                w->setAttribute(Qt::WA_KeyboardFocusChange);
        }
        return false;
    }
};

} // namespace

QObject* showfocusframes(QApplication& application) {
    auto* filter = new Tfocusframes(&application);
    application.installEventFilter(filter);
    return filter;
}

int runtavo(QApplication& application) {
    QApplication::setApplicationName(QStringLiteral("Tavo"));
    QApplication::setApplicationVersion(QStringLiteral("0.1"));
    QApplication::setWindowIcon(QIcon(tavoicon(64)));
    installinterfacefont();
    installnumlibmessages();
    installnumlibkeepalive();
    std::vector<std::unique_ptr<QWidget>> windows = createstartupwindows();
    endprogramwhenmainwindowcloses(application);
    endprogrampromptly(200, endprocessnow);
    showfocusframes(application);
    mainForm->show();
    opencommandlinefile(QApplication::arguments());
    const int result = application.exec();
    // The other windows go before the main window that owns the document.
    while (!windows.empty())
        windows.pop_back();
    return result;
}
