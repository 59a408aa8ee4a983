// The "Modern Analog Technique" and "WA-PLS" windows opened through Multivariate > Calibration on
// data typed into the grid; reference values from the NumPy transcriptions of the methods.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include "analyses/multivariate_tests/calibrationforms.h"
#include "analyses/multivariate_tests/matUnit.h"
#include "analyses/multivariate_tests/waPLSUnit.h"
#include "app/graphpane.h"
#include "numlib/messages.h"
#include "platform/forms.h"
#include "platform/resultgrid.h"
#include "tests/analyses/multivariate_tests/calibdata.h"
#include "tests/support/menuopening.h"
#include "tests/support/windowfixture.h"

namespace {

class CalibFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        installnumlibmessages();
        registercalibrationforms();
        form->updatemenus();
    }
    void TearDown() override {
        setnlmessagehandler({});
        UnivariateWindowTest::TearDown();
    }
    template <typename T> T* open(const QString& caption) {
        return openthroughmenu<T>(form, {"Multivariate", "Calibration", caption});
    }
    // Types rows of (value, taxa...) with "?" for the missing value and selects them.
    void typerows(const std::vector<std::vector<double>>& rows) {
        const size_t columns = rows[0].size();
        for (size_t j = 0; j < columns; ++j) {
            QStringList cells;
            for (const auto& r : rows)
                cells << (r[j] == MISSING ? QStringLiteral("?") : QString::number(r[j], 'g', 17));
            typecolumn(static_cast<int>(4 + j), j == 0 ? QStringLiteral("Temp") : QStringLiteral("t%1").arg(j), cells);
        }
        select(4, 3, static_cast<int>(3 + columns), static_cast<int>(2 + rows.size()));
    }
    void typecalibdata() {
        std::vector<std::vector<double>> rows;
        for (size_t i = 0; i < calibmodern.size(); ++i) {
            rows.push_back({calibenv[i]});
            rows.back().insert(rows.back().end(), calibmodern[i].begin(), calibmodern[i].end());
        }
        for (const auto& r : calibdowncore) {
            rows.push_back({MISSING});
            rows.back().insert(rows.back().end(), r.begin(), r.end());
        }
        typerows(rows);
    }
    // The window refuses the rows with the message and is not shown.
    template <typename T>
    void expectrefusal(const QString& caption, const std::vector<std::vector<double>>& rows, const QString& message) {
        dialogs.clear();
        typerows(rows);
        auto* w = open<T>(caption);
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->isVisible()) << message.toStdString();
        EXPECT_EQ(dialogs.texts, std::vector<QString>{message});
        w->close();
    }
    static void type(QLineEdit* edit, const QString& text) {
        edit->setText(text);
        emit edit->textEdited(text);
    }
    static QStringList tabcaptions(QTabWidget* tabs) {
        QStringList s;
        for (int i = 0; i < tabs->count(); ++i)
            s << tabs->tabText(i);
        return s;
    }
};

TEST_F(CalibFormTest, MatResultsMatchReference) {
    typecalibdata();
    auto* w = open<TmatForm>("Modern Analog Technique");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_TRUE(dialogs.texts.empty());
    EXPECT_EQ(w->windowTitle(), "Modern Analog Technique");
    EXPECT_EQ(tabcaptions(w->tabs),
              QStringList({"Plot", "Dissimilarities", "Semivariogram", "Reconstructions", "Cross validation"}));
    // Squared chord, threshold 0.06072 as the edit shows it, equal weights, 5 analogs.
    EXPECT_EQ(w->distEdit->text(), "0.06072");
    EXPECT_EQ(w->rmsepLabel->text(), "1.219");
    EXPECT_EQ(w->r2Label->text(), "0.9898");
    const TresultGrid* rec = w->TMSFMXGrid1;
    ASSERT_EQ(rec->rowcount(), 5);
    EXPECT_EQ(rec->cells(0, 0), "Sample");
    EXPECT_EQ(rec->cells(1, 0), "Temp");
    EXPECT_EQ(rec->cells(0, 2), "16");
    EXPECT_EQ(rec->cells(1, 1), "17.6");
    EXPECT_EQ(rec->cells(1, 2), "3.867");
    const TresultGrid* cv = w->TMSFMXGrid2;
    ASSERT_EQ(cv->rowcount(), 15);
    EXPECT_EQ(cv->colcount(), 4);
    w->tabs->setCurrentIndex(4);
    w->copyButtonClick();
    const QStringList lines = QApplication::clipboard()->text().split('\n');
    EXPECT_EQ(lines[0], "\tTemp\tReconstructed\tResidual");
    EXPECT_EQ(lines[1], "1\t3.2\t4.2\t1");
    EXPECT_EQ(lines[4], "4\t25.2\t24.25\t-0.95");
    // The semivariogram defaults: nugget 0, 0.8 x the largest dissimilarity, the largest class mean.
    EXPECT_EQ(w->nuggetEdit->text(), "0");
    EXPECT_EQ(w->rangeEdit->text(), "1.4702");
    EXPECT_EQ(w->scaleEdit->text(), "233.28");
    EXPECT_EQ(w->r2matLabel->text(), "84480");
    EXPECT_NE(w->PaintBox1->grc, nullptr);

    // A new measure gives a new threshold only; "Recompute" uses it.
    w->corrCombo->setCurrentIndex(matBrayCurtis);
    EXPECT_EQ(w->distEdit->text(), "0.1339");
    EXPECT_EQ(w->rmsepLabel->text(), "1.219");
    w->computeButton->click();
    EXPECT_NE(w->rmsepLabel->text(), "1.219");
}

