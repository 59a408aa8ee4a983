// The graphics basket: its window, the merged view, and the basket file byte by byte.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QListWidget>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <unistd.h>

#include "app/mainUnit.h"
#include "app/startup.h"
#include "app/startupwindows.h"
#include "graphics/windows/basketfile.h"
#include "graphics/windows/basketUnit.h"
#include "graphics/windows/basketmergeUnit.h"
#include "graphics/windows/graphprefUnit.h"
#include "tests/support/dialogrecorder.h"
#include "tests/support/replacequestion.h"
#include "windowstestutil.h"

namespace {

// The basket file's values written out by hand, each with the tag the layout gives it.
struct Tbytes {
    // The methods below append to this and return the object, so a chain of calls reads in the
    // order of the bytes.
    QByteArray b;
    Tbytes& raw(std::initializer_list<int> bytes) {
        for (int v : bytes)
            b += static_cast<char>(v);
        return *this;
    }
    // Writes the low n bytes of v, least significant first: le(300, 2) gives 2C 01.
    Tbytes& le(uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            b += static_cast<char>((v >> (8 * i)) & 0xFF);
        return *this;
    }
    // The caller picks the width, and nothing checks that v fits. TbasketWriter takes the
    // narrowest signed width, so bytes compared with its output need the same choice: 127 goes
    // here, 128 into int16.
    Tbytes& int8(int v) { return raw({2}).le(static_cast<uint8_t>(v), 1); }
    Tbytes& int16(int v) { return raw({3}).le(static_cast<uint16_t>(v), 2); }
    Tbytes& int32(int v) { return raw({4}).le(static_cast<uint32_t>(v), 4); }
    // The tag 21 is followed by the bit pattern itself, so NaN and negative zero keep their exact
    // bits.
    Tbytes& dbl(double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        return raw({21}).le(u, 8);
    }
    Tbytes& single(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return raw({15}).le(u, 4);
    }
    // A boolean has no payload: the tag itself is the value, 9 for true and 8 for false.
    Tbytes& boolean(bool v) { return raw({v ? 9 : 8}); }
    // Short form: tag 6 and a length of one byte, so the text must be ASCII of at most 255
    // characters. An empty text becomes 06 00 here, while TbasketWriter writes it with tag 18 and
    // a four-byte zero. The reader takes both.
    Tbytes& str(const char* ascii) {
        const int n = static_cast<int>(std::strlen(ascii));
        raw({6, n});
        b += ascii;
        return *this;
    }
    // The size is a tagged 32-bit integer even when it is small, and the picture's bytes follow
    // without a tag of their own.
    Tbytes& picture(const QByteArray& png) {
        int32(static_cast<int>(png.size()));
        b += png;
        return *this;
    }
};

// Encodes into memory. The buffer must be open for writing before save is called.
QByteArray pngof(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Has the 80 x 80 size that the basket gives its own thumbnails, so records built with it load.
QImage blankthumbnail() {
    QImage t(80, 80, QImage::Format_ARGB32);
    t.fill(Qt::white);
    return t;
}

// A graph record with one object, by hand. The knobs make damaged records.
struct Trecord {
    // The object's kind as it stands in the file. Values up to 54 load, the reserved ones among
    // them; 55 and -1 are refused.
    int kind = 1;
    int xhigh = 1, yhigh = 1; // lengths of the point lists minus 1
    int declaredxhigh = -2;   // a length written in place of xhigh (-2: the true one)
    // A valid PNG unless a case replaces it with a damaged, oversized or empty one.
    QByteArray thumbnail = pngof(blankthumbnail());
    bool matrix = false;
    // Highest row and column index. Both count from 0, so R = 2 and C = 3 mean 3 x 4 = 12 values.
    int R = 1, C = 1;
    QByteArray reservedpicture = {}; // written after a reserved true when not empty
};

// Lays out name, thumbnail, object count, the one object and then the graph's settings. The layout
// has no field names, so the order alone tells the reader what a value means; a value added or
// left out shifts all that follow.
QByteArray record(const Trecord& k) {
    Tbytes t;
    t.str("g");
    t.picture(k.thumbnail);
    t.int8(1);
    // The sixteen doubles of the object, x1 to fillValue, in the order listed in
    // FileLayoutOfOneGraph.
    for (int i = 1; i <= 16; ++i)
        t.dbl(i);
    // Each colour is split into its RGB part and its alpha: 0xFF0000 and 255 for the line, 0 and 0
    // for the fill. Then come style, text, tag, a zero, the kind and another zero. The alpha of
    // 255 needs 16 bits because the integers are signed.
    t.int32(0xFF0000).int16(255).int8(0).int8(0).int8(0).str("").int8(0).int8(k.kind).int8(0);
    // The flag announces a picture, which the reader has to consume to find the symbol that comes
    // next.
    t.boolean(!k.reservedpicture.isEmpty());
    if (!k.reservedpicture.isEmpty())
        t.picture(k.reservedpicture);
    t.int8(0).boolean(true).boolean(false).dbl(-1);
    // Only the declared length is falsified; the loop below still writes xhigh + 1 values. The
    // marker is -2 because -1 already means an empty list.
    t.int8(k.declaredxhigh == -2 ? k.xhigh : k.declaredxhigh);
    // The bound is inclusive since xhigh is the length minus 1: 1 writes two values, -1 writes
    // none.
    for (int i = 0; i <= k.xhigh; ++i)
        t.dbl(i);
    t.int8(k.yhigh);
    for (int i = 0; i <= k.yhigh; ++i)
        t.dbl(i);
    t.boolean(k.matrix);
    if (k.matrix) {
        t.int32(k.R).int32(k.C);
        // The product is taken in 64 bits: with R = C = 2000000000 it is about 4e18, far beyond an
        // int. At most 100 values are written, so a huge declared matrix stays a small record.
        for (int64_t i = 0; i < (int64_t{k.R} + 1) * (int64_t{k.C} + 1) && i < 100; ++i)
            t.dbl(i);
    }
    // The graph's doubles. Positions 6 and 7 are xscaleend and yscaleend, set to 1 while both
    // scales start at 0, which gives the axes a range.
    for (int i = 0; i < 14; ++i)
        t.dbl(i == 6 || i == 7 ? 1 : 0);
    // The integers M, vertfontrotation, mintick, mintick2, penwidth and colorscheme, followed by
    // the font size as a single.
    for (int i = 0; i < 6; ++i)
        t.int8(1);
    t.single(11);
    // The nineteen switches, xlabels to svg, and after them the seven texts, of which the last is
    // the font name.
    for (int i = 0; i < 19; ++i)
        t.boolean(false);
    for (int i = 0; i < 7; ++i)
        t.str("");
    return t.b;
}

// The count of graphs, then the records with nothing between them. The count is written in one
// signed byte, so at most 127 records fit.
QByteArray file(std::initializer_list<QByteArray> records) {
    Tbytes t;
    t.int8(static_cast<int>(records.size()));
    for (const QByteArray& r : records)
        t.b += r;
    return t.b;
}

// Counts the callbacks of readbasket, which come once for each graph read completely. After a
// failure the result is therefore the number of graphs before the damage, not 0.
int countread(const QByteArray& bytes, QString* error = nullptr) {
    int n = 0;
    QString e;
    readbasket(
        bytes, [&n](grcontext*) { ++n; }, e);
    if (error)
        *error = e;
    return n;
}

// Sets the scale ends and the pen width by hand, because the graph is made directly and not with
// creategraph.
grcontextP newgraph(const QString& name) {
    grcontextP g(std::make_unique<grcontext>());
    g->name = name;
    g->xscaleend = 1;
    g->yscaleend = 1;
    g->penwidth = 1;
    return g;
}

// Each test gets its own recorder and its own folder, which is removed with the fixture. Dialogs
// are answered from the recorder's queue and kept in requests, so a test can check what was asked
// and in which order.
class Basket : public ::testing::Test {
protected:
    void SetUp() override { installgraphprefform(); }
    DialogRecorder dialogs;
    QTemporaryDir dir;
};

TEST_F(Basket, EmptyBasketFileIsTwoBytes) {
    TbasketForm basket;
    EXPECT_EQ(basket.windowTitle(), "Graphic basket");
    ASSERT_TRUE(basket.savebasket(dir.filePath("empty")));
    // The length is given explicitly because the second byte is zero and would end a C string
    // after one byte.
    EXPECT_EQ(readfile(dir.filePath("empty")), QByteArray("\x02\x00", 2));
    ASSERT_TRUE(basket.loadbasket(dir.filePath("empty")));
    EXPECT_TRUE(basket.basket.empty());
    EXPECT_EQ(basket.TMSFMXBitmapSelector1->count(), 0);
    EXPECT_TRUE(dialogs.requests.empty());
}

// Checks each value both ways: the exact bytes written, and the value read back from them.
TEST_F(Basket, IntegerAndStringTags) {
    struct Tint {
        int value;
        QByteArray bytes;
    };
    // The cases sit on the borders of the signed widths: 127 takes one byte, 128 takes two, 32768
    // takes four. The payload is little-endian, so 32768 = 0x8000 becomes 00 80 00 00. The lowest
    // int is written as a subtraction because 2147483648 is not an int literal.
    const Tint ints[] = {{0, QByteArray("\x02\x00", 2)},
                         {-128, QByteArray("\x02\x80", 2)},
                         {127, QByteArray("\x02\x7f", 2)},
                         {128, QByteArray("\x03\x80\x00", 3)},
                         {-32768, QByteArray("\x03\x00\x80", 3)},
                         {32768, QByteArray("\x04\x00\x80\x00\x00", 5)},
                         {-2147483647 - 1, QByteArray("\x04\x00\x00\x00\x80", 5)}};
    for (const Tint& c : ints) {
        QByteArray out;
        TbasketWriter(out).writeinteger(c.value);
        EXPECT_EQ(out, c.bytes) << c.value;
        EXPECT_EQ(TbasketReader(out).readinteger(), c.value);
    }
    struct Tstring {
        QString text;
        int tag;
        QByteArray length; // the length field after the tag
        QByteArray payload;
    };
    const QString chinese = QString::fromUtf8("图形篮");
    const QString umlaut = QString::fromUtf8("Länge");
    // ASCII takes tag 6 with a one-byte length up to 255 characters, and tag 12 with four bytes
    // beyond: 300 is 2C 01 00 00. The umlaut text goes as UTF-8 with tag 20, 6 bytes against 10 in
    // UTF-16; the Chinese one as UTF-16 with tag 18, 6 bytes against 9. Tag 20 counts bytes, tag
    // 18 counts 16-bit units, hence the length 3.
    const Tstring strings[] = {
        {"", 18, QByteArray(4, '\0'), QByteArray()},
        {"abc", 6, QByteArray("\x03", 1), "abc"},
        {QString(300, u'x'), 12, QByteArray("\x2c\x01\x00\x00", 4), QByteArray(300, 'x')},
        {umlaut, 20, QByteArray("\x06\x00\x00\x00", 4), umlaut.toUtf8()},
        {chinese, 18, QByteArray("\x03\x00\x00\x00", 4), QByteArray("\xfe\x56\x62\x5f\xee\x7b", 6)},
        {QString(255, u'y'), 6, QByteArray("\xff", 1), QByteArray(255, 'y')},
    };
    for (const Tstring& c : strings) {
        QByteArray out;
        TbasketWriter(out).writestring(c.text);
        EXPECT_EQ(static_cast<uint8_t>(out[0]), c.tag) << c.text.toStdString();
        EXPECT_EQ(out.mid(1), c.length + c.payload) << c.text.toStdString();
        EXPECT_EQ(TbasketReader(out).readstring(), c.text);
    }
    // In a file the first graph's name follows the count.
    TbasketForm basket;
    grcontextP g = newgraph("");
    // The name is then set on the basket's own entry, since that is what savebasket writes.
    basket.add(g);
    basket.basket[0]->name = chinese;
    ASSERT_TRUE(basket.savebasket(dir.filePath("names")));
    // Skips the two bytes of the count and takes 11: the tag, four bytes of length and three
    // characters of two bytes.
    EXPECT_EQ(readfile(dir.filePath("names")).mid(2, 11),
              QByteArray("\x12\x03\x00\x00\x00\xfe\x56\x62\x5f\xee\x7b", 11));
}

// One graph with one object, checked value by value against the layout.
TEST_F(Basket, FileLayoutOfOneGraph) {
    grcontextP g = newgraph("G");
    auto o = std::make_unique<grobject>();
    // The order of this list is the order in the file. Each field gets its own value, so two
    // swapped fields would show up.
    double* fields[] = {&o->x1,  &o->y1,  &o->z1,  &o->x2,  &o->y2, &o->z2, &o->x1r, &o->x2r,
                        &o->y1r, &o->y2r, &o->z1r, &o->z2r, &o->r,  &o->a1, &o->a2,  &o->fillValue};
    for (int i = 0; i < 16; ++i)
        *fields[i] = i + 0.5;
    // In the file the alpha is separate from the RGB part: this colour becomes 0xFF0000 and 128,
    // the fill colour below becomes 127 and 0. The 128 needs the 16-bit form, the 127 still fits
    // in one byte.
    o->Color = 0x80FF0000;
    o->fillColor = 0x0000007F;
    o->style = TStrokeDash::DashDot;
    o->text = "t";
    o->tag = 2;
    o->otyp = otype::Polygon;
    o->symbol = 5;
    o->visible = true;
    o->width = -1;
    // Three points are written as the highest index 2 and then the values, x list first.
    o->pointlistx = {1, 2, 3};
    o->pointlisty = {4, 5, 6};
    // The object is handed over here, so its fields have to be filled in before this call.
    addobject(g, std::move(o));
    g->xscalestart = -1;
    g->yscalestart = -2;
    g->ellipselevel = 95;
    g->symbolsize = 1.5;
    g->xscaleend = 3;
    g->yscaleend = 4;
    g->xlabeloffset = 0.25;
    g->M = 3;
    // Above 127, so it is expected in the 16-bit form while the integers around it take one byte.
    g->vertfontrotation = 200;
    g->mintick = 11;
    g->mintick2 = 9;
    g->penwidth = 2;
    g->colorscheme = 4;
    g->fontsize = 9.5;
    g->grid = true;
    g->frame = true;
    g->svg = true;
    g->xlabeltext = "x";
    g->font = "Arial";
    // Not kept by the basket copy: written as 0.
    g->colorscalemin = 5;
    g->scalex = 7;
    TbasketForm basket;
    basket.add(g);
    const QByteArray bytes = writebasket(basket.basket);
    Tbytes head;
    head.int8(1).str("G");
    ASSERT_TRUE(bytes.startsWith(head.b));
    // The thumbnail: a count, then a PNG of 80 x 80.
    TbasketReader reader(bytes);
    // The count and the name were compared above; reading them moves the reader to the thumbnail.
    // The PNG's bytes depend on the encoder, so only its decoded size is checked, and position()
    // then tells where the comparison by bytes goes on.
    reader.readinteger();
    reader.readstring();
    const QByteArray png = reader.ReadStreamFromReader();
    EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(80, 80));
    Tbytes t;
    t.int8(1);
    for (int i = 0; i < 16; ++i)
        t.dbl(i + 0.5);
    // Both colours with their alphas, style 3 for DashDot, text, tag, 46 for Polygon, a zero, and
    // false for no reserved picture.
    t.int32(0xFF0000).int16(128).int8(127).int8(0).int8(3).str("t").int8(2).int8(46).int8(0).boolean(false);
    t.int8(5).boolean(true).boolean(false).dbl(-1);
    t.int8(2).dbl(1).dbl(2).dbl(3).int8(2).dbl(4).dbl(5).dbl(6).boolean(false);
    // The scale starts stand at positions 2 and 3 and the scale ends at 6 and 7, with ellipselevel
    // and symbolsize between them. The last value is xlabeloffset.
    for (double v : {0.0, 0.0, -1.0, -2.0, 95.0, 1.5, 3.0, 4.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.25})
        t.dbl(v);
    t.int8(3).int16(200).int8(11).int8(9).int8(2).int8(4).single(9.5);
    // xlabels, grid, axes, centerAx, colors, polargrid, colorscale, ternary, legend, absolutey,
    // negativey, pointsymbols, filledpoly, frame, blue, nohorizaxis, doublescale, flipaxes, svg
    for (bool v : {false, true, false, false, false, false, false, false, false, false, false, false, false, true,
                   false, false, false, false, true})
        t.boolean(v);
    t.str("x");
    // TbasketWriter gives an empty text tag 18 and a four-byte zero, not the short form that
    // Tbytes::str would write.
    for (int i = 0; i < 5; ++i)
        t.raw({18, 0, 0, 0, 0});
    t.str("Arial");
    // Compares up to the end of the bytes, so anything written after the font name would fail too.
    EXPECT_EQ(bytes.mid(reader.position()), t.b);
}

// A graph with every kind of content, drawn so that it has a thumbnail.
void buildrich(grcontext* g) {
    adddot(g, 0, 0xFFE00000, 1, 2);
    addtext(g, 2, 0xFF000000, QString::fromUtf8("ä & <b> 图"), true, 2, 2);
    auto gon = std::make_unique<grobject>();
    gon->otyp = otype::Polygon;
    gon->Color = 0xFF008000;
    gon->fillColor = 0x8000C000;
    // This switch and nostroke are not in the file; RoundTripKeepsWhatTheFileHolds expects both to
    // be false after loading.
    gon->transparent = true;
    gon->nostroke = true;
    gon->pointlistx = {1, 4, 3};
    gon->pointlisty = {1, 2, 6};
    addobject(g, std::move(gon));
    auto matrix = std::make_unique<grobject>();
    matrix->otyp = otype::Matrix;
    // Rows and columns are filled from index 1, so the values run from 11 to 34. Row 0 and column
    // 0 are left as makematrix made them.
    matrix->matrix = makematrix(3, 4);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 4; ++j)
            matrix->matrix[i][j] = i * 10 + j;
    matrix->x1 = 0;
    matrix->x2 = 4;
    matrix->colormapped = true;
    addobject(g, std::move(matrix));
    auto image = std::make_unique<grobject>();
    image->otyp = otype::Image;
    image->symbol = 3;
    image->x1 = image->x2 = 2;
    image->y1 = image->y2 = 3;
    addobject(g, std::move(image));
    auto reserved = std::make_unique<grobject>();
    // A reserved kind, which the reader accepts. It must survive a round trip although it has no
    // drawing of its own to check here.
    reserved->otyp = static_cast<otype>(19);
    reserved->tag = 4;
    addobject(g, std::move(reserved));
    // Of these switches negativey and xlabels are kept by the file, while logx and logy come back
    // false.
    g->negativey = true;
    g->logx = true;
    g->logy = true;
    g->xlabels = true;
    g->title = QString::fromUtf8("Größe");
    // Longer than 255 characters, so it takes the string form with a four-byte length.
    g->ternarylabel2 = QString(300, u'q');
    g->font = "DejaVu Sans";
    g->fontsize = 9.5;
    g->name = "Rich";
    // The scales are fitted to the objects before drawing; drawgraph then leaves the thumbnail
    // that the round trip needs.
    autoscale(g, true, true);
    drawgraph(g);
}

