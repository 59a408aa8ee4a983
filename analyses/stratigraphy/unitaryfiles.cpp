// The unitary associations window's files: the two input tables as text files, the UA table as
// SVG, and the opening of a contradiction's details.

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QIODevice>

#include "analyses/stratigraphy/uacontdetailUnit.h"
#include "analyses/stratigraphy/uatables.h"
#include "analyses/stratigraphy/unitaryUnit.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"
#include "platform/savefile.h"

namespace {

// A save dialog that asks before replacing an existing file; empty when cancelled.
QString uasavename(const QString& caption, const QStringList& filters, const QString& extension) {
    QString name = getsavefilename(caption, QString(), QString(), filters);
    if (name.isEmpty())
        return name;
    if (!extension.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += u'.' + extension;
    if (!confirmreplace(name))
        return QString();
    return name;
}

// Writes text to the file (through a temporary file); shows the error when it fails.
void uawritefile(const QString& name, const std::string& text) {
    savefileshowingerror(name, [&](QIODevice& out) {
        return out.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
    });
}

} // namespace

void TunitaryForm::loadtable(TresultGrid* grid, int fields) {
    const QString name = getopenfilename(QStringLiteral("Open"), QString(),
                                         {QStringLiteral("All files (*.*)"), QStringLiteral("Text files (*.txt)")});
    if (name.isEmpty())
        return;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        showerror(QStringLiteral("Could not open file"));
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        showerror(QStringLiteral("Could not open file"));
        return;
    }
    const auto rows = uareadtablefile(bytes.toStdString(), fields);
    // The table is emptied first: the file's rows replace whatever it held.
    grid->beginupdate();
    QStringList header;
    for (int f = 0; f < fields; ++f)
        header << grid->cells(f, 0);
    grid->clear();
    grid->setrowcount(std::max<int>(2, static_cast<int>(rows.size()) + 1));
    for (int f = 0; f < fields; ++f)
        grid->setcell(f, 0, header[f]);
    for (size_t r = 0; r < rows.size(); ++r)
        for (int f = 0; f < fields; ++f)
            grid->setcell(f, static_cast<int>(r) + 1, QString::fromStdString(rows[r][static_cast<size_t>(f)]));
    grid->endupdate();
}

void TunitaryForm::savetable(const TresultGrid* grid, int fields) {
    const QString name = uasavename(QStringLiteral("Save"), {QStringLiteral("Text (*.txt)")}, QString());
    if (name.isEmpty())
        return;
    uawritefile(name, uawritetablefile(tablerows(grid, fields), fields));
}

void TunitaryForm::hardsuperpos_loadButtonClick() { loadtable(hardsuperposGrid, 2); }
void TunitaryForm::hardsuperpos_saveButtonClick() { savetable(hardsuperposGrid, 2); }
void TunitaryForm::loadmarkerButtonClick() { loadtable(markerGrid, 3); }
void TunitaryForm::savemarkerButtonClick() { savetable(markerGrid, 3); }

void TunitaryForm::uasaveButtonClick() {
    const int U = static_cast<int>(uacodes.size()) - 1, n = uaGrid->colcount() - 3;
    if (U < 1 || n < 1)
        return; // no UA table drawn yet
    const QString name =
        uasavename(QStringLiteral("Save as SVG"), {QStringLiteral("SVG (*.svg)")}, QStringLiteral("svg"));
    if (name.isEmpty())
        return;
    std::vector<std::string> headers;
    for (int j = 1; j <= n; ++j)
        headers.push_back(uaGrid->cells(j + 2, 0).toStdString());
    uawritefile(name, uatablesvg(headers, uacodes, U, n, uadiscontinuities));
}

void TunitaryForm::contrasGridCellAnchorClick(const QString& target) {
    bool ok = false;
    const int r = target.toInt(&ok);
    // The links belong to the table of the latest complete run.
    if (!ok || !computed() || r < 1 || r > static_cast<int>(ua.st.contralist.size()))
        return;
    const contraT& c = ua.st.contralist[static_cast<size_t>(r - 1)];
    TuacontdetailForm::open(this, c, ua.contraarcs(c, ua.st.numspecies), names());
}
