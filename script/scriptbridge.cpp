// What the script library reaches through the script window: the output window's text, graphic and
// table, and the main window's document.
#include "app/document.h"
#include "app/mainUnit.h"
#include "script/scriptforms.h"
#include "script/scriptoutputUnit.h"
#include "script/scriptUnit.h"
#include "platform/dialogs.h"

namespace {

// Looked up afresh on each call rather than kept in a variable, and tested for null here, so the
// forwarding methods below can use the reference without a test of their own. A script that runs
// before the window exists gets a Tscripterror instead of a null dereference.
TscriptoutputForm& outputwindow() {
    if (!scriptoutputForm)
        throw Tscripterror("The script output window does not exist");
    return *scriptoutputForm;
}

// The same guard for the main window. The document is asked for on each call, so no reference to
// it is held between two script calls.
Tdocument& scriptdocument() {
    if (!mainForm)
        throw Tscripterror("The main window does not exist");
    return mainForm->document();
}

} // namespace

void TscriptForm::appendtext(const QString& block) { outputwindow().appendtext(block); }
void TscriptForm::cleartext() { outputwindow().cleartext(); }
void TscriptForm::cleargraphic() { outputwindow().cleargraphic(); }
void TscriptForm::redrawgraphic() { outputwindow().redrawgraphic(); }
void TscriptForm::setaxes(double a, double b, double c, double d) { outputwindow().setaxes(a, b, c, d); }
// Two kinds of exception can leave this call: Tscripterror when there is no output window, and the
// std::runtime_error of the output window when the file cannot be written. A caller has to handle
// both.
void TscriptForm::savegraphic(const QString& f, const QString& format) { outputwindow().savegraphic(f, format); }
void TscriptForm::drawline(uint32_t c, double x1, double y1, double x2, double y2) {
    outputwindow().drawline(c, x1, y1, x2, y2);
}
// The arrays go on by reference and unchanged, with element 0 still in front; the output window
// starts reading at element 1.
void TscriptForm::drawpoints(const TarrayD& x, const TarrayD& y, uint32_t c) { outputwindow().drawpoints(x, y, c); }
void TscriptForm::drawsymbols(const TarrayD& x, const TarrayD& y, uint32_t c, const QString& s) {
    outputwindow().drawsymbols(x, y, c, s);
}
void TscriptForm::drawconvexhull(const TarrayD& x, const TarrayD& y, uint32_t c) {
    outputwindow().drawconvexhull(x, y, c);
}
void TscriptForm::drawtext(const QString& t, uint32_t c, double x, double y) { outputwindow().drawtext(t, c, x, y); }
void TscriptForm::drawmatrix(const TarrayDD& m, int rows, int columns, bool interpolate) {
    outputwindow().drawmatrix(m, rows, columns, interpolate);
}
void TscriptForm::drawhistogram(const TarrayD& s, int bins, uint32_t c, bool k) {
    outputwindow().drawhistogram(s, bins, c, k);
}
void TscriptForm::drawbars(const TarrayD& s, uint32_t c) { outputwindow().drawbars(s, c); }
void TscriptForm::drawboxplot(const TarrayD& s, bool o, double p) { outputwindow().drawboxplot(s, o, p); }
void TscriptForm::drawrose(const TarrayD& s, int bins, bool e, bool k) { outputwindow().drawrose(s, bins, e, k); }
void TscriptForm::drawellipse(uint32_t c, double x, double y, double a, double b, double angle) {
    outputwindow().drawellipse(c, x, y, a, b, angle);
}
void TscriptForm::drawrectangle(uint32_t c, double x1, double y1, double x2, double y2) {
    outputwindow().drawrectangle(c, x1, y1, x2, y2);
}
void TscriptForm::tablesize(int rows, int columns) { outputwindow().tablesize(rows, columns); }
// Row comes first here, while the document's cells below take the column first. Swapping the two
// compiles without a warning, as both are int.
void TscriptForm::tableout(int row, int column, const QString& t) { outputwindow().tableout(row, column, t); }
// Without an output window the two counts throw; they do not return 0.
int TscriptForm::tablerowcount() const { return outputwindow().tablerowcount(); }
int TscriptForm::tablecolumncount() const { return outputwindow().tablecolumncount(); }

// Unlike the grid methods below, this one returns false when there is no main window. The && keeps
// the null pointer from being used.
bool TscriptForm::getarray(TmyarrayP& arr) { return mainForm && mainForm->getarray(arr, false); }
int TscriptForm::gridrowcount() const { return scriptdocument().rowcount(); }
int TscriptForm::gridcolcount() const { return scriptdocument().colcount(); }
QString TscriptForm::gridcell(int col, int row) const { return scriptdocument().cell(col, row); }
void TscriptForm::setgridcell(int col, int row, const QString& text) { scriptdocument().runwrite(col, row, text); }
// A static function of Tdocument does the reading, so this works without a main window and cannot
// raise the error of scriptdocument.
int TscriptForm::readcelltext(const QString& text, double& value) const { return Tdocument::readcelltext(text, value); }
bool TscriptForm::confirm(const QString& question) { return askyesno(question, false); }