// Compares the loaded graphs with the entries of the first basket and not with the plotted graph,
// because adding to the basket already drops some settings.
TEST_F(Basket, RoundTripKeepsWhatTheFileHolds) {
    Tplotwindow w(400, 300);
    buildrich(w.grc);
    ASSERT_FALSE(w.grc->thumbnail.isNull());
    TbasketForm a;
    a.add(w.grc);
    grcontextP undrawn = newgraph(""); // never drawn: no thumbnail
    a.add(undrawn);
    ASSERT_TRUE(a.savebasket(dir.filePath("one")));
    TbasketForm b;
    ASSERT_TRUE(b.loadbasket(dir.filePath("one")));
    ASSERT_EQ(b.basket.size(), 2u);
    ASSERT_EQ(b.TMSFMXBitmapSelector1->count(), 2);
    EXPECT_EQ(b.TMSFMXBitmapSelector1->item(0)->text(), "Rich");
    for (size_t i = 0; i < 2; ++i) {
        const grcontext& x = *a.basket[i];
        const grcontext& y = *b.basket[i];
        EXPECT_EQ(y.name, x.name);
        // Both images are brought to one pixel format first, since a decoded PNG may use another
        // format than the image it was made from.
        EXPECT_EQ(y.thumbnail.convertToFormat(QImage::Format_ARGB32),
                  x.thumbnail.convertToFormat(QImage::Format_ARGB32));
        // Also holds for the second graph, which had no thumbnail when it was added.
        EXPECT_EQ(y.thumbnail.size(), QSize(80, 80));
        ASSERT_EQ(y.grobjects.size(), x.grobjects.size());
        for (size_t k = 0; k < x.grobjects.size(); ++k) {
            const grobject& p = *x.grobjects[k];
            const grobject& q = *y.grobjects[k];
            // Compares bit by bit, and counts on the sixteen doubles lying side by side in
            // grobject from x1 onwards. A field put between them would break this line.
            EXPECT_EQ(std::memcmp(&p.x1, &q.x1, 16 * sizeof(double)), 0) << k;
            EXPECT_EQ(q.width, p.width);
            EXPECT_EQ(q.Color, p.Color);
            EXPECT_EQ(q.fillColor, p.fillColor);
            EXPECT_EQ(q.style, p.style);
            EXPECT_EQ(q.text, p.text);
            EXPECT_EQ(q.tag, p.tag);
            EXPECT_EQ(q.otyp, p.otyp);
            EXPECT_EQ(q.symbol, p.symbol);
            EXPECT_EQ(q.visible, p.visible);
            EXPECT_EQ(q.colormapped, p.colormapped);
            EXPECT_EQ(q.pointlistx, p.pointlistx);
            EXPECT_EQ(q.pointlisty, p.pointlisty);
            EXPECT_EQ(q.matrix, p.matrix);
            // These three switches are not in the file, so they are false even for the polygon
            // that was added with two of them set.
            EXPECT_FALSE(q.transparent || q.nostroke || q.force_nofill);
        }
        EXPECT_EQ(y.xscalestart, x.xscalestart);
        EXPECT_EQ(y.xscaleend, x.xscaleend);
        EXPECT_EQ(y.yscalestart, x.yscalestart);
        EXPECT_EQ(y.yscaleend, x.yscaleend);
        EXPECT_EQ(y.fontsize, x.fontsize);
        EXPECT_EQ(y.font, x.font);
        EXPECT_EQ(y.title, x.title);
        EXPECT_EQ(y.ternarylabel2, x.ternarylabel2);
        EXPECT_EQ(y.xlabels, x.xlabels);
        EXPECT_EQ(y.negativey, x.negativey);
        EXPECT_FALSE(y.logx || y.logy);
    }
    EXPECT_TRUE(b.basket[0]->negativey);
    // What the basket holds after loading writes the same file again.
    ASSERT_TRUE(b.savebasket(dir.filePath("two")));
    // Equal bytes show that loading loses nothing the file holds, the thumbnails included.
    EXPECT_EQ(readfile(dir.filePath("two")), readfile(dir.filePath("one")));
    // The loaded Matrix and Image objects are shown (drawn once their renderers exist).
    b.TMSFMXBitmapSelector1->setCurrentRow(0);
    b.showButtonClick();
    auto* view = b.findChild<TbasketmergeForm*>();
    ASSERT_NE(view, nullptr);
    // All six objects of buildrich are taken over, the reserved kind too.
    EXPECT_EQ(view->grc->grobjects.size(), 6u);
    view->close();
}

