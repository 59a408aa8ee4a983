/*
 * Builds a ready-to-use QScintilla editor for Pascal scripts. The styler supplies fonts, colours
 * and the keyword list, and makescripteditor attaches it to the editor and hangs the completion
 * entries on it. Ownership runs in a chain, parent to editor to styler to entries, so deleting the
 * parent frees them all.
 */
#include "script/scripteditor.h"

#include <QFontDatabase>
#include <Qsci/qsciapis.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>

namespace {

// The Pascal highlighter: its keywords (compared without regard to case) and colours.
class TscriptPascalStyler : public QsciLexerPascal {
public:
    explicit TscriptPascalStyler(QObject* parent, const QFont& font) : QsciLexerPascal(parent) {
        // Called without a style, setFont applies to all styles, so it has to come before the bold
        // and italic settings or it would overwrite them.
        setDefaultFont(font);
        setFont(font);
        QFont italic = font;
        italic.setItalic(true);
        QFont bold = font;
        bold.setBold(true);
        setColor(QColor(0x00, 0x80, 0x00), Keyword);
        setColor(Qt::blue, SingleQuotedString);
        setColor(Qt::blue, Character);
        setColor(QColor(0xFF, 0x00, 0xFF), Number);
        setFont(bold, Number);
        setColor(QColor(0xFF, 0x00, 0xFF), HexNumber);
        setFont(bold, HexNumber);
        for (int style : {Comment, CommentLine}) {
            setColor(QColor(0x00, 0x00, 0x80), style);
            setFont(italic, style);
        }
        // Comments written as (* *) have a style of their own and stay black and upright, unlike
        // those in braces or after //.
        setColor(Qt::black, CommentParenthesis);
        setColor(Qt::red, Operator);
        setColor(Qt::black, Identifier);
        setColor(Qt::black, Default);
    }
    const char* keywords(int set) const override {
        // Set 1 is the list that the Pascal lexer looks words up in; the other sets stay with the
        // base class.
        if (set != 1)
            return QsciLexerPascal::keywords(set);
        // The lexer puts a word in lower case before the lookup, so entries must be in lower case.
        // Each piece of the literal but the last ends in a space, without which two words would
        // merge, such as "property" and "function" into "propertyfunction".
        return "unit interface implementation uses const program private public published protected property "
               "function finalise initialise var begin with end for to do not if then else type while repeat "
               "until break continue virtual override default class stored inherited procedure constructor "
               "destructor finally raise string try except stdcall cdecl pascal nil case reintroduce packed "
               "record message in is shl shr mod div xor or and of set downto exports library as asm dynamic "
               "object threadvar file abstract overload assembler absolute automated external register "
               "dispinterface resourcestring near far label out safecall dispid array inline forward platform "
               "deprecated";
    }
};

QFont scriptfont() {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSize(10);
    // QFont holds only the request; QFontInfo tells which font was really found. Where Courier New
    // is replaced by a proportional font, the system's fixed font is taken, at its own size and
    // not at 10 points.
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return font;
}

} // namespace

QsciScintilla* makescripteditor(QWidget* parent, QsciAPIs*& apis) {
    const QFont font = scriptfont();
    auto* editor = new QsciScintilla(parent);
    auto* styler = new TscriptPascalStyler(editor, font);
    editor->setLexer(styler);
    editor->setUtf8(true);
    editor->setFont(font);
    editor->setTabWidth(4);
    editor->setIndentationsUseTabs(false);
    editor->setCaretLineVisible(false);
    editor->setMarginType(0, QsciScintilla::NumberMargin);
    // The sample text sets the width: five digits, enough for line numbers up to 99999.
    editor->setMarginWidth(0, QStringLiteral("00000"));
    editor->setMarginLineNumbers(0, true);
    editor->markerDefine(QsciScintilla::Background, scripterrormarker);
    editor->setMarkerBackgroundColor(QColor(0xFF, 0xC0, 0xC0), scripterrormarker);
    // Applies to line ends typed from now on; text loaded with other line ends is not converted.
    editor->setEolMode(QsciScintilla::EolUnix);
    // completions with their parameter hints
    apis = new QsciAPIs(styler);
    apis->add(QStringLiteral("ShowMessage(const Msg: string)"));
    apis->add(QStringLiteral(
        "MessageDlg(const Msg: string; DlgType: TMsgDlgType; Buttons: TMsgDlgButtons; HelpCtx: Longint): Integer"));
    // Entries take effect only after prepare, so code that adds more through apis must call it
    // again.
    apis->prepare();
    editor->setAutoCompletionSource(QsciScintilla::AcsAPIs);
    // Three typed characters open the list, and case is ignored, so "sho" offers ShowMessage.
    editor->setAutoCompletionThreshold(3);
    editor->setAutoCompletionCaseSensitivity(false);
    editor->setCallTipsStyle(QsciScintilla::CallTipsContext);
    return editor;
}
