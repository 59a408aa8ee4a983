// The File menu: New, Open, Save, Save as and Exit, and openfile, through which every document is
// opened. A file is read into a staging document and taken over only when its reader succeeded.
#include "app/mainUnit.h"

#include <QComboBox>

#include <algorithm>
#include <memory>
#include <new>

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include "app/formats/formattable.h"
#include "app/formats/nativefile.h"
#include "platform/savefile.h"
#include "app/formats/staging.h"
#include "app/formregistry.h"
#include "app/startupwindows.h"
#include "platform/dialogs.h"
#include "platform/filebytes.h"

namespace {

const QString untitled = QStringLiteral("Untitled");
constexpr int defaultcolumnwidth = 80;

QString folderof(const QString& FileName) { return QFileInfo(FileName).absolutePath() + u'/'; }

} // namespace

void TmainForm::registerfilecommands() {
    commands["new"] = [this] { MenuNewClick(); };
    commands["open"] = [this] { MenuOpenClick(); };
    commands["save"] = [this] { MenuSaveClick(); };
    commands["saveas"] = [this] { MenuSaveAsClick(); };
    commands["exit"] = [this] { MenuExitClick(); };
    // A file dropped on the grid opens like File > Open.
    openfilehook = [this](const QString& filename) { openfile(filename); };
}

int TmainForm::columnwidth(int col) const { return MainGrid->columnWidth(col - 1); }

void TmainForm::setcolumnwidth(int col, int width) { MainGrid->setColumnWidth(col - 1, width); }

bool TmainForm::mayreplacedocument(bool alwaysask) {
    // A running script writes into the document it started on only: it stops before that one goes,
    // and the cells it set count as changes.
    const bool stopped = stopscriptrun && stopscriptrun();
    return !(alwaysask || stopped) || !doc->dirtyflag ||
           askyesno(QStringLiteral("There are unsaved changes. Do you really want to delete all?"), false);
}

bool TmainForm::waitsforscript(const QString& command) {
    if (!scriptrunning || !scriptrunning())
        return false;
    showinformation(QStringLiteral("%1 waits until the script has ended: stop the script first.").arg(command));
    return true;
}

void TmainForm::MenuNewClick() {
    if (!mayreplacedocument(true))
        return;
    doc->initializeGrid();
    PathName = untitled;
    doc->setcaption(untitled);
    pathisnative = false;
    doc->dirtyflag = true;
    doc->undosave(false);
}

void TmainForm::MenuOpenClick() {
    const QStringList filters = {QStringLiteral("All files (*.*)"), QStringLiteral("TAVO files (*.dat)"),
                                 QStringLiteral("Text files (*.txt)"), QStringLiteral("Excel files (*.xls)")};
    int filterindex = 0;
    const QString name = getopenfilename(QStringLiteral("Open"), opendir, filters, &filterindex);
    if (!name.isEmpty())
        openfile(name);
}

