// The mixed-distance dialog and the mixed distance asked through it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "numlib/distances.h"
#include "numlib/ui/mixeddistUnit.h"

namespace {

// Keeps the display order, because the tests compare positions as well as texts.
QStringList items(const QComboBox* combo) {
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

// Three objects in rows and two variables in columns, moved to 1-based indices.
TarrayDD smalldata() {
    TarrayDD m = makematrix(3, 2);
    const double v[3][2] = {{1, 4}, {3, 2}, {2, 7}};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 2; ++c)
            m[i + 1][c + 1] = v[i][c];
    return m;
}

} // namespace

TEST(MixeddistForm, LayoutLabelsAndChoosers) {
    TmixeddistForm form;
    EXPECT_EQ(form.size(), QSize(283, 276));
    EXPECT_EQ(form.Label1->text(), "Continuous or unspecified variables");
    EXPECT_EQ(form.Label2->text(), "Ordinal variates");
    EXPECT_EQ(form.Label3->text(), "Nominal variates");
    EXPECT_EQ(form.Label4->text(), "Binary variates");
    EXPECT_EQ(form.closeButton->text(), "Close");
    // The order matters as much as the names: the chosen index is what mixeddist hands back, so 1
    // means Chord and 2 Bray-Curtis in the tests below. Inserting an entry would shift the meaning
    // of later indices.
    EXPECT_EQ(items(form.contCombo),
              (QStringList{"Gower", "Chord", "Bray-Curtis", "Cosine", "Morisita", "Horn", "Correlation", "Rho", "Dice",
                           "Jaccard", "Ochiai", "Kulczynski", "Simpson", "Raup-Crick", "Hamming/p-distance",
                           "Jukes-Cantor", "Kimura", "Tajima-Nei"}));
    EXPECT_EQ(items(form.ordinalCombo), (QStringList{"Gower", "Correlation", "Rho", "Hamming", "Chord"}));
    EXPECT_EQ(items(form.nominalCombo), (QStringList{"Hamming/p-distance", "Jukes-Cantor", "Kimura", "Tajima-Nei"}));
    EXPECT_EQ(items(form.binaryCombo),
              (QStringList{"Jaccard", "Dice", "Ochiai", "Kulczynski", "Simpson", "Raup-Crick", "Hamming/p-distance"}));
    for (const QComboBox* combo : {form.contCombo, form.ordinalCombo, form.nominalCombo, form.binaryCombo})
        EXPECT_EQ(combo->currentIndex(), 0);
    // Each label stands above its chooser; the close button is at the bottom.
    EXPECT_LT(form.Label1->geometry().bottom(), form.contCombo->geometry().top());
    EXPECT_LT(form.contCombo->geometry().bottom(), form.Label2->geometry().top());
    EXPECT_LT(form.Label4->geometry().bottom(), form.binaryCombo->geometry().top());
    EXPECT_LT(form.binaryCombo->geometry().bottom(), form.closeButton->geometry().top());
    EXPECT_LE(form.closeButton->geometry().bottom(), 276);
    EXPECT_EQ(form.numcont + form.numord + form.numnom + form.numbin, 0);
}

// Counts accumulate over calls: two "-" columns, then one more, give 3. Passing the same columns
// twice to one form would therefore count them twice. "String" adds to neither the continuous nor
// the binary count, and a chooser disabled by the first call is enabled again once its type
// appears.
TEST(MixeddistForm, CounttypesAddsAndDisablesEmptyTypes) {
    TmixeddistForm form;
    form.counttypes({"-", "Binary", "String", "-"});
    EXPECT_EQ(form.numcont, 2);
    EXPECT_EQ(form.numbin, 1);
    EXPECT_TRUE(form.contCombo->isEnabled());
    EXPECT_FALSE(form.ordinalCombo->isEnabled());
    EXPECT_FALSE(form.nominalCombo->isEnabled());
    EXPECT_TRUE(form.binaryCombo->isEnabled());
    form.counttypes({"Ordinal", "-"});
    EXPECT_EQ(form.numcont, 3);
    EXPECT_EQ(form.numord, 1);
    EXPECT_TRUE(form.ordinalCombo->isEnabled());
}

TEST(MixeddistForm, HandlerAnswersTheDialog) {
    QWidget owner;
    int calls = 0;
    QWidget* parent = nullptr;
    // The handler stands in for the modal run, so nothing waits for a user. Binary is already
    // disabled when it is called, so the types have been counted by then.
    TmixeddistHandler old = setmixeddisthandler([&](TmixeddistForm& form) {
        ++calls;
        parent = form.parentWidget();
        EXPECT_FALSE(form.binaryCombo->isEnabled());
        form.contCombo->setCurrentIndex(2); // Bray-Curtis
    });
    const TarrayDD data = smalldata();
    int c = 0, o = 0, n = 0, b = 0, err = 0;
    TarrayDD d, want;
    mixeddist(data, d, 3, 2, {"-", "-"}, err, false, c, o, n, b, &owner);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(parent, &owner);
    EXPECT_EQ(c, 2);
    // With continuous variables only, the mixed distance must equal the plain Bray-Curtis
    // distance.
    braydist(data, want, 3, 2, err, true);
    EXPECT_EQ(err, 0);
    EXPECT_DOUBLE_EQ(d[1][2], want[1][2]);
    // With reuse the dialog is not asked again.
    mixedsim(data, d, 3, 2, {"-", "-"}, err, true, c, o, n, b, &owner);
    EXPECT_EQ(calls, 1);
    // c still holds 2 from the first call, so the similarity is one minus the same Bray-Curtis
    // distance.
    EXPECT_DOUBLE_EQ(d[1][2], 1 - want[1][2]);
    // The handler captures locals by reference and must not outlive this test; the next one also
    // needs the real dialog to open.
    setmixeddisthandler(old);
}

TEST(MixeddistForm, CloseButtonEndsTheModalRun) {
    QWidget owner;
    // Queued before mixeddist is called, because that call blocks in the dialog's own event loop.
    // The timer fires inside that loop, finds the form as the active modal widget, picks an entry
    // and clicks Close, which lets the call return.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TmixeddistForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->contCombo->setCurrentIndex(1); // Chord
        form->closeButton->click();
    });
    const TarrayDD data = smalldata();
    int c = 0, o = 0, n = 0, b = 0, err = 0;
    TarrayDD d, want;
    mixeddist(data, d, 3, 2, {"-", "-"}, err, false, c, o, n, b, &owner);
    // The choice made just before closing must reach the caller through c.
    EXPECT_EQ(c, 1);
    chorddist(data, want, 3, 2, err, true);
    EXPECT_DOUBLE_EQ(d[3][1], want[3][1]);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
