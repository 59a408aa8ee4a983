// The result-text pane of the analysis windows and the conversions of the result mark-up.
//
// The mark-up: <b> <i> <sup> <sub> (each with its closing tag), <br> (a new line), <hr> (a
// horizontal rule on a line of its own), <p align="left|center|right">…</p> (a paragraph on new
// lines with that alignment), <font color="…" size="…">…</font> (a colour name as parsecolor reads
// it, a size in points), <a href="…">…</a> (a link; http, https and mailto addresses open in the
// system's browser), the entities "&lt;", "&gt;", "&amp;" and "&nbsp;", and <ind x="N">: the text
// that follows continues N pixels from the left margin on the same line. Tag and attribute names
// are read in any letter case; unknown tags are ignored. A <p> or </p> ends a line that has text.
// Line feeds, tabs and runs of blanks in the text count as one blank, as in HTML, and blanks at
// the start of a line or right after an <ind> are dropped.
//
// Each line becomes one block of a QTextDocument whose <ind> positions are the block's tab stops,
// with a tab character at each <ind>. Where the text of the line has already reached an <ind>
// position (a long label), or ends less than a blank before it, that tab becomes a single blank:
// the value follows one blank after the label, and the later values of the line keep their own
// positions. The check is made when the mark-up is set, with the document's font: set
// the pane's font before the mark-up.
#pragma once

#include <QString>
#include <QTextBrowser>

class QTextDocument;

class TresultText : public QTextBrowser {
    Q_OBJECT
public:
    explicit TresultText(QWidget* parent = nullptr);
    // Shows the mark-up; keeps the text as given.
    void setmarkup(const QString& markup);
    const QString& markup() const { return text_; }

protected:
    // The tab positions of long labels are measured again once the pane is shown: before that its
    // text metrics may not yet be those of the screen it is drawn on.
    void showEvent(QShowEvent* event) override;

private:
    QString text_;
};

// Replaces the content of doc by the rendered mark-up (in doc's default font).
void markuptodocument(const QString& markup, QTextDocument& doc);

// The plain text of a result for the clipboard: tags dropped, "<br>" a line feed, a tag beginning
// "<ind" a tab, then every "&lt;" and "&gt;" (any case) a "<" and a ">", and last every "&amp;" an
// "&". A "<" without a closing ">" drops the rest.
QString htmltotext(const QString& s);
