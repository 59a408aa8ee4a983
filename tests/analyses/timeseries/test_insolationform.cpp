// The insolation window opened through Timeseries > "Insolation" on a synthetic orbital file.
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "analyses/timeseries/insolationUnit.h"
#include "analyses/timeseries/orbital.h"
#include "analyses/timeseries/timeseriesforms.h"
#include "numlib/messages.h"
#include "platform/forms.h"
#include "platform/resultgrid.h"
#include "tests/analyses/timeseries/orbitalfile.h"
#include "tests/support/windowfixture.h"

namespace {

// Runs the insolation window on a small synthetic orbital file, from the opening dialogs through
// the input checks to the finished grid. The file is written once and shared by the tests, while
// each test opens a window of its own. Start and end are given in millions of years and the step
// in years, but the grid shows thousands of years. After success or refusal alike the window must
// end idle, since a click is ignored while its computing flag is set.
class InsolationFormTest : public UnivariateWindowTest {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        path = QString::fromStdString(writeorbitalfile(*dir, "orbit.txt", 2300));
    }
    // Deleting the QTemporaryDir also removes the folder with the orbital file, so path is of no
    // use after this.
    static void TearDownTestSuite() { delete dir; }
    static inline QTemporaryDir* dir = nullptr;
    static inline QString path;

    // The base must set up the main form first. The menus are updated after the registration so
    // that the Insolation entry can be found.
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        registertimeseriesforms();
        form->updatemenus();
    }
    // Chooses Timeseries > "Insolation", answering the notice and the file chooser with file.
    TinsolationForm* open(const QString& file) {
        // Both answers are queued beforehand, in the order of the dialogs, because these appear
        // while the window opens. An empty file leaves the window without a file name.
        dialogs.answeryes();
        dialogs.answervalue(file);
        return openwindow<TinsolationForm>({"Timeseries", "Insolation"});
    }
};

TEST_F(InsolationFormTest, DefaultsGiveTwoThousandAndOneRows) {
    TinsolationForm* w = open(path);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    // Guards the access to texts[0] below.
    ASSERT_GE(dialogs.texts.size(), 2u);
    EXPECT_EQ(dialogs.texts[0], "Please open the orbital parameters file (see TAVO manual)");
    EXPECT_EQ(w->startEdit->text(), "-2");
    EXPECT_TRUE(w->datesGroup->isEnabled());
    EXPECT_FALSE(w->longEdit->isEnabled());
    w->RadioButton2->setChecked(true);
    EXPECT_TRUE(w->meanlongEdit->isEnabled());
    EXPECT_TRUE(w->ListBox1->isEnabled());
    EXPECT_FALSE(w->datesGroup->isEnabled());
    w->RadioButton3->setChecked(true);
    // Drops the texts of the opening dialogs, so that the check after the click sees only messages
    // from the computation.
    dialogs.clear();
    w->computeButton->click();
    EXPECT_TRUE(dialogs.texts.empty());
    EXPECT_EQ(w->statusLabel->text(), "Done");
    EXPECT_FALSE(w->computing);
    EXPECT_FALSE(w->processing);
    // From -2 myr to 0 in steps of 1000 years there are 2001 times, both ends included, plus the
    // heading.
    ASSERT_EQ(w->TMSFMXGrid1->rowcount(), 2002);
    EXPECT_EQ(w->TMSFMXGrid1->cells(0, 0), "kyr");
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 0), "W/m2");
    EXPECT_EQ(w->TMSFMXGrid1->cells(0, 1), "-2000");
    EXPECT_EQ(w->TMSFMXGrid1->cells(0, 2001), "0");
    // Present elements, month "21. December - 20. January" at the equator (NumPy peer, 6 digits).
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 2001), "415.863");
    // A click while a computation runs is ignored.
    w->computing = true;
    // With this step the row count would change if the click were obeyed, so an unchanged 2002
    // proves that it was ignored.
    w->stepEdit->setText("3000");
    w->computeButton->click();
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 2002);
    w->computing = false;
    w->computeButton->click();
    // 2,000,000 / 3000 is 666.67, so 667 times fit. The last is -2000 + 666 * 3 = -2 kyr; the end
    // time itself is not added.
    ASSERT_EQ(w->TMSFMXGrid1->rowcount(), 668);
    EXPECT_EQ(w->TMSFMXGrid1->cells(0, 667), "-2");
}

