// The main window: holds the document grid and the main menu, and owns the document, the undo
// list, the user symbol images, the landmark link polygons and every window opened from its menus.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <vector>

#include <QImage>
#include <QMainWindow>

#include "app/document.h"
#include "app/landint.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolBar;
class QToolButton;
class TfindDialog;
class TmainGrid;
class TreplaceDialog;
struct Tstageddocument;
struct Trearranged;

class TmainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TmainForm(QWidget* parent = nullptr);
    ~TmainForm() override;

    Tdocument& document() { return *doc; }
    QTableView* MainGrid = nullptr;

    // Fields of the main window.
    QString PathName;
    QString opendir, savedir;
    bool pasting = false;
    int32_t findstartcol = 4, findstartrow = 3;
    int32_t dictionarynum = 0;
    std::array<QString, 3001> dictionarycode, dictionaryname;
    std::array<QImage, 9> symbitmaps;      // 1..8
    std::array<QString, 9> symbitmapnames; // 1..8
    std::vector<std::vector<landintR>> landmarkpolygons;

    // Unsaved changes (kept by the document, which marks its own changes).
    bool dirtyflag() const { return doc->dirtyflag; }
    void setdirtyflag(bool changed) { doc->dirtyflag = changed; }

    // Data access for the analyses (see Tdocument).
    bool getarray(TmyarrayP& arr, bool acceptempty) { return doc->getarray(arr, acceptempty); }
    static void freearray(TmyarrayP& arr) { ::freearray(arr); }
    bool getcolumns(TcolumnsP& columns) { return doc->getcolumns(columns); }
    static void freecolumns(TcolumnsP& columns) { ::freecolumns(columns); }
    void getgroups_ascolumns(const TcolumnsP& srcols, TcolumnsP& destcols) {
        Tdocument::getgroups_ascolumns(srcols, destcols);
    }
    void boundgrid(int& maxrow, int& maxcol) const { doc->boundgrid(maxrow, maxcol); }
    int boundselected(int& toprow, int& botrow, int& leftcol, int& rightcol) const {
        return doc->boundselected(toprow, botrow, leftcol, rightcol);
    }
    static void changecommas(QString& s) { Tdocument::changecommas(s); }
    static QString validsymbol(const QString& s) { return Tdocument::validsymbol(s); }
    void initializeGrid() { doc->initializeGrid(); }
    void fixgrid() { doc->fixgrid(); }

    // Undo and redo; while a script runs they wait, with a message, until it is stopped.
    void undosave(bool bound) { doc->undosave(bound); }
    void undo() {
        if (!waitsforscript(QStringLiteral("Undo")))
            doc->undo();
    }
    void redo() {
        if (!waitsforscript(QStringLiteral("Redo")))
            doc->redo();
    }

    // A script run working on the document, installed by the script window: whether one goes, and
    // its stop, which records the cells it set as an undo step (they count as changes) and returns
    // whether a run was going.
    std::function<bool()> scriptrunning;
    std::function<bool()> stopscriptrun;

    // Asks before closing with unsaved changes; false keeps the program running.
    void FormCloseQuery(bool& CanClose);

    // Takes the view's selection into the document's selection.
    void syncselection();

    // ---- menus (mainMenus.cpp) --------------------------------------------------------------
    // The main window's commands by name ("undo", "redo", …); a menu item "!name" runs one and is
    // disabled while it does not exist.
    std::map<QString, std::function<void()>> commands;
    // Enables exactly the items whose window, start-up window or command exists.
    void updatemenus();
    // The menu item at a caption path, e.g. {"Univariate", "Normality tests"}; nullptr if none.
    QAction* menuaction(const QStringList& path) const;
    // Runs what a menu target names (see mainMenus.h).
    void openmenutarget(const QString& target);

    // Prints a picture of layout: 60% of the page width wide, from 0.2 of the page's width and
    // height, at 1200 dots per inch, after the print dialog.
    void printform(QWidget* layout);

    // ---- grid display, editing and the tool bar (maingrid.cpp, mainToolbar.cpp, mainEdit.cpp) ---
    TmainGrid* maingrid() const;
    QToolBar* ToolBar1 = nullptr;
    QGroupBox *gridGroupBox = nullptr, *selGroup = nullptr, *editGroupBox = nullptr, *viewGroupBox = nullptr;
    QCheckBox *rowAttribCheck = nullptr, *colAttribCheck = nullptr, *bandCheck = nullptr, *squareCheck = nullptr;
    QPushButton* recoverButton = nullptr;
    QComboBox* decimalCombo = nullptr;
    QRadioButton *selectRadio = nullptr, *dragRadio = nullptr;
    QToolButton *cutButton = nullptr, *copyButton = nullptr, *pasteButton = nullptr, *selectallButton = nullptr;
    // Opens a file dropped on the grid (the File menu's opening routine); drops are refused while
    // it is empty.
    std::function<void(const QString& filename)> openfilehook;
    void rowAttribCheckChange();
    void colAttribCheckChange();
    void bandCheckChange();
    void squareCheckChange();
    void decimalComboChange();
    void recoverButtonClick();
    void selectRadioChange();
    void dragRadioChange();
    // Edit commands on the grid and the clipboard.
    void cutButtonClick();
    void copyButtonClick();
    void pasteButtonClick();
    void selectallButtonClick();
    void MenuItemCutClick() { cutButtonClick(); }
    void MenuItemCopyClick() { copyButtonClick(); }
    void MenuItemPasteClick() { pasteButtonClick(); }
    void MenuItemSelallClick() { selectallButtonClick(); }
    // The selected cells as clipboard text, and a paste of clipboard text at the focused cell.
    QString selectiontext() const;
    void pastetext(const QString& text);
    void MainGridClipboardBeforePasteCell(int col, int row);
    void MainGridClipboardAfterPasteCell(int col, int row, const QString& value);
    void MainGridClipboardPaste();
    // ---- Edit menu: rows and columns, find, replace, fill (mainEditcommands.cpp) ---------------
    // Whether any cell is selected: not in the drag mode, nor in "Select" with no column marked.
    bool cellsselected() const;
    void MenuItemInsertrowsClick();
    void MenuItemInsertcolsClick();
    void MenuItemRemoveClick();
    void MenuItemFindClick();
    void MenuItemReplaceClick();
    void MenuItemFillClick();
    // ---- Transform > Landmarks (mainLandmarks.cpp) -----------------------------------------------
    void MenuItemBooksteinClick();
    // ---- Transform: the in-place transforms (mainTransform.cpp) ------------------------------------
    void MenuItemLogtransClick();
    void MenuItemSubtractmeanClick();
    void MenuItemRemovetrendClick();
    void MenuItemRankClick();
    void MenuItemRowpercClick();
    void MenuItemRownormalizeClick();
    void TMSFMXFindDialog1Find();
    void TMSFMXFindDialog1FindPrevious();
    void TMSFMXReplaceDialog1Replace();
    TfindDialog* TMSFMXFindDialog1 = nullptr;
    // Whether a grid of rows x cols stays within what the program holds; shows a message when not.
    static bool fitsgrid(int64_t rows, int64_t cols);
    // The same for a grid whose data reach up to column datacols - 1, counting only its data cells
    // against the cell limit (as the file readers do).
    static bool fitsgrid(int64_t rows, int64_t cols, int64_t datacols);
    // ---- Edit > Rearrange (mainRearrange.cpp) ---------------------------------------------------
    void MenuItemTransposeClick();
    void MenuItemGroupcolMultiClick();
    void MenuItemGrouprowMultivarClick();
    void MenuItemNomtoContingClick();
    void MenuItemStackGroupsClick();
    void MenuItemValuePairsClick();
    void sortascMenuItemClick();
    void MenuItemSortdescClick();
    TreplaceDialog* TMSFMXReplaceDialog1 = nullptr;
    // ---- File menu, opening and saving (mainFile.cpp) ------------------------------------------
    // Index of the grid's decimals selector: 0 "-", k + 1 for k decimals (saved in the native file).
    int32_t decimalindex = 0;
    // Opens a document: Open, a dropped file and the command line come here.
    void openfile(const QString& FileName);
    void MenuNewClick();
    void MenuOpenClick();
    void MenuSaveClick();
    void MenuSaveAsClick();
    void MenuExitClick();
    // Opens the text import dialog on the file; the open document stays until "Import".
    void readtextfile(const QString& FileName);
    // Takes over a document that the text import filled: like New, it is "Untitled", marked
    // changed, with undo recording on and one undo snapshot.
    void takeimported(Tdocument& grid);
    // Whether the text import dialog exists.
    bool textimportavailable() const;
    // Writes the native file; 0 on success (the document is then unchanged), 1 after the message.
    int writeTavo(const QString& FileName);
    // Save as text, Excel and RTF (mainExport.cpp); 0 on success, 1 after the message.
    int writeText(const QString& FileName);
    int writeExcel(const QString& FileName);
    int writeRTF(const QString& FileName);
    // The cell from which Save as Excel writes the grid: (1, 1) until an Excel import chose another.
    int32_t excelstartcol = 1, excelstartrow = 1;
    // Width of a grid column in pixels.
    int columnwidth(int col) const;
    void setcolumnwidth(int col, int width);

