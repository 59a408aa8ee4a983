#include <algorithm>
#include <cmath>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "analyses/model/mixture.h"
#include "analyses/model/mixtureUnit.h"
#include "analyses/model/regressionforms.h"
#include "app/graphpane.h"
#include "numlib/random.h"
#include "numlib/stats.h"
#include "platform/resultgrid.h"
#include "tests/support/menuopening.h"
#include "tests/support/windowfixture.h"

namespace {

// Two groups of twelve values (the mixtools peer run).
const std::vector<double> twogroups = {2.1, 2.5, 2.8, 3.0, 3.1, 3.3, 3.4, 3.6, 3.9,  4.2, 3.3, 2.9,
                                       7.2, 7.9, 8.1, 8.4, 8.8, 9.0, 9.3, 9.9, 10.4, 8.6, 8.1, 7.7};

Tmixdata grouped(std::vector<double> v) {
    TarrayD s(1, 0.0);
    s.insert(s.end(), v.begin(), v.end());
    const int N = static_cast<int>(v.size());
    heapsort(N, s);
    return mixgroup(s, N);
}

struct Tmixcase {
    const char* name;
    std::vector<double> values;
    int a;
    TarrayD alpha, mu, sigma;    // start
    TarrayD ealpha, emu, esigma; // peer estimates (esigma empty: not normal)
    double logl;
};

TEST(Mixture, EmAgainstPeersFromTheSameStart) {
    const double lnroot2pi = std::log(std::sqrt(2 * M_PI));
    const Tmixcase cases[] = {
        // R mixtools 2.0 normalmixEM(x, lambda = c(.5, .5), mu = c(3, 6), sigma = c(1.5, 1.5),
        // epsilon = 1e-12); its log-likelihood includes 1/sqrt(2 pi).
        {"normal",
         twogroups,
         mixnormal,
         {0, 0.5, 0.5},
         {0, 3, 6},
         {0, 1.5, 1.5},
         {0, 0.4999993778, 0.5000006222},
         {0, 3.1749987580, 8.6166611373},
         {0, 0.5554644890, 0.8858588083},
         -42.1800990201 + 24 * lnroot2pi},
        // NumPy transcription of the grouped EM.
        {"exponential",
         {0.2, 0.5, 0.9, 1.1, 1.4, 2.0, 3.5, 4.1, 6.0, 9.5, 12.0, 15.5, 20.0, 25.0},
         mixexponential,
         {0, 0.5, 0.5},
         {0, 1, 10},
         {0, 1, 1},
         {0, 0.28979596, 0.71020404},
         {0, 1.25157544, 9.71774842},
         {},
         -40.86505135135012},
        // Poisson on 0, 1, 4: the exponents are 0, 1, 2, so logl = 11 ln mu - 9 mu at mu = 19/9.
        {"poisson",
         {0, 0, 1, 1, 1, 4, 4, 4, 4},
         mixpoisson,
         {0, 1},
         {0, 2},
         {0, 1},
         {0, 1},
         {0, 19.0 / 9},
         {},
         11 * std::log(19.0 / 9) - 19},
    };
    for (const Tmixcase& c : cases) {
        SCOPED_TRACE(c.name);
        TarrayD alpha = c.alpha, mu = c.mu, sigma = c.sigma;
        const int g = static_cast<int>(alpha.size()) - 1;
        double logl = 0;
        int counter = 0, ifault = -1;
        mixture(grouped(c.values), c.a, g, alpha, mu, sigma, 1e-12, logl, counter, ifault);
        EXPECT_EQ(ifault, 0);
        for (int i = 1; i <= g; ++i) {
            const auto k = static_cast<size_t>(i);
            EXPECT_NEAR(alpha[k], c.ealpha[k], 1e-4);
            EXPECT_NEAR(mu[k], c.emu[k], 1e-4);
            if (!c.esigma.empty())
                EXPECT_NEAR(sigma[k], c.esigma[k], 1e-4);
        }
        EXPECT_NEAR(logl, c.logl, 1e-6);
    }
}

TEST(Mixture, StopCodesAndOneGroup) {
    // One normal group: proportion 1, the mean and the standard deviation with divisor N.
    const Tmixdata d = grouped({1, 2, 2, 3, 7});
    TarrayD alpha = {0, 1}, mu = {0, 2}, sigma = {0, 1};
    double logl = 0;
    int counter = 0, ifault = -1;
    mixture(d, mixnormal, 1, alpha, mu, sigma, 1e-12, logl, counter, ifault);
    EXPECT_EQ(ifault, 0);
    EXPECT_DOUBLE_EQ(alpha[1], 1);
    EXPECT_NEAR(mu[1], 3, 1e-9);
    EXPECT_NEAR(sigma[1], std::sqrt(22.0 / 5), 1e-6);
    // Equal means with equal and with different deviations; a mean outside; zero deviation.
    const struct {
        TarrayD mu, sigma;
        int code;
    } stops[] = {{{0, 2, 2}, {0, 1, 1}, mixequalgroups},
                 {{0, 2, 2}, {0, 1, 2}, mixequalmeans},
                 {{0, 2, 9}, {0, 1, 1}, mixbadmean},
                 {{0, 2, 3}, {0, 0, 1}, mixbadsigma}};
    for (const auto& s : stops) {
        TarrayD al = {0, 0.5, 0.5}, m = s.mu, sg = s.sigma;
        double l = -5;
        mixture(d, mixnormal, 2, al, m, sg, 1e-5, l, counter, ifault);
        EXPECT_EQ(ifault, s.code);
        EXPECT_EQ(l, -5); // no complete E-step
        EXPECT_EQ(m, s.mu);
    }
    // A class whose mixture density underflows to 0 stops the start before anything turns into NaN.
    const Tmixdata far = grouped({0, 0, 0, 1000});
    alpha = {0, 0.5, 0.5};
    mu = {0, 0, 0.5};
    sigma = {0, 1, 1};
    logl = -5;
    mixture(far, mixnormal, 2, alpha, mu, sigma, 1e-5, logl, counter, ifault);
    EXPECT_EQ(ifault, mixbadproportion);
    EXPECT_EQ(logl, -5);
    EXPECT_EQ(mu[2], 0.5);
}

TEST(Mixture, IterationCap) {
    // A tolerance below zero never converges: the routine stops at the cap with its last values.
    const Tmixdata d = grouped(twogroups);
    TarrayD alpha = {0, 0.5, 0.5}, mu = {0, 3, 6}, sigma = {0, 1.5, 1.5};
    double logl = 0;
    int counter = 0, ifault = 0;
    mixture(d, mixnormal, 2, alpha, mu, sigma, -1, logl, counter, ifault);
    EXPECT_EQ(ifault, mixcapped);
    EXPECT_EQ(counter, mixmaxiterations);
    EXPECT_NEAR(mu[2], 8.6166611373, 1e-4);
    // Such a start competes: five starts never fail on these data.
    setplatformseed(7);
    TarrayD vec(1, 0.0), pk(3, 0.0), mk(3, 0.0), sk(3, 0.0);
    vec.insert(vec.end(), twogroups.begin(), twogroups.end());
    const Tmixresult r = mixturecompute(vec, 24, 2, mixnormal, pk, mk, sk);
    ASSERT_FALSE(r.failed);
    EXPECT_NEAR(std::min(mk[1], mk[2]), 3.175, 1e-3);
    EXPECT_NEAR(r.logl, -42.1800990201 + 24 * std::log(std::sqrt(2 * M_PI)), 1e-4);
    // k = 6: -2 logl + 12 + 84 / 17.
    EXPECT_NEAR(r.aicc, -2 * r.logl + 12 + 84.0 / 17, 1e-9);
}

class MixtureFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        registerregressionforms();
        form->updatemenus();
        setplatformseed(11);
    }
    TmixtureForm* open(const QStringList& cells) {
        typecolumn(4, "size", cells);
        select(4, 3, 4, 2 + static_cast<int>(cells.size()));
        return openthroughmenu<TmixtureForm>(form, {"Model", "Mixture analysis"});
    }
};

