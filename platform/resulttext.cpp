#include "platform/resulttext.h"

#include <algorithm>
#include <vector>

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextLayout>
#include <QTextOption>
#include <QUrl>

#include "platform/colors.h"

namespace {

struct Ttag {
    QString name; // lower case, with "/" for a closing tag
    QString attributes;
};

Ttag splittag(const QString& tag) {
    // tag holds the text between "<" and ">"
    Ttag t;
    const QString s = tag.trimmed();
    qsizetype i = 0;
    while (i < s.size() && !s[i].isSpace())
        ++i;
    t.name = s.left(i).toLower();
    t.attributes = s.mid(i);
    return t;
}

// The value of attribute name (lower case) in attrs: name="value", name='value' or name=value.
bool attribute(const QString& attrs, const QString& name, QString& value) {
    qsizetype i = 0;
    const qsizetype n = attrs.size();
    while (i < n) {
        while (i < n && attrs[i].isSpace())
            ++i;
        const qsizetype start = i;
        while (i < n && attrs[i] != u'=' && !attrs[i].isSpace())
            ++i;
        const QString key = attrs.mid(start, i - start).toLower();
        while (i < n && attrs[i].isSpace())
            ++i;
        QString v;
        if (i < n && attrs[i] == u'=') {
            ++i;
            while (i < n && attrs[i].isSpace())
                ++i;
            if (i < n && (attrs[i] == u'"' || attrs[i] == u'\'')) {
                const QChar q = attrs[i++];
                const qsizetype end = attrs.indexOf(q, i);
                const qsizetype stop = end < 0 ? n : end;
                v = attrs.mid(i, stop - i);
                i = end < 0 ? n : end + 1;
            } else {
                const qsizetype vs = i;
                while (i < n && !attrs[i].isSpace())
                    ++i;
                v = attrs.mid(vs, i - vs);
            }
        }
        if (key == name) {
            value = v;
            return true;
        }
        if (i == start)
            ++i;
    }
    return false;
}

// Decodes the entities of a text run and folds white space as HTML does.
QString decodetext(const QString& raw, bool& lastblank) {
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QChar c = raw[i];
        if (c == u'&') {
            static const struct {
                const char* name;
                char16_t ch;
            } entities[] = {{"&lt;", u'<'}, {"&gt;", u'>'}, {"&amp;", u'&'}, {"&nbsp;", u'\u00A0'}};
            bool found = false;
            for (const auto& e : entities) {
                const QLatin1String name(e.name);
                if (QStringView(raw).mid(i).startsWith(name, Qt::CaseInsensitive)) {
                    out += QChar(e.ch);
                    i += name.size() - 1;
                    found = true;
                    lastblank = false;
                    break;
                }
            }
            if (found)
                continue;
        }
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == u' ') {
            if (lastblank)
                continue;
            c = u' ';
            lastblank = true;
        } else {
            lastblank = false;
        }
        out += c;
    }
    return out;
}

class Tbuilder {
public:
    explicit Tbuilder(QTextDocument& d) : cursor(&d) { cursor.setBlockFormat(QTextBlockFormat()); }

    void text(const QString& raw) {
        const QString t = decodetext(raw, lastblank);
        if (!t.isEmpty()) {
            cursor.insertText(t, current());
            blockempty = false;
        }
    }

    void tag(const QString& inner) {
        const Ttag t = splittag(inner);
        const QString& n = t.name;
        QTextCharFormat f;
        if (n == u"b") {
            f.setFontWeight(QFont::Bold);
            push(n, f);
        } else if (n == u"i") {
            f.setFontItalic(true);
            push(n, f);
        } else if (n == u"sup" || n == u"sub") {
            f.setVerticalAlignment(n == u"sup" ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignSubScript);
            push(n, f);
        } else if (n == u"font")
            font(t.attributes);
        else if (n == u"a")
            link(t.attributes);
        else if (n == u"/b" || n == u"/i" || n == u"/sup" || n == u"/sub" || n == u"/font" || n == u"/a")
            pop(n.mid(1));
        else if (n == u"br" || n == u"br/")
            newblock();
        else if (n == u"hr" || n == u"hr/")
            rule();
        else if (n == u"p")
            paragraph(t.attributes);
        else if (n == u"/p")
            endparagraph();
        else if (n == u"ind")
            indent(t.attributes);
    }

private:
    struct Telement {
        QString name;
        QTextCharFormat delta; // the properties the element sets
    };

