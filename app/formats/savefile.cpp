/*
 * Writes a file through QSaveFile, so that the target keeps its old contents unless the write
 * callback succeeds and the commit goes through; in the other cases error receives the text to
 * show.
 */
#include "app/formats/savefile.h"

#include <new>

#include <QDir>
#include <QSaveFile>

bool savefile(const QString& FileName, const std::function<bool(QIODevice&)>& write, QString& error) {
    const QString shown = QDir::toNativeSeparators(FileName);
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Cannot create file \"%1\". %2").arg(shown, file.errorString());
        return false;
    }
    bool written = false;
    try {
        written = write(file);
    } catch (const std::bad_alloc&) {
        file.cancelWriting();
        error = QStringLiteral("Cannot write file \"%1\". Not enough memory").arg(shown);
        return false;
    }
    // A false from write skips commit, and the destructor of file then discards the temporary
    // data.
    if (!written || !file.commit()) {
        error = QStringLiteral("Cannot write file \"%1\". %2").arg(shown, file.errorString());
        return false;
    }
    return true;
}