// Cuts the file at each possible length. From end1 on the first graph is complete and must be
// delivered, even though the file as a whole is refused.
TEST_F(Basket, TruncatedFilesKeepTheGraphsReadCompletely) {
    // Its size marks the end of the first record in the longer file as well, because the count
    // takes two bytes in both.
    const QByteArray one = file({record({})});
    const QByteArray both = file({record({}), record({.kind = 48})});
    const qsizetype end1 = one.size();
    for (qsizetype n = 0; n < both.size(); ++n) {
        QString error;
        const int read = countread(both.left(n), &error);
        EXPECT_EQ(read, n >= end1 ? 1 : 0) << n;
        EXPECT_EQ(error, "Stream read error") << n;
    }
    EXPECT_EQ(countread(both), 2);
}

TEST_F(Basket, DamagedValuesAreRefused) {
    // Decodes properly and is a small file at one bit per pixel, yet it has to be refused.
    QImage big(2000, 10, QImage::Format_Mono);
    big.fill(0);
    // The picture must really exist, so that the link in the SVG case points to something that
    // could be drawn.
    const QString localpng = dir.filePath("local.png");
    blankthumbnail().save(localpng);
    struct Tcase {
        const char* name;
        Trecord damage;
        const char* error; // empty: loads
    };
    // Each case changes only the fields it names. For the length beyond the file, 101 doubles of 9
    // bytes would need 909 bytes while only 215 follow in the record. Two billion empty rows need
    // no bytes for values and are refused all the same; a matrix without rows loads whatever its
    // column count.
    const Tcase cases[] = {
        {"kind 54", {.kind = 54}, ""},
        {"reserved kind 19", {.kind = 19}, ""},
        {"reserved kind 27", {.kind = 27}, ""},
        {"kind 55", {.kind = 55}, "Invalid property value"},
        {"kind -1", {.kind = -1}, "Invalid property value"},
        {"point lists of different lengths", {.xhigh = 2, .yhigh = 1}, "Invalid property value"},
        {"empty point lists", {.xhigh = -1, .yhigh = -1}, ""},
        {"negative length", {.xhigh = -1, .yhigh = -1, .declaredxhigh = -5}, "Invalid property value"},
        {"length beyond the file", {.xhigh = 1, .yhigh = 1, .declaredxhigh = 100}, "Stream read error"},
        {"oversized thumbnail", {.thumbnail = pngof(big)}, "Invalid property value"},
        {"no picture", {.thumbnail = QByteArray("not a picture")}, "Invalid property value"},
        {"empty picture", {.thumbnail = QByteArray()}, ""},
        // A picture that would draw a local file into the thumbnail.
        {"SVG picture",
         {.thumbnail = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                       "width='80' height='80'><image width='80' height='80' xlink:href='" +
                       localpng.toUtf8() + "'/></svg>"},
         "Invalid property value"},
        {"matrix", {.kind = 50, .matrix = true, .R = 2, .C = 3}, ""},
        {"reserved picture", {.reservedpicture = QByteArray(100, 'p')}, ""},
        {"huge matrix", {.kind = 50, .matrix = true, .R = 2000000000, .C = 2000000000}, "Stream read error"},
        {"matrix of empty rows", {.kind = 50, .matrix = true, .R = 2000000000, .C = -1}, "Stream read error"},
        {"matrix of no rows", {.kind = 50, .matrix = true, .R = -1, .C = 2000000000}, ""},
    };
    for (const Tcase& c : cases) {
        // A good graph first: it stays whatever follows.
        QString error;
        const int read = countread(file({record({}), record(c.damage)}), &error);
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(read, error.isEmpty() ? 2 : 1) << c.name;
    }
    // A huge count of graphs or objects with nothing behind it.
    Tbytes t;
    // The count alone promises 2147483647 graphs. The reader has to stop at the missing first one,
    // without reserving room for them all.
    t.int32(2147483647);
    EXPECT_EQ(countread(t.b), 0);
    // Values of another kind than the layout expects.
    QByteArray wrong = file({record({})});
    // Bytes 0 and 1 are the count, so byte 2 is the tag of the first graph's name.
    wrong[2] = 2; // the name's tag becomes an Integer's
    QString error;
    EXPECT_EQ(countread(wrong, &error), 0);
    EXPECT_EQ(error, "Invalid property value");
}