    const QTextCharFormat& current() const { return format; }

    // The format of the text: the base with the changes of the open elements, outermost first.
    void rebuild() {
        format = QTextCharFormat();
        for (const Telement& e : open)
            format.merge(e.delta);
    }

    void push(const QString& name, const QTextCharFormat& delta) {
        open.push_back({name, delta});
        rebuild();
    }

    // Closes the innermost open element of that name; a stray closing tag is ignored.
    void pop(const QString& name) {
        for (auto k = open.size(); k-- > 0;)
            if (open[k].name == name) {
                open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
                rebuild();
                return;
            }
    }

    void font(const QString& attrs) {
        QString v;
        QTextCharFormat f;
        if (attribute(attrs, QStringLiteral("color"), v)) {
            uint32_t argb = 0;
            if (parsecolor(v, argb))
                f.setForeground(QColor::fromRgba(argb));
        }
        if (attribute(attrs, QStringLiteral("size"), v)) {
            bool ok = false;
            const double pt = v.trimmed().toDouble(&ok);
            if (ok && pt > 0 && pt <= 500)
                f.setFontPointSize(pt);
        }
        push(QStringLiteral("font"), f);
    }

    void link(const QString& attrs) {
        QString href;
        QTextCharFormat f;
        if (attribute(attrs, QStringLiteral("href"), href)) {
            f.setAnchor(true);
            f.setAnchorHref(href);
            f.setFontUnderline(true);
            f.setForeground(QGuiApplication::palette().link());
        }
        push(QStringLiteral("a"), f);
    }

    void newblock() {
        QTextBlockFormat bf;
        bf.setAlignment(alignment);
        cursor.insertBlock(bf, current());
        laststop = -1;
        blockempty = true;
        lastblank = true;
    }

    void rule() {
        if (!blockempty)
            newblock();
        QTextBlockFormat bf;
        bf.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
        cursor.setBlockFormat(bf);
        newblock();
    }

    void paragraph(const QString& attrs) {
        if (!blockempty)
            newblock();
        QString v;
        alignment = Qt::AlignLeft;
        if (attribute(attrs, QStringLiteral("align"), v)) {
            v = v.trimmed().toLower();
            if (v == u"center")
                alignment = Qt::AlignHCenter;
            else if (v == u"right")
                alignment = Qt::AlignRight;
        }
        QTextBlockFormat bf = cursor.blockFormat();
        bf.setAlignment(alignment);
        cursor.setBlockFormat(bf);
    }

    void endparagraph() {
        alignment = Qt::AlignLeft;
        if (!blockempty)
            newblock();
    }

    void indent(const QString& attrs) {
        QString v;
        bool ok = false;
        double x = 0;
        if (attribute(attrs, QStringLiteral("x"), v))
            x = v.trimmed().toDouble(&ok);
        if (!ok || x < 0)
            return;
        // A stop left of an earlier one on the line can never be reached: its tab becomes a
        // blank in placetabs. So the line's stops are its indents in order, each tab aiming at
        // its own stop.
        if (x > laststop) {
            QTextBlockFormat bf = cursor.blockFormat();
            QList<QTextOption::Tab> stops = bf.tabPositions();
            stops.append(QTextOption::Tab(x, QTextOption::LeftTab));
            bf.setTabPositions(stops);
            cursor.setBlockFormat(bf);
            laststop = x;
        }
        tabs.push_back({cursor.position(), x, current()});
        cursor.insertText(QStringLiteral("\t"), current());
        blockempty = false;
        lastblank = true; // blanks right after an indent are dropped
    }

public:
    struct Ttab {
        int position; // of the tab character in the document
        double x;     // its stop
        QTextCharFormat format;
    };
    std::vector<Ttab> tabs;

private:
    QTextCursor cursor;
    std::vector<Telement> open;
    QTextCharFormat format;
    Qt::Alignment alignment = Qt::AlignLeft;
    double laststop = -1; // the rightmost stop of the current line
    bool blockempty = true;
    bool lastblank = true; // blanks at the start of a line are dropped
};