TEST_F(InsolationFormTest, RefusedInputKeepsTheWindowUsable) {
    TinsolationForm* w = open(path);
    ASSERT_NE(w, nullptr);
    const struct {
        const char *start, *end, *step, *message;
    } cases[] = {
        {"-251", "0", "1000", "Oldest possible age is -250 myr"},
        {"-2", "0.5", "1000", "The future is not implemented in TAVO (use negative time values)"},
        {"-1", "-2", "1000", "Start time must not be later than end time"},
        {"-2", "0", "0.5", "Step size must be greater than 1 year"},
        {"-2", "0", "x", "Invalid numerical value for step size"},
        {"a", "0", "1000", "Invalid numerical value for start time"},
        {"-2", "", "1000", "Invalid numerical value for end time"},
        {"-0.001", "0", "1", ""},
    };
    // The cases share one window, so each also shows that the refusal before it left the button
    // working. The last case is valid and must stay last, because the row count after the loop
    // belongs to it.
    for (const auto& c : cases) {
        dialogs.clear();
        w->startEdit->setText(c.start);
        w->endEdit->setText(c.end);
        w->stepEdit->setText(c.step);
        w->computeButton->click();
        EXPECT_EQ(dialogs.last(), c.message) << c.start << ' ' << c.end << ' ' << c.step;
        EXPECT_EQ(w->statusLabel->text(), "Done");
        EXPECT_FALSE(w->computing);
    }
    // 1000 years in steps of 1 year give 1001 times and the heading.
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 1002);
    w->latEdit->setText("north");
    w->computeButton->click();
    EXPECT_EQ(dialogs.last(), "Invalid numerical value for latitude");
    // The latitude still reads "north", yet this mode computes without complaint: the annual mean
    // does not depend on latitude.
    w->RadioButton4->setChecked(true);
    dialogs.clear();
    w->computeButton->click();
    EXPECT_TRUE(dialogs.texts.empty());
    // S0 / (4 sqrt(1 - e^2)) with e of the record -1 kyr: 342.0468.
    const double e = Tsyntheticorbit::ecc(-1);
    // Confirms the worked number itself; the grid then shows it to six digits. Row 1 is the start
    // time, -0.001 myr, hence the record of -1 kyr.
    EXPECT_NEAR(1368 / (4 * std::sqrt(1 - e * e)), 342.0468, 5e-5);
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 1), "342.047");
}

TEST_F(InsolationFormTest, MissingOrDamagedFileStopsTheComputation) {
    TinsolationForm* w = open(QString());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->insolationfilename.isEmpty());
    w->computeButton->click();
    EXPECT_EQ(dialogs.last(), "La04 orbital file not found");
    EXPECT_EQ(w->statusLabel->text(), "Done");
    EXPECT_FALSE(w->computing);
    EXPECT_FALSE(w->processing);
    // A file too short for the request.
    w->insolationfilename = path;
    w->startEdit->setText("-2.5");
    w->computeButton->click();
    // The file ends at -2300 kyr, short of the -2500 kyr asked for.
    EXPECT_EQ(dialogs.last(), "Orbital file ends at line 2301, before the records needed");
    // A failed read stores no blocks, and the grid keeps only its heading.
    EXPECT_EQ(w->reader->numbinfile(), 0);
    EXPECT_FALSE(w->computing);
    EXPECT_EQ(w->TMSFMXGrid1->rowcount(), 1);
    EXPECT_TRUE(w->computeButton->isEnabled());
}

} // namespace