signals:
    // The main window is asked to close, before the question on unsaved changes: windows that hold
    // changes not yet written into the grid write them now.
    void closing();
    // The main window was closed: the program ends (other windows may still be open).
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void creategridtools();
    void syncgridtools();
    void registerfilecommands();
    void registereditcommands();
    void registerlandmarkcommands();
    void registertransformcommands();
    void registerrearrangecommands();
    // Applies what a rearranging command did to the sheet: the whole grid in one model change, the
    // changed mark and an undo snapshot; a refusal shows its message and changes nothing.
    void applyrearranged(Tsheet& s, const Trearranged& outcome);
    void sortrows(bool descending);
    void searchgrid(bool backward);
    // Before the document is replaced: a script run on it stops first, then the question on
    // unsaved changes is asked (always, or only when a run was stopped); false keeps the document.
    bool mayreplacedocument(bool alwaysask);
    // True, after a message, while a script runs: the command (its name given) waits for its stop.
    bool waitsforscript(const QString& command);
    // Takes over a document that a reader filled.
    void commitstaged(Tstageddocument& staged, const QString& FileName, bool native);
    // Gives the data columns the widths listed (by column index; others the default width).
    void setcolumnwidths(const std::vector<int32_t>& widths);
    // PathName names a file in the program's own format (Save may write it again).
    bool pathisnative = false;
    int saveasfilterindex = 0;

    void FormCreate();
    void applyattributevisibility();
    void buildmenus();
    bool targetavailable(const QString& target) const;

    Tdocument* doc = nullptr;
};

extern TmainForm* mainForm;