// A damaged file can hold undefined coordinates: undefined corners are left out (here all of them),
// the rest of the graph is drawn, and drawing does not hang.
TEST_F(Basket, UndefinedCornerOfAPolygonIsNotDrawn) {
    // The same graph goes into both baskets, first with the dot alone and then with the polygon.
    // This relies on add taking a copy: the later polygon must not reach the first basket.
    grcontextP g = newgraph("g");
    adddot(g, 0, 0xFF0000FF, 0.5, 0.5);
    TbasketForm clean;
    clean.add(g);
    auto gon = std::make_unique<grobject>();
    gon->otyp = otype::Polygon;
    gon->Color = 0xFF000000;
    gon->fillColor = 0xFFFF0000;
    // Each corner has one coordinate that is not finite: (nan, 0.1), (0.5, nan) and (inf, 0.2). No
    // corner remains, so the picture must equal the one with only the dot.
    gon->pointlistx = {std::nan(""), 0.5, HUGE_VAL};
    gon->pointlisty = {0.1, std::nan(""), 0.2};
    addobject(g, std::move(gon));
    TbasketForm damaged;
    damaged.add(g);
    QImage shown[2];
    for (TbasketForm* basket : {&clean, &damaged}) {
        basket->TMSFMXBitmapSelector1->setCurrentRow(0);
        basket->showButtonClick();
        auto* view = basket->findChild<TbasketmergeForm*>();
        ASSERT_NE(view, nullptr);
        // The comparison gives index 0 for clean and 1 for damaged. The bitmap is copied before
        // the view is closed, because the view releases itself.
        shown[basket == &damaged] = *view->bitmap;
        view->close();
        // No event loop runs in the test, so the deferred deletion of the closed view has to be
        // carried out by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(shown[1], shown[0]);
}

// Mutated copies of a valid file: every one is read to its end or refused, never a crash, and what
// was read can be saved and shown.
TEST_F(Basket, FuzzedFilesNeverCrash) {
    Tplotwindow w(300, 300);
    buildrich(w.grc);
    TbasketForm source;
    source.add(w.grc);
    grcontextP small = newgraph("small");
    addline(small, 0, 0xFF0000FF, TStrokeDash::Dash, 0, 0, 1, 1, -1);
    source.add(small);
    const QByteArray valid = writebasket(source.basket);
    // The fixed seed gives the same mutations in each run, so a failing round can be repeated.
    std::mt19937 random(20261217);
    // Gives a number from 0 to n - 1. The lower bound of 1 keeps the modulus from being zero.
    auto below = [&random](qsizetype n) {
        return static_cast<qsizetype>(random() % static_cast<uint32_t>(std::max<qsizetype>(n, 1)));
    };
    QImage bitmap(300, 300, QImage::Format_ARGB32_Premultiplied);
    // The PNG decoder and the painter complain about every damaged thumbnail and line width (libpng
    // straight to the standard error).
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Text still buffered is flushed first, so that it reaches the real standard error. The
    // descriptor is then saved with dup, because dup2 replaces descriptor 2 for the whole process.
    std::fflush(stderr);
    const int savedstderr = dup(2);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 2);
    int refused = 0, loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        // Each round starts from the valid bytes again; only the one to four mutations of the same
        // round add up.
        QByteArray bytes = valid;
        const int mutations = 1 + static_cast<int>(random() % 4);
        for (int m = 0; m < mutations; ++m) {
            const qsizetype at = below(bytes.size());
            switch (random() % 6) {
            case 0:
                bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
                break;
            case 1:
                bytes[at] = static_cast<char>(random());
                break;
            case 2: {
                // A large little-endian number where a length or count may stand.
                const uint32_t v = random() % 2 ? 0x7FFFFFFFu : static_cast<uint32_t>(random());
                // Stops at the last byte, so a number placed near the end is written only in part.
                for (int i = 0; i < 4 && at + i < bytes.size(); ++i)
                    bytes[at + i] = static_cast<char>(v >> (8 * i));
                break;
            }
            case 3:
                // Removing 1 to 16 bytes moves all later values, so tags are then read from the
                // middle of other values. The insertion below does the same in the other
                // direction.
                bytes.remove(at, 1 + below(16));
                break;
            case 4:
                bytes.insert(at, QByteArray(1 + below(16), static_cast<char>(random())));
                break;
            default:
                bytes.truncate(at);
                break;
            }
        }
        std::vector<grcontextP> read;
        QString error;
        const bool ok = readbasket(
            bytes,
            [&read](grcontext* g) {
                // Keeps a copy of the graph handed to the callback, for use after readbasket has
                // returned.
                grcontextP c;
                copygraph(g, c);
                read.push_back(std::move(c));
            },
            error);
        ok ? ++loaded : ++refused;
        EXPECT_EQ(ok, error.isEmpty());
        // What was read is written again and drawn in a graph of its own.
        const QByteArray again = writebasket(read);
        QString error2;
        // Even graphs from a refused file must give a file that reads back in full, with the same
        // number of graphs.
        EXPECT_EQ(countread(again, &error2), static_cast<int>(read.size())) << error2.toStdString();
        for (const grcontextP& g : read) {
            // The view draws into the one shared bitmap. The scale ends are copied straight into
            // its fields, so updatescale has to run after them and before drawgraph.
            grcontextP view = creategraph(&bitmap, nullptr, nullptr);
            appendobjects(view, g->grobjects);
            view->xscalestart = g->xscalestart;
            view->xscaleend = g->xscaleend;
            view->yscalestart = g->yscalestart;
            view->yscaleend = g->yscaleend;
            updatescale(view);
            drawgraph(view);
            freegraph(view);
        }
    }
    // Flushes while descriptor 2 still leads to /dev/null, so buffered complaints do not appear
    // after the restore. Then the saved descriptor is put back and both extra ones are closed.
    std::fflush(stderr);
    dup2(savedstderr, 2);
    close(savedstderr);
    close(devnull);
    qInstallMessageHandler(previous);
    // Guards the test itself: the mutations must damage many files and still leave some readable,
    // or one of the two paths would go untested.
    EXPECT_GT(refused, 1000);
    EXPECT_GT(loaded, 10);
}