void TmainForm::openfile(const QString& FileName) {
    // Undo brings back the grid of the document replaced here but not its file name or changed
    // mark, so unsaved changes are asked about before anything else.
    if (!mayreplacedocument(true))
        return;
    const QFileInfo info(FileName);
    QFile file(FileName);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        showerror(QStringLiteral("Could not open file"));
        return;
    }
    if (file.size() > MAXFILEBYTES) {
        showerror(QStringLiteral("The file is too large to open"));
        return;
    }
    Tfilebytes content;
    try {
        content = readfilebytes(file);
    } catch (const std::bad_alloc&) {
        showerror(QStringLiteral("Not enough memory to open the file"));
        return;
    }
    if (file.error() != QFileDevice::NoError) {
        showerror(QStringLiteral("Could not open file"));
        return;
    }
    file.close();

    const Treaderentry* entry = choosereader(FileName, content.bytes());
    int result = 1;
    std::unique_ptr<Tstageddocument> staged;
    // Out of memory: the half-read document and the file's bytes go before the message box is
    // built, since it needs memory too.
    const auto outofmemory = [&] {
        staged.reset();
        content = Tfilebytes();
        showerror(QStringLiteral("Not enough memory to open the file"));
    };
    bool failed = false;
    if (entry && entry->reader) {
        try {
            staged = std::make_unique<Tstageddocument>();
            staged->currentchart = stratchartForm ? &stratchartForm->chart : nullptr;
            staged->grid.initializeGrid();
            result = entry->reader(*staged, FileName, content.bytes());
        } catch (const Tfileerror& e) {
            showerror(content.intact() ? e.message : changedfilemessage(FileName));
            return;
        } catch (const std::bad_alloc&) {
            failed = true;
        }
        if (failed)
            return outofmemory();
    }
    // A mapped file that another program changed while it was read: the document read from it is
    // not the file's, so it is not shown.
    if (result == 0 && !content.intact()) {
        showerror(changedfilemessage(FileName));
        return;
    }
    if (result == 0) {
        try {
            commitstaged(*staged, FileName, entry->native);
        } catch (const std::bad_alloc&) {
            failed = true;
        }
        if (failed)
            return outofmemory();
        if (!staged->notice.isEmpty())
            showerror(staged->notice);
        if (!staged->warning.isEmpty())
            showwarning(staged->warning);
        if (!staged->information.isEmpty())
            showinformation(staged->information);
        return;
    }
    if (textimportavailable()) {
        readtextfile(FileName);
        return;
    }
    if (entry && !entry->reader)
        showerror(QStringLiteral("Cannot open %1: reading %2 files is not available yet")
                      .arg(info.fileName(), entry->format));
    else
        showerror(QStringLiteral("Cannot open %1: the format of the file was not recognised").arg(info.fileName()));
}

void TmainForm::commitstaged(Tstageddocument& staged, const QString& FileName, bool native) {
    staged.grid.fixgrid();
    doc->swapcontent(staged.grid);
    for (size_t k = 1; k <= 8; ++k) {
        if (!staged.symbitmapnames[k])
            continue;
        symbitmapnames[k] = *staged.symbitmapnames[k];
        symbitmaps[k] = std::move(staged.symbitmaps[k]);
    }
    if (staged.decimalindex) {
        decimalindex = *staged.decimalindex;
        if (decimalCombo)
            decimalCombo->setCurrentIndex(std::clamp(decimalindex, 0, static_cast<int32_t>(decimalCombo->count()) - 1));
    }
    if (staged.landmarkpolygons)
        landmarkpolygons = std::move(*staged.landmarkpolygons);
    const bool chartread = staged.chart && stratchartForm;
    if (chartread)
        stratchartForm->chart = std::move(*staged.chart);
    setcolumnwidths(staged.colwidths);
    if (staged.dictionary) {
        const Tdictionary& d = *staged.dictionary;
        dictionarynum = static_cast<int32_t>(std::min<size_t>(d.codes.size(), Tdictionary::maxentries));
        for (size_t k = 0; k < static_cast<size_t>(dictionarynum); ++k) {
            dictionarycode[k] = d.codes[k];
            dictionaryname[k] = d.names[k];
        }
    }
    if (staged.excelstart) {
        excelstartcol = staged.excelstart->startcol;
        excelstartrow = staged.excelstart->startrow;
    }
    if (staged.selectall && doc->rowCount() > 0 && doc->columnCount() > 0) {
        // Show the whole grid selected; the document keeps its cell-range selection.
        QItemSelectionModel* sm = MainGrid->selectionModel();
        const QItemSelection all(doc->index(0, 0), doc->index(doc->rowCount() - 1, doc->columnCount() - 1));
        sm->blockSignals(true);
        sm->select(all, QItemSelectionModel::ClearAndSelect);
        sm->setCurrentIndex(doc->index(0, 0), QItemSelectionModel::NoUpdate);
        sm->blockSignals(false);
        MainGrid->viewport()->update();
    }
    PathName = FileName;
    doc->setcaption(QFileInfo(FileName).fileName());
    opendir = folderof(FileName);
    pathisnative = native;
    doc->doundo = true;
    doc->undosave(false);
    doc->marksaved(FileName);
    if (chartread)
        stratchartForm->takechart();
}

