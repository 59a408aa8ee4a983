// Reading the text of the clipboard into the grid's rows and cells.
#pragma once

#include <vector>

#include <QString>
#include <QStringList>

// Splits clipboard text into rows of cells (see mainEdit.cpp for the rules of quoted cells); one
// pass over the text.
std::vector<QStringList> splitclipboard(const QString& text);
