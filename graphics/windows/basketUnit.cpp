/*
 * Runs the basket window: a picture selector over a list of graph copies, with buttons to show,
 * delete, merge, load and save them. Row i of the selector stands for basket[i], and add and
 * deleteButtonClick change both together to keep it so. Graphs enter through add, whether handed
 * over by a caller or read by loadbasket. Each stored copy belongs to the form, which releases it
 * with freegraph on deletion or in the destructor. The button handlers ask for file names and
 * leave the reading and writing to loadbasket and savebasket.
 */
#include "graphics/windows/basketUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "graphics/windows/basketfile.h"
#include "graphics/windows/basketmergeUnit.h"
#include "platform/dialogs.h"
#include "platform/savefile.h"
#include "platform/forms.h"

TbasketForm* basketForm = nullptr;

namespace {

// The folder of the last basket file opened or saved, for this run only.
QString& lastbasketfolder() {
    // Handed out by reference, so the load and save handlers can assign to it as well as read it.
    static QString folder;
    return folder;
}

// The selector's picture of a graph: its thumbnail on white (an empty one for a graph never drawn).
QIcon thumbnailicon(const QImage& thumbnail) {
    QPixmap picture(80, 80);
    picture.fill(Qt::white);
    // The inner block ends the painter before the pixmap is copied into the icon; a pixmap should
    // not be copied while it is being painted on. A thumbnail larger than 80 x 80 is cut off at
    // the right and bottom.
    if (!thumbnail.isNull()) {
        QPainter p(&picture);
        p.drawImage(0, 0, thumbnail);
    }
    return QIcon(picture);
}

// Tells showform which window class is wanted and how to create one for a given owner.
Tformclass mergeformclass() {
    return Tformclass{&TbasketmergeForm::staticMetaObject,
                      [](QWidget* owner) -> QWidget* { return new TbasketmergeForm(owner); }, nullptr};
}

} // namespace

TbasketForm::TbasketForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle(QStringLiteral("Graphic basket"));
    // Closing must not destroy the window, since the stored graphs live in it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    outer->setSpacing(8);

    // Three rows of eight pictures with their names.
    TMSFMXBitmapSelector1 = new QListWidget(this);
    TMSFMXBitmapSelector1->setViewMode(QListView::IconMode);
    // Static stops the user from dragging pictures out of their places.
    TMSFMXBitmapSelector1->setMovement(QListView::Static);
    TMSFMXBitmapSelector1->setResizeMode(QListView::Adjust);
    TMSFMXBitmapSelector1->setWrapping(true);
    // selectedindex looks at the first selected item only, so there must not be more than one.
    TMSFMXBitmapSelector1->setSelectionMode(QAbstractItemView::SingleSelection);
    TMSFMXBitmapSelector1->setIconSize(QSize(56, 56));
    // Eight cells of 77 take 616 of the 640 pixel window width, and three rows of 78 take 234 of
    // the fixed height of 240. A change to one of these sizes needs the others checked.
    TMSFMXBitmapSelector1->setGridSize(QSize(77, 78));
    TMSFMXBitmapSelector1->setUniformItemSizes(true);
    TMSFMXBitmapSelector1->setWordWrap(false);
    TMSFMXBitmapSelector1->setTextElideMode(Qt::ElideRight);
    TMSFMXBitmapSelector1->setFixedHeight(240);
    outer->addWidget(TMSFMXBitmapSelector1);

    outer->addStretch(1);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(24);
    outer->addLayout(row);
    // Adds a group to the button row: the caption spans the first grid row and the buttons stand
    // side by side below it.
    auto column = [row](const QString& caption, std::initializer_list<QPushButton*> buttons) {
        auto* box = new QGridLayout;
        box->setVerticalSpacing(4);
        box->addWidget(new QLabel(caption), 0, 0, 1, static_cast<int>(buttons.size()));
        int c = 0;
        for (QPushButton* b : buttons)
            box->addWidget(b, 1, c++);
        // Adding the box to a layout that already belongs to the window also gives the new label
        // its parent, and with it an owner.
        row->addLayout(box);
    };
    showButton = new QPushButton(QStringLiteral("Show"), this);
    deleteButton = new QPushButton(QStringLiteral("Delete"), this);
    mergeButton = new QPushButton(QStringLiteral("Show merged"), this);
    loadButton = new QPushButton(QStringLiteral("Load"), this);
    saveButton = new QPushButton(QStringLiteral("Save"), this);
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    column(QStringLiteral("Selected graphic:"), {showButton, deleteButton});
    column(QStringLiteral("All graphics:"), {mergeButton});
    row->addStretch(1);
    column(QString(), {loadButton, saveButton, closeButton});
    outer->addStretch(1);

    connect(showButton, &QPushButton::clicked, this, &TbasketForm::showButtonClick);
    connect(deleteButton, &QPushButton::clicked, this, &TbasketForm::deleteButtonClick);
    connect(mergeButton, &QPushButton::clicked, this, &TbasketForm::mergeButtonClick);
    connect(loadButton, &QPushButton::clicked, this, &TbasketForm::loadButtonClick);
    connect(saveButton, &QPushButton::clicked, this, &TbasketForm::saveButtonClick);
    connect(closeButton, &QPushButton::clicked, this, &TbasketForm::closeButtonClick);
    resize(640, 385);
}