TEST_F(Basket, HiddenDamagedFileIsRefusedWithoutACrash) {
    const QString path = dir.filePath(".damaged");
    QByteArray bytes = file({record({}), record({})});
    // The second record ends with seven empty texts of two bytes each, so cutting 7 bytes damages
    // only its end and leaves the first graph whole.
    bytes.truncate(bytes.size() - 7);
    writefile(path, bytes);
    TbasketForm basket;
    // Queues the path as the answer to the open dialog that the button brings up.
    dialogs.answervalue(path);
    basket.loadButtonClick();
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[0].kind, TdialogKind::OpenFile);
    EXPECT_EQ(dialogs.requests[1].kind, TdialogKind::Error);
    EXPECT_EQ(dialogs.requests[1].text, "Stream read error");
    // The graph read before the damage stays in the basket and in the selector, although an error
    // is reported.
    EXPECT_EQ(basket.basket.size(), 1u);
    EXPECT_EQ(basket.TMSFMXBitmapSelector1->count(), 1);
    // A file that cannot be opened.
    dialogs.clear();
    dialogs.answervalue(dir.filePath("missing"));
    basket.loadButtonClick();
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_TRUE(dialogs.requests[1].text.startsWith("Cannot open file"));
    // Cancel does nothing.
    dialogs.clear();
    // An answer of false stands for Cancel: the open dialog is the only request, and no error
    // follows.
    dialogs.answers.push_back(TdialogAnswer{false, {}, 0});
    basket.loadButtonClick();
    EXPECT_EQ(dialogs.requests.size(), 1u);
}