// A tab whose text has already reached its stop would jump to a later stop of the line (and push
// the rest of the line one column to the right): it becomes a single blank instead. So does a tab
// whose text ends less than a blank before its stop, so that a label never touches its value.
void placetabs(QTextDocument& doc, const std::vector<Tbuilder::Ttab>& tabs) {
    if (tabs.empty())
        return;
    const qreal width = doc.textWidth();
    doc.setTextWidth(-1); // measured on unbroken lines
    QTextCursor c(&doc);
    for (const Tbuilder::Ttab& t : tabs) {
        const QTextBlock b = doc.findBlock(t.position);
        doc.documentLayout()->blockBoundingRect(b); // lays the block out
        const QTextLayout* l = b.layout();
        const int rel = t.position - b.position();
        const QTextLine line = l ? l->lineForTextPosition(rel) : QTextLine();
        const qreal blank = QFontMetricsF(t.format.font().resolve(doc.defaultFont())).horizontalAdvance(u' ');
        if (!line.isValid() || line.cursorToX(rel) + blank <= t.x + 0.5)
            continue;
        c.setPosition(t.position);
        c.setPosition(t.position + 1, QTextCursor::KeepAnchor);
        c.insertText(QStringLiteral(" "), t.format);
    }
    doc.setTextWidth(width);
}

} // namespace

void markuptodocument(const QString& markup, QTextDocument& doc) {
    doc.clear();
    Tbuilder b(doc);
    const qsizetype n = markup.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype lt = markup.indexOf(u'<', i);
        if (lt < 0) {
            b.text(markup.mid(i));
            break;
        }
        if (lt > i)
            b.text(markup.mid(i, lt - i));
        const qsizetype gt = markup.indexOf(u'>', lt);
        if (gt < 0)
            break; // an unfinished tag at the end is dropped
        b.tag(markup.mid(lt + 1, gt - lt - 1));
        i = gt + 1;
    }
    placetabs(doc, b.tabs);
}

TresultText::TresultText(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        // Only web and mail addresses leave the program.
        const QString scheme = url.scheme().toLower();
        if (scheme == u"http" || scheme == u"https" || scheme == u"mailto")
            QDesktopServices::openUrl(url);
    });
}

void TresultText::setmarkup(const QString& markup) {
    text_ = markup;
    markuptodocument(text_, *document());
}

void TresultText::showEvent(QShowEvent* event) {
    QTextBrowser::showEvent(event);
    if (!text_.isEmpty())
        markuptodocument(text_, *document());
}

QString htmltotext(const QString& s) {
    QString out;
    out.reserve(s.size());
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c != u'<') {
            out += c;
            ++i;
            continue;
        }
        const qsizetype gt = s.indexOf(u'>', i);
        if (gt < 0)
            break; // an unfinished tag at the end is dropped
        const QStringView tag = QStringView(s).mid(i, gt - i + 1);
        if (tag == u"<br>")
            out += u'\n';
        else if (tag.startsWith(u"<ind"))
            out += u'\t';
        i = gt + 1;
    }
    out.replace(QLatin1String("&lt;"), QLatin1String("<"), Qt::CaseInsensitive);
    out.replace(QLatin1String("&gt;"), QLatin1String(">"), Qt::CaseInsensitive);
    out.replace(QLatin1String("&amp;"), QLatin1String("&"), Qt::CaseInsensitive); // last: "&amp;lt;" is "&lt;"
    return out;
}