// The global pointer is cleared only if it refers to this form, so destroying another instance
// leaves it intact.
TbasketForm::~TbasketForm() {
    if (basketForm == this)
        basketForm = nullptr;
    for (grcontextP& g : basket)
        freegraph(g);
}

// grc must not be null. The item and the copy are both appended at the end, which gives them the
// same index. The list owns the item from addItem on.
void TbasketForm::add(grcontext* grc) {
    TMSFMXBitmapSelector1->setUpdatesEnabled(false);
    auto* item = new QListWidgetItem(thumbnailicon(grc->thumbnail), grc->name);
    item->setToolTip(grc->name);
    TMSFMXBitmapSelector1->addItem(item);
    TMSFMXBitmapSelector1->setUpdatesEnabled(true);
    grcontextP copy;
    copygraph(grc, copy);
    basket.push_back(std::move(copy));
}

int TbasketForm::selectedindex() const {
    const QList<QListWidgetItem*> selected = TMSFMXBitmapSelector1->selectedItems();
    return selected.isEmpty() ? -1 : TMSFMXBitmapSelector1->row(selected.first());
}

// Show passes a row and Show merged passes -1, so execute has to tell the two apart. If showform
// returns no window of the expected class, nothing happens.
void TbasketForm::showmerged(int index) {
    auto* view = qobject_cast<TbasketmergeForm*>(showform(mergeformclass(), this));
    if (view)
        view->execute(index);
}

void TbasketForm::showButtonClick() {
    const int i = selectedindex();
    if (i >= 0)
        showmerged(i);
}

void TbasketForm::mergeButtonClick() { showmerged(-1); }

void TbasketForm::deleteButtonClick() {
    const int i = selectedindex();
    if (i < 0)
        return;
    // takeItem removes the item from the list and passes ownership to the caller, hence the
    // delete. Graph and vector entry go with the same index, so later rows and entries both move
    // down by one.
    delete TMSFMXBitmapSelector1->takeItem(i);
    freegraph(basket[static_cast<size_t>(i)]);
    basket.erase(basket.begin() + i);
}

// The whole basket is turned into bytes before the file is touched. A short write makes the
// callback return false, and a result of 0 from savefileshowingerror counts as success.
bool TbasketForm::savebasket(const QString& filename) {
    const QByteArray bytes = writebasket(basket);
    return savefileshowingerror(filename, [&](QIODevice& file) { return file.write(bytes) == bytes.size(); }) == 0;
}

// Loaded graphs are appended to what the basket already holds; nothing is cleared first.
bool TbasketForm::loadbasket(const QString& filename) {
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly)) {
        showerror(QStringLiteral("Cannot open file \"") + QDir::toNativeSeparators(filename) + QStringLiteral("\". ") +
                  file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QString error;
    // add makes its own copy of each graph passed in, so the callback does not take over g. It
    // runs during reading, which is why graphs added before an error remain.
    if (!readbasket(
            bytes, [this](grcontext* g) { add(g); }, error)) {
        showerror(error);
        return false;
    }
    return true;
}

void TbasketForm::saveButtonClick() {
    const QString filename = getsavefilename(QStringLiteral("Save basket"), lastbasketfolder(), QString(),
                                             {QStringLiteral("All files (*)")});
    // An empty name means that the dialog was cancelled; confirmreplace can still stop the save
    // before anything is written.
    if (filename.isEmpty() || !confirmreplace(filename))
        return;
    // The folder is remembered before saving, so it is kept even if the save fails. The result of
    // savebasket can be ignored because the error has been shown by then.
    lastbasketfolder() = QFileInfo(filename).absolutePath();
    savebasket(filename);
}

void TbasketForm::loadButtonClick() {
    const QString filename =
        getopenfilename(QStringLiteral("Load basket"), lastbasketfolder(), {QStringLiteral("All files (*)")});
    if (filename.isEmpty())
        return;
    lastbasketfolder() = QFileInfo(filename).absolutePath();
    loadbasket(filename);
}

// Hiding keeps the basket and its selection for the next time the window is shown.
void TbasketForm::closeButtonClick() { hide(); }
