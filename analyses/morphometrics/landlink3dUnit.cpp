/*
 * Edits the main window's landmark polygons through a scrolling column of panels, one for each
 * polygon. execute reads the selection, fills the panels from the main window's list and sets
 * loaded; storepolygons takes the panels back into that list when the window closes, when the
 * program quits or when execute runs again. The panels are the working copy in between, so edits
 * reach the main window only through storepolygons. cpanels, N and each panel's index must agree,
 * which placepanels and its callers see to.
 */
#include "analyses/morphometrics/landlink3dUnit.h"

#include <algorithm>

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/formregistry.h"
#include "app/mainUnit.h"
#include "platform/helpwindow.h"

TlandmarkList::TlandmarkList(QWidget* parent) : QListWidget(parent) {
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setSpacing(2);
}

void TlandmarkList::appendlandmark(int landmark) {
    auto* item = new QListWidgetItem(QString::number(landmark), this);
    item->setData(Qt::UserRole, landmark);
}

Tlandmarkpolygon TlandmarkList::polygon() const {
    // The order of the items is the order in which the landmarks are joined, and a landmark
    // appended twice appears twice.
    Tlandmarkpolygon p;
    for (int i = 0; i < count(); ++i)
        p.push_back(landintR{item(i)->data(Qt::UserRole).toInt()});
    return p;
}

void TlandmarkList::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && currentItem()) {
        // takeItem only detaches the item and passes its ownership to the caller, so it has to be
        // deleted here.
        delete takeItem(currentRow());
        return;
    }
    QListWidget::keyPressEvent(event);
}

landlink::Tcpanel::Tcpanel(QWidget* parent, int index, int landmarks) : QFrame(parent), index(index) {
    setFrameShape(QFrame::StyledPanel);
    // The top edge matches placepanels, which counts from 0: index 1 gives 4 and index 2 gives 54.
    setGeometry(2, 50 * index - 46, 520, 48);
    addpointLabel = new QLabel(QStringLiteral("Add landmark"), this);
    addpointLabel->move(4, 2);
    addpointCombo = new QComboBox(this);
    addpointCombo->setGeometry(4, 20, 100, 24);
    // Adding the first entry selects it and emits a change of index. The signal is connected only
    // further down, so a new panel starts with an empty list.
    for (int i = 1; i <= landmarks; ++i)
        addpointCombo->addItem(QString::number(i));
    deletebutton = new QPushButton(QStringLiteral("Delete polygon"), this);
    deletebutton->setGeometry(120, 12, 120, 26);
    listeditor = new TlandmarkList(this);
    listeditor->setGeometry(260, 4, 250, 40);
    // Choosing another entry appends that landmark; the entry shown adds nothing.
    connect(addpointCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Entry 0 stands for landmark 1. An index of -1 means that no entry is selected and is
        // ignored.
        if (i >= 0)
            listeditor->appendlandmark(i + 1);
    });
}

Tlandlink3dForm::Tlandlink3dForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    // The cast gives null for an owner of another class as well as for no owner; the global main
    // window then takes its place.
    main = qobject_cast<TmainForm*>(owner);
    if (!main)
        main = mainForm;
    setWindowTitle(QStringLiteral("Edit landmark lines/polygons"));
    setAttribute(Qt::WA_DeleteOnClose);
    ScrollBox1 = new QScrollArea(this);
    scrollcontent = new QWidget;
    ScrollBox1->setWidget(scrollcontent);
    scrollcontent->resize(524, 4);
    auto* Panel1 = new QWidget(this);
    Panel1->setFixedHeight(48);
    auto* buttons = new QHBoxLayout(Panel1);
    addButton = new QPushButton(QStringLiteral("Add line/polygon"), Panel1);
    closeButton = new QPushButton(QStringLiteral("Update and close"), Panel1);
    helpButton = new QPushButton(QStringLiteral("Help"), Panel1);
    buttons->addWidget(addButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    buttons->addWidget(helpButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox1, 1);
    layout->addWidget(Panel1);
    connect(addButton, &QPushButton::clicked, this, &Tlandlink3dForm::addpanel);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(helpButton, &QPushButton::clicked, this,
            [this] { showhelp(this, QStringLiteral("vevadezi/landlink.htm")); });
    // Quitting the program stores the list before it asks about unsaved changes.
    if (main)
        connect(main, &TmainForm::closing, this, &Tlandlink3dForm::storepolygons);
    resize(540, 400);
}

