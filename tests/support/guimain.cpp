// Test entry for tests that need a QApplication. Tests run with the offscreen platform unless
// another one is asked for (the OpenGL tests run under xvfb-run with xcb).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include <unistd.h>

#include "platform/appfont.h"

// Under the sanitizers: the browser engine behind the help window frees some objects through a base
// type and, like the font configuration library, keeps some allocations to the end; neither is our
// code.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString dir = QDir::tempPath() + QStringLiteral("/tavo-test-runtime");
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
    }
    // The help window's browser engine: contexts shared, and no sandbox when running as root.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication application(argc, argv);
    // The program's font, which the window layouts assume.
    installinterfacefont();
    return RUN_ALL_TESTS();
}