TEST_F(CalibFormTest, Refusals) {
    const double M = MISSING;
    const struct {
        std::vector<std::vector<double>> rows;
        QString mat, wapls; // the message of each window
    } cases[] = {
        {{{M, 1, 2}, {1, 2, 3}}, "No modern samples specified", "No modern samples specified"},
        {{{1, 1, 2}, {2, 2, 3}}, "No downcore samples specified", "No downcore samples specified"},
        {{{1, 1, 2}, {M, 2, 3}, {3, 1, 1}},
         "Modern and downcore samples must be in contiguous rows",
         "Modern and downcore samples must be in contiguous rows"},
        {{{1, 1, 2}, {2, 0, 0}, {M, 1, 1}}, "Row 2 has sum zero - please remove", "Row 2 has zero total"},
        {{{1, 0, 2}, {2, 0, 1}, {M, 1, 1}}, "", "Column t1 has zero total"},
        {{{1, 1, 2}, {2, M, 1}, {M, 1, 1}}, "", "Missing values not supported"},
    };
    for (const auto& c : cases) {
        if (!c.mat.isEmpty())
            expectrefusal<TmatForm>("Modern Analog Technique", c.rows, c.mat);
        expectrefusal<TwaPLSForm>("WA-PLS", c.rows, c.wapls);
    }
    // A downcore row of zeros: refused by the analog technique only.
    expectrefusal<TmatForm>("Modern Analog Technique", {{1, 1, 2}, {2, 2, 1}, {M, 0, 0}},
                            "Row 3 has sum zero - please remove");
}

TEST_F(CalibFormTest, MatOptionTexts) {
    // Option texts: a count below 1, and texts that are not numbers.
    typecalibdata();
    auto* w = open<TmatForm>("Modern Analog Technique");
    ASSERT_TRUE(w->isVisible());
    const struct {
        QLineEdit* edit;
        QString text, message;
    } options[] = {{w->NanaEdit, "0", "N analogs must be at least 1"},
                   {w->NanaEdit, "abc", "'abc' is not a valid integer value"},
                   {w->jumpEdit, "x", "'x' is not a valid floating point value"},
                   {w->distEdit, "", "'' is not a valid floating point value"}};
    for (const auto& o : options) {
        const QString good = o.edit->text();
        dialogs.clear();
        o.edit->setText(o.text);
        w->computeButton->click();
        EXPECT_EQ(dialogs.texts, std::vector<QString>{o.message});
        EXPECT_EQ(w->rmsepLabel->text(), "1.219");
        o.edit->setText(good);
    }
    // More analogs than candidates are all used, without a message.
    dialogs.clear();
    w->NanaEdit->setText("1000");
    w->distEdit->setText("10");
    w->computeButton->click();
    EXPECT_TRUE(dialogs.texts.empty());
    EXPECT_FALSE(w->rmsepLabel->text().isEmpty());
}