TEST_F(Basket, SaveAndLoadThroughTheButtons) {
    TbasketForm basket;
    grcontextP g = newgraph("one");
    basket.add(g);
    dialogs.answervalue(dir.filePath("b"));
    basket.saveButtonClick();
    ASSERT_TRUE(QFile::exists(dir.filePath("b")));
    // The file exists by now, so saving to the same path again has to ask before replacing it.
    expectreplaceasked(dialogs, dir.filePath("b"), dir.filePath("b"), [&] { basket.saveButtonClick(); });
    dialogs.answervalue(dir.filePath("b"));
    basket.loadButtonClick();
    // Loading adds to the basket and does not replace it: the graph already there plus the one
    // from the file.
    ASSERT_EQ(basket.basket.size(), 2u);
    EXPECT_EQ(basket.basket[1]->name, "one");
    dialogs.clear();
    dialogs.answervalue("/nonexistent-folder/b");
    basket.saveButtonClick();
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_TRUE(dialogs.requests[1].text.startsWith("Cannot create file"));
}

TEST_F(Basket, DeleteKeepsTheOthersInOrder) {
    TbasketForm basket;
    for (const char* name : {"a", "b", "c"}) {
        grcontextP g = newgraph(name);
        basket.add(g);
    }
    basket.deleteButtonClick(); // nothing selected: nothing happens
    EXPECT_EQ(basket.basket.size(), 3u);
    // Deletes the middle entry, so a mistake in either neighbour's position would show. The basket
    // and the selector are parallel lists and must lose the same index.
    basket.TMSFMXBitmapSelector1->setCurrentRow(1);
    EXPECT_EQ(basket.selectedindex(), 1);
    basket.deleteButtonClick();
    ASSERT_EQ(basket.basket.size(), 2u);
    ASSERT_EQ(basket.TMSFMXBitmapSelector1->count(), 2);
    EXPECT_EQ(basket.basket[0]->name, "a");
    EXPECT_EQ(basket.basket[1]->name, "c");
    EXPECT_EQ(basket.TMSFMXBitmapSelector1->item(0)->text(), "a");
    EXPECT_EQ(basket.TMSFMXBitmapSelector1->item(1)->text(), "c");
}

