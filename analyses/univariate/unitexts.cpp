/*
 * Composes result mark-up from strings: numbers are formatted first, then placed at horizontal
 * positions by indent tags, and the larger pieces are built from the smaller ones.
 */
#include "analyses/univariate/unitexts.h"

#include "platform/numberformat.h"

QString g6(double v) { return formatg(v, 6, 2); }
QString g5(double v) { return formatg(v, 5, 2); }
QString g4(double v) { return formatg(v, 4, 2); }

QString ind(int x) { return QStringLiteral("<ind x=\"%1\">").arg(x); }

QString interval(double lo, double hi) {
    return QStringLiteral("(") + g5(lo) + QStringLiteral(" ") + g5(hi) + QStringLiteral(")");
}

// An unescaped "<" in a name would be read as the start of a tag. Other characters pass unchanged.
QString markupname(const Tcolumn& col) {
    return QString::fromStdString(col.name).replace(QLatin1Char('<'), QStringLiteral("&lt;"));
}

QString headline(const QString& title, const Tcolumn& col1, const Tcolumn& col2, int x) {
    return QStringLiteral("<b>") + title + QStringLiteral("</b><br><br><i><b>") + markupname(col1) +
           QStringLiteral("</b></i>") + ind(x) + QStringLiteral("<i><b>") + markupname(col2) +
           QStringLiteral("</b></i><br>");
}

// Only the position of the first value is fixed, at 100. The label is inserted as given, so
// mark-up in it stays active.
QString twovalues(const QString& label, const QString& v1, int x2, int x3, const QString& v2, const char* ending) {
    return label + ind(100) + v1 + ind(x2) + label + ind(x3) + v2 + QString::fromLatin1(ending);
}

QString markuprow(const QString& label, std::initializer_list<std::pair<int, QString>> cells) {
    QString s = QStringLiteral("<b>") + label + QStringLiteral("</b>");
    for (const auto& [x, text] : cells)
        s += ind(x) + text;
    return s;
}
