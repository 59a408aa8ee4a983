// Program entry: creates the windows that live for the whole run and runs the event loop.
#pragma once

class QApplication;

int runtavo(QApplication& application);
