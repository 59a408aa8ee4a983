#include "analyses/multivariate_tests/treewindows.h"

#include <QIODevice>

#include "analyses/multivariate_tests/nexustree.h"
#include "app/formats/savefile.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"

std::string nexuslength(double v) {
    return formatg(v, 4, 2).replace(QLatin1Char(','), QLatin1Char('.')).toStdString();
}

void savenexus(const std::string& newick) {
    const QString name = getsavefilename(QStringLiteral("Save Nexus"), QString(), QString(), QStringList());
    if (name.isEmpty())
        return;
    const std::string text = nexusfile(newick);
    QString error;
    if (!savefile(
            name, [&](QIODevice& file) { return file.write(text.data(), static_cast<qint64>(text.size())) >= 0; },
            error))
        showerror(error);
}