TEST_F(CalibFormTest, MatSemivariogramControls) {
    typecalibdata();
    auto* w = open<TmatForm>("Modern Analog Technique");
    ASSERT_TRUE(w->isVisible());
    dialogs.clear();
    // "Bins:" takes only an integer > 0, "Range:" only a number > 0.
    for (const QString t : {"0", "-3", "abc", "10001"}) {
        type(w->binsEdit, t);
        EXPECT_EQ(w->r2matLabel->text(), "84480") << t.toStdString();
    }
    EXPECT_TRUE(dialogs.texts.empty());
    type(w->binsEdit, "25");
    EXPECT_EQ(w->r2matLabel->text(), "1.8209E05");
    type(w->binsEdit, "10");
    for (const QString t : {"0", "-1"}) {
        type(w->rangeEdit, t);
        EXPECT_EQ(w->range, 1.4702) << t.toStdString();
        EXPECT_EQ(w->r2matLabel->text(), "84480");
    }
    type(w->rangeEdit, "1e");
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"'1e' is not a valid floating point value"});
    EXPECT_EQ(w->r2matLabel->text(), "84480");

    // Optimize: the best model and its parameters, the same when pressed again.
    for (int round = 0; round < 2; ++round) {
        w->optimButton->click();
        EXPECT_EQ(w->modelCombo->currentText(), "Gaussian");
        EXPECT_EQ(w->nuggetEdit->text(), "-3.86857");
        EXPECT_EQ(w->scaleEdit->text(), "662.406");
        EXPECT_EQ(w->rangeEdit->text(), "2.75666");
        EXPECT_EQ(w->r2matLabel->text(), "2978.6");
    }
    // Two classes leave no degrees of freedom: one message and nothing changes.
    dialogs.clear();
    type(w->binsEdit, "2");
    const QString ss = w->r2matLabel->text();
    w->optimButton->click();
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"Too few points to calculate F and p"});
    EXPECT_EQ(w->nuggetEdit->text(), "-3.86857");
    EXPECT_EQ(w->r2matLabel->text(), ss);
    w->countRadio->setChecked(true);
    EXPECT_EQ(w->PaintBox3->grc->ylabeltext, "Number of point pairs");
    // "Recompute" resets the classes and parameters.
    w->computeButton->click();
    EXPECT_EQ(w->numbins, 10);
    EXPECT_EQ(w->rangeEdit->text(), "1.4702");
}

TEST_F(CalibFormTest, MatTwoModernSamples) {
    // One pair: the largest, so in no class; every class at (0, 0) and the threshold 0.
    typerows({{1, 1, 3}, {5, 3, 1}, {MISSING, 1, 1}});
    auto* w = open<TmatForm>("Modern Analog Technique");
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->distEdit->text(), "0");
    EXPECT_EQ(w->pairsN, 1);
    EXPECT_EQ(w->binsvec, TarrayD(11, 0.0));
    EXPECT_EQ(w->r2matLabel->text(), "0");
    // Each sample takes the other's value: r = -1.
    EXPECT_EQ(w->r2Label->text(), "-1");
    EXPECT_EQ(w->TMSFMXGrid2->cells(2, 1), "5");
}

TEST_F(CalibFormTest, MatZeroVarianceLeavesThePlotEmpty) {
    // Equal observed values: the message, an empty plot and no R2; the grids are still filled.
    typerows({{2, 1, 3}, {2, 3, 1}, {MISSING, 1, 1}});
    auto* w = open<TmatForm>("Modern Analog Technique");
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"Zero variance on X"});
    EXPECT_TRUE(w->PaintBox1->grc->grobjects.empty());
    EXPECT_TRUE(w->r2Label->text().isEmpty());
    EXPECT_EQ(w->TMSFMXGrid2->cells(2, 1), "2");
}

TEST_F(CalibFormTest, WaplsResultsAndComponents) {
    typecalibdata();
    auto* w = open<TwaPLSForm>("WA-PLS");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_TRUE(dialogs.texts.empty());
    EXPECT_EQ(tabcaptions(w->tabs), QStringList({"Plot", "Reconstructions", "Cross validation"}));
    ASSERT_NE(w->graphsetButton, nullptr);
    // NumPy transcription: RMSE 0.6710429896274055, RMSEP 0.7541116827341943, r 0.9966719385498697.
    EXPECT_EQ(w->rmseLabel->text(), "0.67104");
    EXPECT_EQ(w->rmsepLabel->text(), "0.75411");
    EXPECT_EQ(w->r2Label->text(), "0.9967");
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 1), "18.76");
    EXPECT_EQ(w->TMSFMXGrid2->cells(2, 1), "4.4154");
    // Two components recompute the errors, both grids and the plot.
    w->ncompSpin->setValue(2);
    EXPECT_EQ(w->rmseLabel->text(), "0.55125");
    EXPECT_EQ(w->rmsepLabel->text(), "1.1757");
    EXPECT_EQ(w->r2Label->text(), "0.9978");
    EXPECT_EQ(w->TMSFMXGrid1->cells(1, 1), "18.22");
    EXPECT_EQ(w->TMSFMXGrid2->cells(2, 1), "4.3842");
    w->tabs->setCurrentIndex(1);
    w->copyButtonClick();
    EXPECT_EQ(QApplication::clipboard()->text().split('\n')[1], "15\t18.22");
}

} // namespace