void TmainForm::setcolumnwidths(const std::vector<int32_t>& widths) {
    for (int c = FIXEDCOLS; c < doc->colcount(); ++c) {
        const size_t i = static_cast<size_t>(c);
        const int width = i < widths.size() && widths[i] >= 0 ? widths[i] : defaultcolumnwidth;
        if (columnwidth(c) != width)
            setcolumnwidth(c, width);
    }
}

bool TmainForm::textimportavailable() const { return findformclass(QStringLiteral("TimportfileForm")) != nullptr; }

void TmainForm::readtextfile(const QString& FileName) {
    if (const Tformclass* fc = findformclass(QStringLiteral("TimportfileForm"))) {
        QWidget* form = showform(*fc, this);
        QMetaObject::invokeMethod(form, "execute", Q_ARG(QString, FileName));
    }
}

void TmainForm::takeimported(Tdocument& grid) {
    // The imported document is new and untitled, so that a later Save cannot write it over the
    // file that the grid held before; undo goes back to that document. Unsaved changes were asked
    // about when the file was chosen, and again here if a script has run on the document since.
    if (!mayreplacedocument(false))
        return;
    doc->swapcontent(grid);
    setcolumnwidths({});
    PathName = untitled;
    doc->setcaption(untitled);
    pathisnative = false;
    doc->doundo = true;
    doc->undosave(false);
    doc->dirtyflag = true;
}

void TmainForm::MenuSaveClick() {
    // Save writes the native format again only to the native file that the document on screen came
    // from: Undo across an Open brings back an earlier document, from another file or none, whose
    // caption may read the same (two files of one name in different folders).
    if (doc->caption() == untitled || !pathisnative || doc->shownpath() != PathName) {
        MenuSaveAsClick();
        return;
    }
    if (writeTavo(PathName) == 0)
        doc->marksaved(PathName);
}

void TmainForm::MenuSaveAsClick() {
    const std::vector<Tsaveentry>& entries = saveentries();
    QStringList filters;
    for (const Tsaveentry& e : entries)
        filters.append(e.entry);
    const int last = static_cast<int>(entries.size()) - 1;
    int filterindex = std::clamp(saveasfilterindex, 0, last);
    const QString chosen = getsavefilename(QStringLiteral("Save as"), savedir, PathName, filters, &filterindex);
    if (chosen.isEmpty())
        return;
    filterindex = std::clamp(filterindex, 0, last);
    const Tsaveentry& entry = entries[static_cast<size_t>(filterindex)];
    if (!entry.writer) {
        showerror(QStringLiteral("Saving as %1 is not available yet").arg(entry.entry));
        return;
    }
    // Whatever extension was typed, the entry's replaces it.
    const QString base = withoutextension(chosen);
    const QString target = base + entry.extension;
    QStringList existing;
    for (const QString& extension : entry.writtenfiles)
        if (QFileInfo::exists(base + extension))
            existing.append(QFileInfo(base + extension).fileName());
    if (!existing.isEmpty() &&
        !askyesno(
            QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(existing.join(QStringLiteral(", "))),
            false))
        return;
    saveasfilterindex = filterindex;
    const QString previous = PathName;
    PathName = target;
    if (entry.writer(*this, target) != 0) {
        // The document still belongs to its earlier file.
        PathName = previous;
        return;
    }
    doc->setcaption(QFileInfo(PathName).fileName());
    doc->marksaved(PathName);
    savedir = folderof(PathName);
    pathisnative = entry.native;
}

void TmainForm::MenuExitClick() { close(); }

int TmainForm::writeTavo(const QString& FileName) {
    Tnativeextras extras;
    extras.symbitmapnames = symbitmapnames;
    extras.decimalindex = decimalindex;
    extras.chart = stratchartForm ? &stratchartForm->chart : nullptr;
    extras.landmarkpolygons = &landmarkpolygons;
    extras.colwidths.assign(static_cast<size_t>(doc->colcount()), defaultcolumnwidth);
    for (int c = FIXEDCOLS; c < doc->colcount(); ++c)
        extras.colwidths[static_cast<size_t>(c)] = columnwidth(c);
    QString error;
    if (!savefile(
            FileName, [&](QIODevice& out) { return writetavo(out, *doc, extras); }, error)) {
        showerror(error);
        return 1;
    }
    doc->marksaved(FileName);
    return 0;
}