TEST_F(Basket, ShowUsesTheGraphsRangeAndShowMergedTheUnion) {
    TbasketForm basket;
    grcontextP first = newgraph("first"), second = newgraph("second");
    adddot(first, 0, 0xFF000000, 1, 1);
    adddot(first, 0, 0xFF000000, 2, 2);
    // Much wider than the dots, which lie between 1 and 2, so a view that autoscaled a single
    // graph would not show these limits.
    first->xscalestart = -5;
    first->xscaleend = 5;
    first->yscalestart = 0;
    first->yscaleend = 3;
    first->penwidth = 2;
    adddot(second, 0, 0xFF000000, 10, 50);
    basket.add(first);
    basket.add(second);
    basket.showButtonClick(); // nothing selected
    EXPECT_EQ(basket.findChild<TbasketmergeForm*>(), nullptr);
    basket.TMSFMXBitmapSelector1->setCurrentRow(0);
    basket.showButtonClick();
    auto* view = basket.findChild<TbasketmergeForm*>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->windowTitle(), "Merged basket graphics");
    EXPECT_EQ(view->PaintBox1->size(), QSize(392, 360));
    // Holds the row of the shown graph, and -1 when the view shows all graphs merged.
    EXPECT_EQ(view->indx, 0);
    EXPECT_EQ(view->grc->xscalestart, -5);
    EXPECT_EQ(view->grc->yscaleend, 3);
    EXPECT_EQ(view->grc->penwidth, 2);
    EXPECT_EQ(view->grc->grobjects.size(), 2u);
    EXPECT_FALSE(view->grc->thumbnail.isNull()); // drawn
    // The same view is reused; all graphs merged are autoscaled together.
    basket.mergeButtonClick();
    EXPECT_EQ(basket.findChildren<TbasketmergeForm*>().size(), 1);
    EXPECT_EQ(view->indx, -1);
    EXPECT_EQ(view->grc->grobjects.size(), 3u);
    // A reference graph with the same three dots, scaled by the same autoscale, gives the expected
    // limits without writing tick values into the test.
    grcontextP all = newgraph("all");
    adddot(all, 0, 0xFF000000, 1, 1);
    adddot(all, 0, 0xFF000000, 2, 2);
    adddot(all, 0, 0xFF000000, 10, 50);
    autoscale(all, true, true);
    EXPECT_EQ(view->grc->xscalestart, all->xscalestart);
    EXPECT_EQ(view->grc->xscaleend, all->xscaleend);
    EXPECT_EQ(view->grc->yscalestart, all->yscalestart);
    EXPECT_EQ(view->grc->yscaleend, all->yscaleend);
    EXPECT_EQ(view->grc->penwidth, 1); // a new graph's defaults
    view->copyButtonClick();
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(392, 360));
    // Its graph settings open the view's own preferences window.
    view->graphsetButtonClick();
    auto* prefs = qobject_cast<TgraphprefForm*>(view->grc->prefForm.data());
    ASSERT_NE(prefs, nullptr);
    EXPECT_TRUE(prefs->isVisible());
    // A QPointer becomes null when its object is destroyed. Closing only schedules the deletion,
    // so the posted event has to be delivered before the check.
    QPointer<TbasketmergeForm> closed(view);
    view->closeButtonClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull()); // released when closed
}

