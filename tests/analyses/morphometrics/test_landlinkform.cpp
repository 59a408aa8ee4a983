// The window "Edit landmark lines/polygons" opened through Geometry > Landmarks (2D) and (3D):
// its panels, what it stores at close, the document's changed mark and the native file.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>

#include "analyses/morphometrics/landlink3dUnit.h"
#include "analyses/morphometrics/morphometricsforms.h"
#include "platform/dialogs.h"
#include "tests/support/windowfixture.h"

namespace {

class LandLinkFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        registermorphometricsforms();
        form->updatemenus();
        // Two specimens of eleven columns.
        for (int j = 0; j < 11; ++j)
            typecolumn(4 + j, QStringLiteral("c%1").arg(j + 1), {QString::number(j), QString::number(j + 1)});
        select(4, 3, 14, 4);
        form->setdirtyflag(false);
    }
    Tlandlink3dForm* open(int d) {
        return openwindow<Tlandlink3dForm>(
            {"Geometry", d == 2 ? "Landmarks (2D)" : "Landmarks (3D)", "Edit landmark lines/polygons"});
    }
    static QStringList items(const landlink::Tcpanel* p) {
        QStringList s;
        for (int i = 0; i < p->listeditor->count(); ++i)
            s << p->listeditor->item(i)->text();
        return s;
    }
};

TEST_F(LandLinkFormTest, PanelsCombosAndWhatACloseStores) {
    Tlandlink3dForm* w = open(2);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Edit landmark lines/polygons");
    EXPECT_TRUE(w->cpanels.empty()); // an empty start
    for (int i = 0; i < 3; ++i)
        w->addButton->click();
    ASSERT_EQ(w->cpanels.size(), 3u);
    // d = 2 with 11 columns: "1" ... "5".
    QComboBox* combo = w->cpanels[0]->addpointCombo;
    ASSERT_EQ(combo->count(), 5);
    EXPECT_EQ(combo->itemText(4), "5");
    // The entry shown adds nothing; another entry appends; repeats are allowed.
    combo->setCurrentIndex(0);
    EXPECT_TRUE(items(w->cpanels[0]).isEmpty());
    for (int i : {2, 4, 2, 0})
        w->cpanels[1]->addpointCombo->setCurrentIndex(i);
    EXPECT_EQ(items(w->cpanels[1]), (QStringList{"3", "5", "3", "1"}));
    w->cpanels[2]->addpointCombo->setCurrentIndex(3);
    w->cpanels[2]->addpointCombo->setCurrentIndex(4);
    // Deleting the first of three moves the others up to y = 4 and 54; a new one goes to 104.
    w->cpanels[0]->deletebutton->click();
    ASSERT_EQ(w->cpanels.size(), 2u);
    EXPECT_EQ(w->cpanels[0]->index, 1);
    EXPECT_EQ(w->cpanels[0]->y(), 4);
    EXPECT_EQ(w->cpanels[1]->index, 2);
    EXPECT_EQ(w->cpanels[1]->y(), 54);
    w->addButton->click();
    EXPECT_EQ(w->cpanels[2]->index, 3);
    EXPECT_EQ(w->cpanels[2]->y(), 104);
    EXPECT_EQ(w->N, 3);
    // One landmark: the panel is dropped at close. Delete removes a list item.
    w->cpanels[2]->addpointCombo->setCurrentIndex(1);
    w->cpanels[0]->listeditor->setCurrentRow(3);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(w->cpanels[0]->listeditor, &del);
    EXPECT_EQ(items(w->cpanels[0]), (QStringList{"3", "5", "3"}));
    w->closeButton->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(form->landmarkpolygons.size(), 2u);
    EXPECT_EQ(form->landmarkpolygons[0].size(), 3u);
    EXPECT_EQ(form->landmarkpolygons[0][2].landmark, 3);
    EXPECT_EQ(form->landmarkpolygons[1][0].landmark, 4);
    EXPECT_EQ(form->landmarkpolygons[1][1].landmark, 5);
    EXPECT_TRUE(form->dirtyflag()); // the list changed

    // Opened again (3D: 11 div 3 = 3 entries), closed unchanged: the document stays unchanged.
    form->setdirtyflag(false);
    w = open(3);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->cpanels.size(), 2u);
    EXPECT_EQ(w->cpanels[0]->addpointCombo->count(), 3);
    EXPECT_EQ(items(w->cpanels[0]), (QStringList{"3", "5", "3"})); // shown as stored
    w->close();
    EXPECT_FALSE(form->dirtyflag());
    EXPECT_EQ(form->landmarkpolygons.size(), 2u);
}

TEST_F(LandLinkFormTest, QuitAsksAboutEditsOfAnOpenEditorAndTheFileKeepsThem) {
    Tlandlink3dForm* w = open(2);
    ASSERT_NE(w, nullptr);
    w->addButton->click();
    w->cpanels[0]->addpointCombo->setCurrentIndex(1);
    w->cpanels[0]->addpointCombo->setCurrentIndex(2);
    // Quitting stores the open editor's list first, so the question about unsaved changes comes.
    dialogs.answerno();
    bool canclose = true;
    form->FormCloseQuery(canclose);
    EXPECT_FALSE(canclose);
    EXPECT_EQ(dialogs.last(), "There are unsaved changes. Do you really want to quit?");
    ASSERT_EQ(form->landmarkpolygons.size(), 1u);
    // The native file saves the polygons and opening it restores them.
    QTemporaryDir dir;
    const QString file = dir.filePath("links.dat");
    ASSERT_EQ(form->writeTavo(file), 0);
    w->close();
    form->landmarkpolygons.clear();
    form->openfile(file);
    ASSERT_EQ(form->landmarkpolygons.size(), 1u);
    EXPECT_EQ(form->landmarkpolygons[0][0].landmark, 2);
    EXPECT_EQ(form->landmarkpolygons[0][1].landmark, 3);
}

} // namespace
