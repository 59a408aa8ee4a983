#include "app/startup.h"

#include <QApplication>
#include <QMainWindow>

int runtavo(QApplication& application) {
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Untitled"));
    w.show();
    return application.exec();
}