TEST_F(Basket, MergedViewOfAnEmptyBasketFillsItsPaintBox) {
    TbasketForm basket;
    basket.mergeButtonClick();
    auto* view = basket.findChild<TbasketmergeForm*>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->grc->grobjects.size(), 0u);
    // The graph area takes the whole paint box at the specified size and follows it when the window
    // grows: the plot rectangle spans the bitmap less its margins.
    for (const QSize size : {QSize(540, 400), QSize(800, 600)}) {
        view->resize(size);
        // Lets the resize reach the paint box and the bitmap before they are measured.
        QCoreApplication::processEvents();
        EXPECT_EQ(view->bitmap->size(), view->PaintBox1->size());
        // The controls and borders take 148 x 40 pixels of the window, so 540 x 400 leaves 392 x
        // 360. Less the margins of 120 and 140, the plot rectangle is 272 x 220.
        EXPECT_EQ(view->PaintBox1->size(), size - QSize(148, 40));
        EXPECT_EQ(view->grc->width, view->bitmap->width() - 120);
        EXPECT_EQ(view->grc->height, view->bitmap->height() - 140);
    }
}

TEST_F(Basket, StartsWithTheProgramAndOpensFromThePlotMenu) {
    std::vector<std::unique_ptr<QWidget>> windows = createstartupwindows();
    ASSERT_NE(basketForm, nullptr);
    EXPECT_EQ(windows[2].get(), basketForm);
    EXPECT_FALSE(basketForm->isVisible());
    // Brings the menu up to date before the state of its item is checked.
    mainForm->updatemenus();
    QAction* item = mainForm->menuaction({"Plot", "Graphics basket"});
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_TRUE(basketForm->isVisible());
    // Closing this window only hides it, unlike the merged view: basketForm is still valid on the
    // next line.
    basketForm->closeButtonClick();
    EXPECT_FALSE(basketForm->isVisible());
    // Destroys the windows one by one from the last created to the first, an order that clearing
    // the vector would not promise.
    while (!windows.empty())
        windows.pop_back();
    EXPECT_EQ(basketForm, nullptr);
}

TEST_F(Basket, WindowSizes) {
    TbasketForm basket;
    Tplotwindow plot(300, 240);
    buildrich(plot.grc);
    for (const char* name : {"Scatter", "PCA scores of the long name", "Histogram"}) {
        // The same graph is added three times under different names, which works because each
        // entry keeps the name it had when it was added.
        plot.grc->name = name;
        basket.add(plot.grc);
    }
    basket.TMSFMXBitmapSelector1->setCurrentRow(1);
    basket.show();
    EXPECT_EQ(basket.size(), QSize(640, 385));
    EXPECT_EQ(basket.TMSFMXBitmapSelector1->height(), 240);
    Tplotwindow w(400, 300);
    auto* prefs = qobject_cast<TgraphprefForm*>(w.grc->prefForm.data());
    prefs->show();
    EXPECT_EQ(prefs->size(), QSize(435, 495));
    // Every control fits in the window.
    for (QWidget* c : prefs->findChildren<QWidget*>()) {
        if (c->isVisible()) {
            // A nested control's position is relative to its parent, so it is mapped to the window
            // before the comparison. Hidden controls are skipped.
            EXPECT_TRUE(prefs->rect().contains(QRect(c->mapTo(prefs, QPoint(0, 0)), c->size())))
                << c->metaObject()->className();
        }
    }
    // The screenshots are saved only when this variable names a folder; the size checks above run
    // either way.
    const QString shots = qEnvironmentVariable("TAVO_RENDER_DIR");
    if (!shots.isEmpty()) {
        prefs->grab().save(QDir(shots).filePath("graphprefs.png"));
        basket.grab().save(QDir(shots).filePath("basket.png"));
        basket.showButtonClick();
        if (auto* view = basket.findChild<TbasketmergeForm*>())
            view->grab().save(QDir(shots).filePath("basketmerge.png"));
    }
}

} // namespace
