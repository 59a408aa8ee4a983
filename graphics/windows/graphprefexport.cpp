// The Export group of the graph preferences window: the graph saved as SVG, PDF or a bitmap file,
// put into the graphics basket, or its confidence ellipses saved as text.

#include <QComboBox>
#include <QFile>
#include <QFileInfo>

#include "graphics/graphmodel.h"
#include "graphics/graphrender.h"
#include "graphics/windows/basketUnit.h"
#include "graphics/windows/graphexport.h"
#include "graphics/windows/graphprefUnit.h"
#include "platform/dialogs.h"
#include "platform/savefile.h"

namespace {

// The folders of the last exports, for this run only.
QString& lastexportfolder() {
    static QString folder;
    return folder;
}

} // namespace

void TgraphprefForm::expImageButtonClick() {
    const int format = ComboBox1->currentIndex();
    if (format < 0 || format >= exportformatcount || !mygrc->bitmap)
        return;
    const QString filename = askexportfile(format, ComboBox1->currentText(), lastexportfolder());
    if (filename.isEmpty())
        return;
    lastexportfolder() = QFileInfo(filename).absolutePath();
    QString error;
    bool ok;
    if (format == 0)
        ok = savegraphsvg(mygrc, filename, error);
    else if (format == 1)
        ok = savegraphpdf(mygrc, filename, error);
    else
        ok = savebitmapfile(*mygrc->bitmap, filename, error);
    if (!ok)
        showerror(error);
    if (QWidget* box = paintbox())
        box->update();
}

void TgraphprefForm::basketButtonClick() {
    QString name = mygrc->name;
    if (!inputquery(QStringLiteral("Add to basket"), QStringLiteral("Name of graphic:"), name))
        return;
    mygrc->name = name;
    if (basketForm)
        basketForm->add(mygrc);
}

void TgraphprefForm::expEllipsButtonClick() {
    const QString filename = getsavefilename(QStringLiteral("Save ellipses"), lastexportfolder(), QString(),
                                             {QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")});
    if (filename.isEmpty() || !confirmreplace(filename))
        return;
    lastexportfolder() = QFileInfo(filename).absolutePath();
    const QByteArray bytes = ellipselines(mygrc).toUtf8();
    savefileshowingerror(filename, [&](QIODevice& file) { return file.write(bytes) == bytes.size(); });
}
