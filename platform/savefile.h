// Saving without risk to the previous file: the data go to a temporary file in the same folder,
// which replaces the target (keeping its permissions) only when everything was written.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QByteArray>

#include <QString>

class QIODevice;

// Runs write on the temporary file and, when it returns true, puts the file in place of FileName.
// On any failure the old file stays as it was and error holds the message to show.
bool savefile(const QString& FileName, const std::function<bool(QIODevice&)>& write, QString& error);
// savefile, showing the error when it fails: 0 when written, otherwise 1.
int savefileshowingerror(const QString& FileName, const std::function<bool(QIODevice&)>& write);

// Writes several files together: each goes to a temporary file first, and only when every one of
// them was written completely do they replace their targets. On a failure no target is touched
// and error holds the message.
bool savefiles(const std::vector<std::pair<QString, QByteArray>>& files, QString& error);