TEST_F(MixtureFormTest, TablesLabelsAndRefusals) {
    QStringList cells = numbers({2.1, 2.5, 2.8, 3.0, 3.1, 3.3, 3.4, 3.6, 3.9,  4.2, 3.3, 2.9,
                                 7.2, 7.9, 8.1, 8.4, 8.8, 9.0, 9.3, 9.9, 10.4, 8.6, 8.1, 7.7});
    cells.insert(2, "?");
    TmixtureForm* w = open(cells);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->sample_size, 24);
    // mixtools log-likelihood + 24 ln sqrt(2 pi) = -20.13.
    EXPECT_EQ(w->lhoodLabel->text(), "-20.13");
    const TresultGrid* t = w->TMSFMXGrid1;
    EXPECT_EQ(t->rowcount(), 3);
    EXPECT_EQ(t->cells(2, 0), "Stdev");
    const TresultGrid* s = w->TMSFMXGrid2;
    EXPECT_EQ(s->rowcount(), 25);
    EXPECT_EQ(s->cells(1, 0), "Group 1");
    EXPECT_EQ(s->cells(3, 0), "Max group");
    // The missing third cell is skipped: the third value is named after grid row 4.
    EXPECT_EQ(s->cells(0, 3), "4");
    const QString low = t->cells(1, 1).toDouble() < 5 ? "1" : "2";
    EXPECT_EQ(s->cells(3, 1), low);
    EXPECT_NE(s->cells(3, 24), low);
    // Two curves over the histogram.
    EXPECT_FALSE(w->PaintBox1->grc->grobjects.empty());

    // Seven values and two normal groups: N - k - 1 = 0, no criterion.
    w->groupSpin->setValue(1);
    EXPECT_NE(w->akaLabel->text(), "-");
    typecolumn(4, "size", numbers({1, 2, 3, 4, 10, 11, 12}));
    select(4, 3, 4, 9);
    w->groupSpin->setValue(2);
    w->execute();
    EXPECT_EQ(w->akaLabel->text(), "-");
    EXPECT_NE(w->lhoodLabel->text(), "-");

    // Poisson: two columns in the table.
    w->modelCombo->setCurrentIndex(2);
    EXPECT_EQ(w->TMSFMXGrid1->colcount(), 2);

    dialogs.clear();
    typecolumn(4, "size", numbers({1, 2, 3, 4}));
    select(4, 3, 4, 6);
    w->execute();
    EXPECT_EQ(dialogs.last(), "More than 4 values must be given");
}

TEST_F(MixtureFormTest, EqualValuesFail) {
    TmixtureForm* w = open({"5", "5", "5", "5", "5"});
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible()); // five values are enough
    EXPECT_TRUE(std::find(dialogs.texts.begin(), dialogs.texts.end(),
                          "Mixture analysis failed - distribution is too far from model") != dialogs.texts.end());
    EXPECT_EQ(w->lhoodLabel->text(), "-");
    EXPECT_EQ(w->akaLabel->text(), "-");
    // Equal bin bounds: the histogram says so and no curve is drawn.
    EXPECT_EQ(w->startbin, w->endbin);
    for (const auto& o : w->PaintBox1->grc->grobjects)
        EXPECT_NE(o->Color, 0xFFFF0000u);
}

} // namespace
