// The window "Map coordinate transformation" opened through Geometry > "Map coordinate
// transformation".
#include <ostream>

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QPushButton>

#include "analyses/spatial/coordtrans.h"
#include "analyses/spatial/coordtransUnit.h"
#include "analyses/spatial/spatialforms.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "tests/support/windowfixture.h"

// Readable failure messages for the cell texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class CoordtransFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        registerspatialforms();
        form->updatemenus();
    }
    // Types the rows (one string of cells per row, blank-separated) into columns 4.. with row
    // names r1, r2, … and selects them.
    void typerows(const QStringList& rows) {
        const int ncols = static_cast<int>(rows[0].split(' ').size());
        for (int c = 0; c < ncols; ++c) {
            QStringList cells;
            for (const QString& r : rows)
                cells << r.split(' ')[c];
            typecolumn(4 + c, QStringLiteral("c%1").arg(c), cells);
        }
        for (int r = 0; r < rows.size(); ++r)
            form->document().setcell(3, 3 + r, QStringLiteral("r%1").arg(r + 1));
        select(4, 3, 3 + ncols, 2 + static_cast<int>(rows.size()));
    }
    TcoordtransForm* open() { return openwindow<TcoordtransForm>({"Geometry", "Map coordinate transformation"}); }
    // Converts from -> to and returns the grid as rows of blank-separated cells.
    QStringList convert(TcoordtransForm* w, int from, int to) {
        w->fromListBox->setCurrentRow(from);
        w->toListBox->setCurrentRow(to);
        w->goButton->click();
        return gridrows(w);
    }
    static QStringList gridrows(TcoordtransForm* w) {
        QStringList out;
        for (int r = 0; r < w->outGrid->rowcount(); ++r) {
            QStringList cells;
            for (int c = 0; c < w->outGrid->colcount(); ++c)
                cells << w->outGrid->cells(c, r);
            out << cells.join(' ');
        }
        return out;
    }
};

TEST_F(CoordtransFormTest, DegreeFormatsAndTheirSigns) {
    typerows({"59.123456789012 18", "-60.5 -0.5", "0.25 -179.999999"});
    TcoordtransForm* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->fromListBox->count(), 8);
    EXPECT_EQ(w->fromListBox->item(7)->text(), "Sweden (RT90)");
    EXPECT_EQ(convert(w, cfdegrees, cfdegrees),
              (QStringList{" Lat deg Lon deg", "r1 59.1234568 18", "r2 -60.5 -0.5", "r3 0.25 -179.999999"}));
    EXPECT_EQ(convert(w, cfdegrees, cfdegmin), (QStringList{" Lat deg Lat min Lon deg Lon min", "r1 59 7.40741 18 0",
                                                            "r2 -60 30 -0 30", "r3 0 15 -179 59.9999"}));
    EXPECT_EQ(convert(w, cfdegrees, cfdegminsec),
              (QStringList{" Lat deg Lat min Lat sec Lon deg Lon min Lon sec", "r1 59 7 24.44 18 0 0",
                           "r2 -60 30 0 -0 30 0", "r3 0 15 0 -179 59 60"}));
    w->close();

    // What the degree-minute formats write reads back as the same value: a value is negative when
    // any of its cells is, "-0" included.
    typerows({"-60 30 -0 30", "-60 -30 5 0", "60 -30 0 -30"});
    w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(convert(w, cfdegmin, cfdegrees),
              (QStringList{" Lat deg Lon deg", "r1 -60.5 -0.5", "r2 -60.5 5", "r3 -60.5 -0.5"}));
    w->close();
    typerows({"-60 30 0 -0 30 36", "10 -0 36 0 0 0.36"});
    w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(convert(w, cfdegminsec, cfdegrees),
              (QStringList{" Lat deg Lon deg", "r1 -60.5 -0.51", "r2 -10.01 0.0001"}));
}

