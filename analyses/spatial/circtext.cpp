/*
 * Builds small pieces of mark-up for the circular result texts.
 */
#include "analyses/spatial/circtext.h"

#include "platform/numberformat.h"

QString circescape(const std::string& name) {
    QString s = QString::fromStdString(name);
    // The ampersand goes first, or it would garble the entities written next.
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return s;
}

QString circind(int x) { return QStringLiteral("<ind x=\"%1\">").arg(x); }

QString circg(double v, int digits) { return formatg(v, digits); }