Tlandlink3dForm::~Tlandlink3dForm() { freearray(arr); }

void Tlandlink3dForm::execute(int dimension) {
    TmyarrayP fresh;
    // The selection is read into a local first, so a failure leaves the panels and the array of an
    // earlier request as they were.
    if (!main || !main->getarray(fresh, false))
        return;
    arr = std::move(fresh);
    // Panels still open from an earlier request keep their edits: they are stored first.
    storepolygons();
    // The panels are rebuilt from the list just stored, so on a repeated request those with fewer
    // than two landmarks disappear here.
    clearpanels();
    // Both arr and d must be set before the loop, since addpanel derives the number of landmarks
    // from them.
    d = dimension;
    for (const Tlandmarkpolygon& polygon : main->landmarkpolygons) {
        addpanel();
        for (const landintR& l : polygon)
            cpanels.back()->listeditor->appendlandmark(l.landmark);
    }
    loaded = true;
    show();
    raise();
}

void Tlandlink3dForm::addpanel() {
    ++N;
    // Ten columns in two dimensions give 5 landmarks. Without an array or a positive dimension the
    // combo box stays empty, and the test also avoids a division by zero.
    const int landmarks = arr && d > 0 ? arr->numcolumns / d : 0;
    auto* panel = new landlink::Tcpanel(scrollcontent, N, landmarks);
    connect(panel->deletebutton, &QPushButton::clicked, this, [this, panel] { deleteButtonClick(panel); });
    cpanels.push_back(panel);
    placepanels();
    panel->show();
}

void Tlandlink3dForm::deleteButtonClick(landlink::Tcpanel* panel) {
    const auto at = std::find(cpanels.begin(), cpanels.end(), panel);
    if (at == cpanels.end())
        return;
    cpanels.erase(at);
    // This runs inside the clicked signal of a button that the panel owns, so deleting the panel
    // at once would destroy the sender during its own signal. Hiding it removes it from view until
    // the event loop deletes it.
    panel->deleteLater();
    panel->hide();
    --N;
    placepanels();
}

void Tlandlink3dForm::placepanels() {
    for (size_t p = 0; p < cpanels.size(); ++p) {
        // A removal shifts the later panels down by one, so the indexes are numbered again along
        // with the positions.
        cpanels[p]->index = static_cast<int>(p) + 1;
        cpanels[p]->move(2, 50 * static_cast<int>(p) + 4);
    }
    scrollcontent->resize(524, 50 * static_cast<int>(cpanels.size()) + 4);
}

void Tlandlink3dForm::clearpanels() {
    for (landlink::Tcpanel* panel : cpanels)
        delete panel;
    cpanels.clear();
    N = 0;
    placepanels();
}

void Tlandlink3dForm::storepolygons() {
    // Without the loaded test, closing a window that never took a list would replace the stored
    // polygons with an empty one.
    if (!main || !loaded)
        return;
    Tlandmarkpolygons polygons;
    for (const landlink::Tcpanel* panel : cpanels)
        if (panel->listeditor->count() >= 2)
            polygons.push_back(panel->listeditor->polygon());
    // The comparison follows the order of polygons and of landmarks, so 1, 2, 3 and 2, 3, 1 count
    // as different.
    const auto same = [](const Tlandmarkpolygons& a, const Tlandmarkpolygons& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i].size() != b[i].size())
                return false;
            for (size_t j = 0; j < a[i].size(); ++j)
                if (a[i][j].landmark != b[i][j].landmark)
                    return false;
        }
        return true;
    };
    // This has to come before the assignment below, after which the old list is gone.
    if (!same(polygons, main->landmarkpolygons))
        main->setdirtyflag(true);
    main->landmarkpolygons = std::move(polygons);
}

void Tlandlink3dForm::closeEvent(QCloseEvent* event) {
    storepolygons();
    // The window is deleted only later, through the event loop. Clearing the flag keeps a closing
    // signal that arrives in between from storing the panels again.
    loaded = false;
    QWidget::closeEvent(event);
}

void registerlandlinkform() {
    // The launcher passes dimension 2, so an editor opened through the registry counts two columns
    // for each landmark.
    registerformclass(Tformclass{&Tlandlink3dForm::staticMetaObject,
                                 [](QWidget* owner) -> QWidget* { return new Tlandlink3dForm(owner); },
                                 [](QWidget* form) { static_cast<Tlandlink3dForm*>(form)->execute(2); }});
}
