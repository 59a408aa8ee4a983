// The CABFAC model, its cross-validation and the transfer-function file. Numbers against an R 4.2
// transcription: W <- X / sqrt(rowSums(X^2)); e <- eigen(crossprod(W)); the program's varimax on
// W %*% e$vectors[, 1:r]; U <- e$vectors[, 1:f] %*% T; B <- W %*% U; lm(env ~ terms).
#include <algorithm>
#include <cmath>

#include <QList>

#include "analyses/ordination/cabfac.h"
#include "analyses/ordination/cabfacfile.h"
#include "numlib/random.h"
#include "tests/analyses/ordination/factordata.h"
#include "tests/support/numlibtesting.h"

namespace {

using cabfac::Tcabfacmodel;
using cabfac::Tcabfacstatus;

// Each test starts from fresh data and the same random state, and may change x before it calls
// fit. The fitted model stays in the fixture for later comparison.
class CabfacTest : public NumlibTest {
protected:
    void SetUp() override {
        NumlibTest::SetUp();
        cabfacsinedata(x, env);
        setseed(-2);
    }
    Tcabfacstatus fit(int f, bool withenv = true) {
        int zero = 0;
        // The number of rows follows from the length of x less the filler at index 0, so a test
        // can shorten x and fit again.
        return cabfac::cabfacfit(x, withenv ? &env : nullptr, static_cast<int>(x.size()) - 1, 6, f, model, zero);
    }
    // Column c of U·√N against the expected column up to its sign.
    void expectscores(int c, const std::vector<double>& expected) {
        // The sign of a factor is arbitrary. It is settled once, on the first species, and applied
        // to the whole column, so a wrong sign of one species against the others still fails.
        const double s = (model.U[1][c] < 0) == (expected[0] < 0) ? 1.0 : -1.0;
        for (size_t j = 0; j < expected.size(); ++j)
            EXPECT_NEAR(s * std::sqrt(6.0) * static_cast<double>(model.U[static_cast<int>(j) + 1][c]), expected[j],
                        1e-9)
                << "species " << j + 1 << " factor " << c;
    }
    TarrayDD x;
    TarrayD env;
    Tcabfacmodel model;
};

TEST_F(CabfacTest, FullModelMatchesTheTranscription) {
    ASSERT_EQ(fit(3), Tcabfacstatus::done);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(model.settled);
    ASSERT_TRUE(model.regression);
    EXPECT_EQ(model.r, 6);
    // Three factors give f(f + 3)/2 + 1 = 3 * 6 / 2 + 1 = 10 coefficients.
    EXPECT_EQ(model.K, 10);
    const double lambda[] = {21.142526311223, 1.636762415605, 1.071489268273,
                             0.884494313742,  0.165207903718, 0.099519787439};
    double total = 0;
    for (int k = 1; k <= 6; ++k) {
        EXPECT_NEAR(model.lambda[k], lambda[k - 1], 1e-11);
        total += model.lambda[k];
    }
    // Rows of unit length: the eigenvalues sum to the number of rows.
    EXPECT_NEAR(total, 25, 1e-11);
    expectscores(1,
                 {-0.814749968418, -1.441197997260, -1.211609887987, 0.453069399044, 0.445620182081, -1.177829800064});
    expectscores(2,
                 {-1.013383334573, -1.171368392718, 0.599904674439, -1.234001341649, -1.164463793082, 0.601938045402});
    expectscores(3,
                 {0.312891033505, 0.919279048747, -0.856675824922, -1.025819351228, -1.234495858868, -1.321683150847});
    // fitted(lm(env ~ terms)), which do not depend on the signs of the factors. The normal matrix has
    // a condition number near 2e10 (kappa(crossprod(X))), so its inversion keeps about five digits.
    const double fitted[] = {11.9483800445, 11.5608200375, 10.9194955652, 12.5961781513, 12.3536927129,
                             10.8180939637, 13.1794260404, 12.0033591832, 10.6035761137, 11.0318259330,
                             12.1821571738, 12.8148320302, 12.4106378156, 12.9741868713, 13.8099879174,
                             13.8268083928, 13.0752735632, 14.0148137618, 12.0663678961, 12.4573239854,
                             14.0665123972, 12.4719013963, 12.9332295847, 15.0588695029, 13.7357010763};
    for (int i = 1; i <= 25; ++i)
        EXPECT_NEAR(model.fitted[i], fitted[i - 1], 1e-4) << i;
    // |coef(fit)|: a factor's sign changes the signs of its terms only.
    const double beta[] = {6545.7760191960, 2824.2583659530, 1671.2861354874, 2988.7080149385, 4314.8933983088,
                           5878.6749241177, 4726.5037523992, 8569.0097219341, 6733.4712631167, 8911.9015322209};
    // The tolerance is relative, as the coefficients range from about 1671 to 8912.
    for (int k = 1; k <= 10; ++k)
        EXPECT_NEAR(std::abs(model.beta[k]), beta[k - 1], 1e-4 * beta[k - 1]) << k;
}

TEST_F(CabfacTest, CountsAndFoldLimits) {
    // A constant, 4 linear terms, 4 squares and 6 products make 15. The same count gives 1 + 2 + 2
    // + 1 = 6 for two factors and 1 + 10 + 10 + 45 = 66 for ten.
    EXPECT_EQ(cabfac::coefficientcount(4), 15);
    EXPECT_EQ(cabfac::coefficientcount(2), 6);
    EXPECT_EQ(cabfac::coefficientcount(10), 66);
    // After the filler at index 0 come the first position of each fold and an end mark one past
    // the last position: fold 1 holds positions 1-2, fold 2 holds 3-5, and 6 closes the list.
    EXPECT_EQ(cabfac::foldstarts(5, 2), TarrayI({0, 1, 3, 6}));
    // Ten folds of five positions: half of them empty.
    const TarrayI ten = cabfac::foldstarts(5, 10);
    int empty = 0;
    // A fold is empty when the next one starts at the same position. For the tenth fold the next
    // entry is the end mark ten[11].
    for (int i = 1; i <= 10; ++i)
        empty += ten[i + 1] == ten[i];
    EXPECT_EQ(empty, 5);
    EXPECT_EQ(ten[11], 6);
}

TEST_F(CabfacTest, LeaveOneOutRefitsWithoutTheRow) {
    // As many folds as rows, so each row is predicted from the other 24. The loop repeats this by
    // hand for the first row and for one inside the table.
    const TarrayD q = cabfac::cabfaccrossvalidate(x, env, 25, 6, 2, 25, true);
    for (int left : {1, 9}) {
        // Starts with one empty element, so that the rows pushed behind it are numbered from 1.
        TarrayDD train(1);
        TarrayD y(1, 0.0);
        for (int i = 1; i <= 25; ++i)
            if (i != left) {
                train.push_back(x[i]);
                y.push_back(env[i]);
            }
        Tcabfacmodel m;
        int zero = 0;
        ASSERT_EQ(cabfac::cabfacfit(train, &y, 24, 6, 2, m, zero), Tcabfacstatus::done);
        TarrayE w(7), b(3);
        for (int j = 1; j <= 6; ++j)
            w[j] = x[left][j];
        // The left-out row is only projected on the factors of the other rows; it had no part in
        // m.U or m.beta.
        ASSERT_TRUE(cabfac::cabfacloadings(w, 6, m.U, 2, b));
        TarrayD terms(6);
        cabfac::cabfacterms(b, 2, terms);
        EXPECT_NEAR(q[left], cabfac::cabfacpredict(m.beta, terms, 6), 1e-9) << left;
    }
    // New folds at every call: the k-fold reconstruction changes, every row gets a value.
    const TarrayD a = cabfac::cabfaccrossvalidate(x, env, 25, 6, 2, 5, false);
    const TarrayD b = cabfac::cabfaccrossvalidate(x, env, 25, 6, 2, 5, false);
    // Nothing reseeds the generator between the two calls, so the second draws other folds. The
    // seed in SetUp still makes the pair the same at each run of the test.
    EXPECT_NE(a, b);
    EXPECT_EQ(std::count(a.begin() + 1, a.end(), MISSING), 0);
}

TEST_F(CabfacTest, DegenerateDataAndFolds) {
    // A row of zeros is refused with its index.
    x[4] = TarrayD(7, 0.0);
    int zero = 0;
    // A row of zeros cannot be scaled to unit length, so there is no model, and zero receives the
    // row's 1-based index.
    EXPECT_EQ(cabfac::cabfacfit(x, &env, 25, 6, 3, model, zero), Tcabfacstatus::zerorow);
    EXPECT_EQ(zero, 4);

    // Fewer rows than coefficients: the normal matrix is singular, no regression.
    cabfacsinedata(x, env);
    // Leaves 8 rows besides the filler, against the 15 coefficients of four factors. The factors
    // themselves can still be computed, so the status is done and only the regression is absent.
    x.resize(9);
    ASSERT_EQ(fit(4), Tcabfacstatus::done);
    EXPECT_FALSE(model.regression);
    ASSERT_FALSE(messages.empty());
    // Searching backwards from position 0 can match only at the start, so this tests the prefix of
    // the message.
    EXPECT_EQ(messages.front().rfind("Error in Gauss", 0), 0u);

    // Two training rows cannot retain three components: every test row is left out, and each
    // message of the folds is shown once.
    messages.clear();
    cabfacsinedata(x, env);
    // Four rows in two folds leave two rows for training, whose rank is at most 2, below the three
    // factors asked for.
    const TarrayD q = cabfac::cabfaccrossvalidate(x, env, 4, 6, 3, 2, false);
    EXPECT_EQ(std::count(q.begin() + 1, q.begin() + 5, MISSING), 4);
    EXPECT_TRUE(messages.empty());
}

TEST_F(CabfacTest, UnsettledRotationIsReported) {
    TarrayEE W(4, TarrayE(4, 0.5L));
    // A single NaN spreads through the sums of the rotation and keeps it from settling. The
    // identity in V is harmless, so the failure comes from W alone.
    W[2][3] = std::nanl("");
    TarrayDD V = makematrix(3, 3);
    for (int j = 1; j <= 3; ++j)
        V[j][j] = 1;
    TarrayEE U, B;
    EXPECT_FALSE(cabfac::cabfacrotate(W, 3, 3, V, 3, 2, U, B));
    EXPECT_EQ(messages, std::vector<std::string>({"Varimax rotation did not converge"}));
}

TEST(CabfacFileTest, FixedWidthNumbers) {
    // A sign or blank, one digit, the point, 14 decimals, E, the sign of the exponent and four
    // exponent digits: 1 + 1 + 1 + 14 + 1 + 1 + 4 = 23 characters for any value.
    EXPECT_EQ(cabfac::fixedwidth(12.5), " 1.25000000000000E+0001");
    EXPECT_EQ(cabfac::fixedwidth(-0.00123), "-1.23000000000000E-0003");
    EXPECT_EQ(cabfac::fixedwidth(0), " 0.00000000000000E+0000");
    EXPECT_EQ(cabfac::fixedwidth(-1.5e-300), "-1.50000000000000E-0300");
    EXPECT_EQ(cabfac::fixedwidth(12425.8978266958).size(), 23u);
}

class CabfacFileRoundTrip : public CabfacTest {
protected:
    cabfac::Ttransferfunction transfer() {
        // EXPECT rather than ASSERT, because googletest's ASSERT macros return without a value and
        // do not compile in a function that returns one.
        EXPECT_EQ(fit(3), Tcabfacstatus::done);
        cabfac::Ttransferfunction tf;
        tf.N = 6;
        tf.M = 25;
        tf.r = model.r;
        tf.f = 3;
        tf.K = 10;
        tf.V = model.V;
        tf.W = model.W;
        tf.beta = model.beta;
        return tf;
    }
};

TEST_F(CabfacFileRoundTrip, EitherSeparatorReadsAndReproducesTheFit) {
    const cabfac::Ttransferfunction tf = transfer();
    for (QChar sep : {QChar(','), QChar('.')}) {
        const QByteArray text = cabfac::writetransferfunction(tf, sep);
        const QList<QByteArray> lines = text.split('\n');
        EXPECT_EQ(lines[0], "6");
        EXPECT_EQ(lines[3], "3");
        EXPECT_TRUE(lines[4].endsWith('\t'));
        // Each of the six values is followed by a tab, the last one too.
        EXPECT_EQ(lines[4].count('\t'), 6);
        EXPECT_EQ(lines[4].contains(sep == ',' ? '.' : ','), false);
        EXPECT_EQ(lines[35], "10");
        EXPECT_EQ(lines[36].size(), 23);
        EXPECT_TRUE(text.endsWith('\n'));
        EXPECT_FALSE(text.contains('\r'));

        cabfac::Ttransferfunction back;
        // The reader is not told which decimal separator was used and has to accept both.
        ASSERT_EQ(cabfac::readtransferfunction(text, 6, back), cabfac::Treadstatus::done);
        EXPECT_EQ(back.r, 6);
        EXPECT_EQ(back.M, 25);
        // Fifteen significant digits are written, so rounding changes a coefficient by at most
        // 5e-15 of its size.
        for (int k = 1; k <= 10; ++k)
            EXPECT_NEAR(back.beta[k], tf.beta[k], 1e-14 * std::abs(tf.beta[k]));
        // Applied to the training samples it gives the fitted values.
        TarrayDD samples = x;
        TarrayD values;
        EXPECT_TRUE(cabfac::applytransferfunction(back, samples, 25, values));
        for (int i = 1; i <= 25; ++i)
            EXPECT_NEAR(values[i], model.fitted[i], 1e-6) << i;
    }
}

TEST_F(CabfacFileRoundTrip, MalformedFilesAreRefused) {
    const QByteArray good = cabfac::writetransferfunction(transfer(), '.');
    // Changes one line of a file that reads well, so a refusal can be traced to that line. The
    // index counts from 0 and must exist in the file.
    const auto withline = [&](int index, const QByteArray& replacement) {
        QList<QByteArray> lines = good.split('\n');
        lines[index] = replacement;
        return lines.join('\n');
    };
    cabfac::Ttransferfunction tf;
    // A readable file for another number of species has its own status, apart from invalid.
    EXPECT_EQ(cabfac::readtransferfunction(good, 5, tf), cabfac::Treadstatus::speciescount);
    EXPECT_EQ(cabfac::readtransferfunction(good, 6, tf), cabfac::Treadstatus::done);
    // In a file with N = 6, r = 6 and f = 3, r = 7 exceeds min(6, 10), r = 2 falls below f, and K
    // must be 10. The missing coefficient is cut off by searching for the last line end before the
    // final one. The huge sample count fits a 32-bit integer, so it reads as a number and must
    // fail otherwise. The binary text is given its length because it contains zero bytes.
    const struct {
        const char* what;
        QByteArray text;
    } cases[] = {
        {"empty", QByteArray()},
        {"species not a number", withline(0, "six")},
        {"r above min(N, 10)", withline(2, "7")},
        {"f above r", withline(2, "2")},
        {"f zero", withline(3, "0")},
        {"K not f(f + 3)/2 + 1", withline(35, "11")},
        {"eigenvector line short", withline(5, "0.1\t0.2\t")},
        {"eigenvector line long", withline(5, "0.1\t0.2\t0.3\t0.4\t0.5\t0.6\t0.7\t")},
        {"abundance not a number", withline(12, "0.1\tx\t0.3\t0.4\t0.5\t0.6\t")},
        {"abundance not finite", withline(12, "0.1\tinf\t0.3\t0.4\t0.5\t0.6\t")},
        {"coefficient missing", good.left(good.lastIndexOf('\n', good.size() - 2) + 1)},
        {"coefficient not a number", withline(40, " nan")},
        {"huge sample count", withline(1, "2000000000")},
        {"binary", QByteArray("\x01\x02\xff\n\x00\x00", 6)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cabfac::readtransferfunction(c.text, 6, tf), cabfac::Treadstatus::invalid) << c.what;
    // A file ended by carriage returns and line feeds reads too.
    QByteArray crlf = good;
    crlf.replace("\n", "\r\n");
    EXPECT_EQ(cabfac::readtransferfunction(crlf, 6, tf), cabfac::Treadstatus::done);
}

TEST(CabfacApplyTest, ZeroRowGivesMissing) {
    TarrayDD x;
    TarrayD env;
    cabfacsinedata(x, env);
    cabfac::Tcabfacmodel m;
    int zero = 0;
    ASSERT_EQ(cabfac::cabfacfit(x, &env, 25, 6, 2, m, zero), cabfac::Tcabfacstatus::done);
    // Filled by position, so the values must keep the order of the fields: N, M, r, f, K, then V,
    // W and beta. For f = 2, K is 2 * 5 / 2 + 1 = 6.
    cabfac::Ttransferfunction tf{6, 25, m.r, 2, 6, m.V, m.W, m.beta};
    TarrayDD samples = makematrix(2, 6, 0.0);
    samples[2] = x[3];
    TarrayD values;
    cabfac::applytransferfunction(tf, samples, 2, values);
    EXPECT_EQ(values[1], MISSING);
    // The row after the zero row still gets its value. It is a copy of training row 3, so it must
    // reproduce that row's fitted value.
    EXPECT_NEAR(values[2], m.fitted[3], 1e-9);
}

} // namespace