// Eastings and northings from PROJ 9 (`proj +proj=utm +zone=Z [+south] +ellps=…`).
TEST_F(CoordtransFormTest, UtmAndRt90) {
    typerows({"259583.2217 6245888.0454 -34", "555779.0565 6651988.2711 32", "500000 0 0"});
    TcoordtransForm* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(convert(w, cfutmwgs84, cfdegrees),
              (QStringList{" Lat deg Lon deg", "r1 -33.9 18.4", "r2 60.001396 10.0000922", "r3  "}));
    EXPECT_EQ(convert(w, cfutmwgs84, cfutmwgs84),
              (QStringList{" Easting (m) Northing (m) Zone", "r1 259583.22 6245888.05 34S",
                           "r2 555779.06 6651988.27 32N", "r3   "}));
    // ED50 to WGS84: the latitude and longitude stay, only the ellipsoid of the projection changes.
    EXPECT_EQ(convert(w, cfutmed50, cfutmwgs84)[2], "r2 555776.27 6651832.74 32N");
    EXPECT_EQ(convert(w, cfutmed50, cfdegrees)[2], "r2 60 10");
    // RT90 (PROJ tmerc on Bessel: 1627689.7603 6577549.2223 and, 5 degrees off the central
    // meridian where the series is shorter, 1217199.7761 6654161.8898); a point south of the
    // grid's area gives zeros.
    w->close();
    typerows({"59.3 18.05", "59.91 10.75", "54 18"});
    w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(convert(w, cfdegrees, cfrt90), (QStringList{" Easting (m) Northing (m)", "r1 1627689.76 6577549.22",
                                                          "r2 1217199.77 6654161.90", "r3 0.00 0.00"}));
    setdecimalseparator(u',');
    EXPECT_EQ(convert(w, cfdegrees, cfrt90)[3], "r3 0,00 0,00");
    EXPECT_EQ(convert(w, cfdegrees, cfdegrees)[1], "r1 59,3 18,05");
    setdecimalseparator(QChar());
}

TEST_F(CoordtransFormTest, RefusalsAndEmptyRows) {
    typerows({"61 10 1", "62 11 2"});
    TcoordtransForm* w = open();
    ASSERT_NE(w, nullptr);
    const QStringList utm = convert(w, cfutmwgs84, cfdegrees);
    EXPECT_TRUE(dialogs.texts.empty());
    convert(w, cfdegrees, cfdegrees);
    EXPECT_EQ(dialogs.last(), "Incorrect number of input columns; expected 2");
    convert(w, cfdegminsec, cfdegrees);
    EXPECT_EQ(dialogs.last(), "Incorrect number of input columns; expected 6");
    EXPECT_EQ(gridrows(w), utm); // the grid keeps its content
    w->fromListBox->setCurrentRow(-1);
    w->goButton->click();
    EXPECT_EQ(dialogs.last(), "Please select source and target formats");
    EXPECT_EQ(gridrows(w), utm);
    w->copyButton->click();
    EXPECT_EQ(QApplication::clipboard()->text().split('\n').value(0).split('\t'),
              (QStringList{"", "Lat deg", "Lon deg"}));
    w->close();

    // Missing cells and latitudes beyond the poles give empty cells; longitudes are brought into
    // -180..180.
    typerows({"? 10", "95 10", "10 190", "-90 0"});
    w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(convert(w, cfdegrees, cfdegrees),
              (QStringList{" Lat deg Lon deg", "r1  ", "r2  ", "r3 10 190", "r4 -90 0"}));
    EXPECT_EQ(convert(w, cfdegrees, cfutmwgs84).mid(1, 3),
              (QStringList{"r1   ", "r2   ", "r3 609600.77 1105578.59 2N"}));
    w->close();

    dialogs.clear();
    typerows({"1", "2"});
    w = open();
    EXPECT_EQ(dialogs.last(), "At least two columns required");
    EXPECT_TRUE(w == nullptr || !w->isVisible());
}

} // namespace
