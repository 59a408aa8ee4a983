// Matrix images: the picture on the canvas, embedded as PNG in SVG and as image objects in PDF,
// with margins, clip shapes and reduction of large matrices.
#include <gtest/gtest.h>

#include <QByteArray>

#include "graphtestutil.h"

namespace {

// A rows x cols matrix whose elements count 0, 1, ... row by row.
TarrayDD countingmatrix(int rows, int cols) {
    TarrayDD m = makematrix(rows, cols);
    // Rows and columns are numbered from 1, so the value of an element is (i - 1) * cols + (j -
    // 1). With 4 columns, row 2 column 3 holds 1 * 4 + 2 = 6, the same number that a zero-based
    // pixel (2, 1) of the picture has when counted row by row.
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= cols; ++j)
            m[i][j] = (i - 1) * cols + (j - 1);
    return m;
}

// The colour scale runs from 0 to 11, the values of a 3 x 4 counting matrix, so its first and last
// elements take the two ends of the colour map. Tests with other values set colorscalemax again
// before they draw.
struct Tmatrixfixture : Tgraphfixture {
    Tmatrixfixture() : Tgraphfixture(600, 400) {
        grc->colorscalemin = 0;
        grc->colorscalemax = 11;
    }
    // The picture of the SVG image element (its Base64 lines joined).
    QImage svgpicture(const std::string& svg) {
        const std::string key = "base64,";
        const size_t a = svg.find(key);
        if (a == std::string::npos)
            return QImage();
        // The search for the closing quote starts at the key, so it finds the end of the href
        // attribute and not a quote of an earlier one.
        const size_t b = svg.find('"', a);
        std::string text = svg.substr(a + key.size(), b - a - key.size());
        // Base64 text is broken after 76 characters. Erasing a break moves the rest one place
        // left, so the next break is again a multiple of 76: the first at 76, the second at 152
        // once the first is gone. The check after the loop shows that no break stood anywhere
        // else.
        for (size_t i = 76; i < text.size(); i += 76) {
            EXPECT_EQ(text[i], '\n');
            text.erase(i, 1);
        }
        EXPECT_EQ(text.find('\n'), std::string::npos);
        return QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(text)), "PNG");
    }
    std::string hex(TAlphaColor c) {
        // Masking off the alpha byte leaves at most six hex digits, which with the closing zero
        // fit the buffer. Opaque red 0xFFFF0000 gives "FF0000", the form the PDF pixel stream
        // uses.
        char buf[8];
        std::snprintf(buf, sizeof buf, "%06X", c & 0xFFFFFFu);
        return buf;
    }
};

TEST(MatrixImages, ThreeByFourOverItsRange) {
    Tmatrixfixture f;
    f.range(0, 4, 0, 3);
    addmatrix(f.grc, countingmatrix(3, 4), 0, 0, false, 0, 0, 4, 3);
    const grobject& o = *f.grc->grobjects[0];
    EXPECT_EQ(o.otyp, otype::Matrix);
    // Index 0 is left unused in both directions, so 3 rows and 4 columns need sizes 4 and 5.
    EXPECT_EQ(o.matrix.size(), 4u);
    EXPECT_EQ(o.matrix[0].size(), 5u);
    const std::string pdf = f.pdf();
    // The expected stream is the colours of 0 to 11 in row order, six digits each. That is 72
    // characters, and the end mark '>' with the space after it makes the /Length of 74.
    std::string stream;
    for (int v = 0; v < 12; ++v)
        stream += f.hex(colormap(f.grc, v));
    EXPECT_NE(pdf.find("4 0 obj<</Font <</F1 5 0 R>> /ExtGState << /GS1 <</ca 0.25>> >>\r\n"
                       "/ProcSet [/PDF /ImageB] /XObject << /Im1 6 0 R >>\r\n>>\r\nendobj\r\n"),
              std::string::npos);
    // The image object comes straight after the font, object 5, and pushes the page contents from
    // number 6 to 7.
    EXPECT_NE(pdf.find("endobj\r\n6 0 obj << /Type /XObject /Subtype /Image\r\n/Width 4\r\n/Height 3\r\n"
                       "/ColorSpace /DeviceRGB /BitsPerComponent 8\r\n/Length 74 /Filter /ASCIIHexDecode >>\r\n"
                       "stream\r\n" +
                       stream + "> endstream endobj\r\n7 0 obj\r\n"),
              std::string::npos);
    // The cm matrix stretches the unit square of a PDF image over the plot area of 480 x 260. The
    // y here is the bottom edge measured from below, 400 - 330 = 70, while the y of the SVG
    // element is the top edge. Both happen to be 70.
    EXPECT_EQ(pdfbody(f), (std::vector<std::string>{"q ", "480 0 0 260 60 70 cm /Im1 Do Q "}));
    const std::string svg = f.svg();
    const auto body = svgbody(f);
    // The line breaks in the Base64 text can spread the element over several lines, so its end is
    // looked for in the last line and its start in the first.
    EXPECT_EQ(body.back().substr(body.back().size() - 3), "\"/>");
    EXPECT_EQ(body[0].rfind("<image preserveAspectRatio=\"none\" width=\"480\" height=\"260\" x=\"60\" y=\"70\" "
                            "image-rendering=\"pixelated\" xlink:href=\"data:image/png;base64,",
                            0),
              0u);
    const QImage picture = f.svgpicture(svg);
    ASSERT_EQ(picture.size(), QSize(4, 3));
    EXPECT_EQ(picture.pixel(0, 0), colormap(f.grc, 0)); // row 1 at the top
    EXPECT_EQ(picture.pixel(3, 2), colormap(f.grc, 11));
    // The canvas: sharp blocks of 120 x 86.7 pixels.
    drawgraph(f.grc);
    EXPECT_EQ(f.bitmap.pixel(70, 80), colormap(f.grc, 0));
    EXPECT_EQ(f.bitmap.pixel(530, 320), colormap(f.grc, 11));
    // The second block starts at x = 180. A point only 5 pixels inside it must already have the
    // pure colour of element 1, which smoothing between the blocks would spoil.
    EXPECT_EQ(f.bitmap.pixel(185, 80), colormap(f.grc, 1));
    // Interpolated: no pixelated rendering, and /Interpolate in the image object.
    f.grc->grobjects[0]->colormapped = true;
    EXPECT_EQ(f.svg().find("pixelated"), std::string::npos);
    EXPECT_NE(f.pdf().find("/BitsPerComponent 8\r\n/Interpolate true\r\n/Length 74 "), std::string::npos);
}

TEST(MatrixImages, MarginsWhereTheRangeReachesBeyond) {
    const QRgb white = 0xFFFFFFFF;
    {
        Tmatrixfixture f;
        // The matrix starts at x = 0, which is pixel 60 + 96 = 156, and is 4 * 96 = 384 wide. A
        // margin on the left is handled by moving the image, so the embedded picture keeps its 4
        // columns.
        f.range(-1, 4, 0, 3); // 96 pixels per unit in x: K = 96
        addmatrix(f.grc, countingmatrix(3, 4), 0, 0, false, 0, 0, 4, 3);
        const auto body = svgbody(f);
        EXPECT_EQ(
            body[0].rfind("<image preserveAspectRatio=\"none\" width=\"384\" height=\"260\" x=\"156\" y=\"70\"", 0),
            0u);
        EXPECT_EQ(f.svgpicture(f.svg()).size(), QSize(4, 3));
        EXPECT_EQ(pdfbody(f)[1], "384 0 0 260 156 70 cm /Im1 Do Q ");
        drawgraph(f.grc);
        EXPECT_EQ(f.bitmap.pixel(150, 100), white);
        EXPECT_EQ(f.bitmap.pixel(160, 80), colormap(f.grc, 0));
    }
    {
        Tmatrixfixture f;
        f.range(0, 5, 0, 3); // R = 96: the crop is 5 wide, its last column empty
        addmatrix(f.grc, countingmatrix(3, 4), 0, 0, false, 0, 0, 4, 3);
        const QImage picture = f.svgpicture(f.svg());
        ASSERT_EQ(picture.size(), QSize(5, 3));
        // The margin of 96 pixels is as wide as one element and becomes a fifth column. It is
        // transparent in the PNG, so what lies beneath still shows.
        EXPECT_EQ(qAlpha(picture.pixel(4, 1)), 0);
        // Row 2, column 4 of the matrix: 1 * 4 + 3 = 7.
        EXPECT_EQ(picture.pixel(3, 1), colormap(f.grc, 7));
        const std::string pdf = f.pdf();
        EXPECT_NE(pdf.find("/Width 5\r\n/Height 3\r\n"), std::string::npos);
        // Beyond the matrix the stream is white.
        EXPECT_NE(pdf.find(f.hex(colormap(f.grc, 3)) + "FFFFFF" + f.hex(colormap(f.grc, 4))), std::string::npos);
        drawgraph(f.grc);
        EXPECT_EQ(f.bitmap.pixel(400, 200), colormap(f.grc, 7));
        EXPECT_EQ(f.bitmap.pixel(500, 200), white);
    }
    {
        Tmatrixfixture f;
        // The three rows end at pixel 70 + 3 * 65 = 265. Below that the margin is a fourth,
        // transparent row, so y = 250 shows element 8 and y = 300 the white ground.
        f.range(0, 4, -1, 3); // 65 pixels per unit in y: B = 65, the crop 4 high
        addmatrix(f.grc, countingmatrix(3, 4), 0, 0, false, 0, 0, 4, 3);
        const QImage picture = f.svgpicture(f.svg());
        ASSERT_EQ(picture.size(), QSize(4, 4));
        EXPECT_EQ(qAlpha(picture.pixel(0, 3)), 0);
        drawgraph(f.grc);
        EXPECT_EQ(f.bitmap.pixel(100, 250), colormap(f.grc, 8));
        EXPECT_EQ(f.bitmap.pixel(100, 300), white);
    }
}

TEST(MatrixImages, FarWiderRangeKeepsTheCropToTheImage) {
    Tmatrixfixture f;
    f.range(0, 4e7, -3e7, 3); // the image would be 4e7 x 3e7 pixels with its margins
    addmatrix(f.grc, countingmatrix(3, 4), 0, 0, false, 0, 0, 4, 3);
    const std::string pdf = f.pdf();
    EXPECT_NE(pdf.find("/Width 4\r\n/Height 3\r\n"), std::string::npos);
    // Placed over the data rectangle alone: one pixel at the top left of the plot area.
    EXPECT_EQ(pdfbody(f)[1], "1 0 0 1 60 329 cm /Im1 Do Q ");
    EXPECT_EQ(f.svgpicture(f.svg()).size(), QSize(4, 3));
    EXPECT_EQ(svgbody(f)[0].rfind("<image preserveAspectRatio=\"none\" width=\"1\" height=\"1\" x=\"60\" y=\"70\"", 0),
              0u);
}

TEST(MatrixImages, ClipShapes) {
    Tmatrixfixture f;
    f.range(0, 1, 0, 1);
    f.grc->colorscalemax = 1;
    TarrayDD ones = makematrix(2, 2, 1);
    // The argument after the layer number picks the clip shape: 0 for none, 1 for the ellipse and
    // 2 for the triangle.
    addmatrix(f.grc, ones, 0, 2, true, 0, 0, 1, 1);
    drawgraph(f.grc);
    const QRgb red = colormap(f.grc, 1);
    EXPECT_EQ(f.bitmap.pixel(300, 300), red);        // inside the triangle
    EXPECT_EQ(f.bitmap.pixel(80, 90), 0xFFFFFFFFu);  // outside, top left
    EXPECT_EQ(f.bitmap.pixel(520, 90), 0xFFFFFFFFu); // outside, top right
    const auto svg = svgbody(f);
    // The triangle has the lower edge as its base, and its tip is at sqrt(3)/2 of the height: 330
    // - 0.8660 * 260 = 104.83. In page coordinates the same tip is 70 + 225.17 = 295.17.
    EXPECT_EQ(svg[0], "<clipPath id=\"MYCLIP\"> <path d=\"M 60 330 L 540 330 300 104.833395016046\"/></clipPath>");
    EXPECT_NE(svg[1].find("\" clip-path=\"url(#MYCLIP)\" xlink:href="), std::string::npos);
    // The clip path stands between q and cm because its points are page coordinates and cm would
    // scale them. W n sets the clip without painting the path, and Q ends it with the image.
    EXPECT_EQ(pdfbody(f), (std::vector<std::string>{"q ", "60 70 m 540 70 l 300 295.166604983954 l W n ",
                                                    "480 0 0 260 60 70 cm /Im1 Do Q "}));
    // The ellipse: a circle of 90 units about the origin.
    cleargraph(f.grc);
    f.range(-100, 100, -100, 100);
    addmatrix(f.grc, ones, 0, 1, false, -100, -100, 100, 100);
    drawgraph(f.grc);
    EXPECT_EQ(f.bitmap.pixel(300, 200), red);
    EXPECT_EQ(f.bitmap.pixel(75, 80), 0xFFFFFFFFu);
    // One unit is 480 / 200 = 2.4 pixels across and 260 / 200 = 1.3 down, so the radius of 90
    // becomes 216 and 117. The matrix itself reaches to 100, which is why the corner tested above
    // stays white.
    EXPECT_EQ(svgbody(f)[0],
              "<clipPath id=\"MYCLIP\"> <ellipse cx=\"300\" cy=\"200\" rx=\"216\" ry=\"117\"/></clipPath>");
    const auto pdf = pdfbody(f);
    // The path starts at the leftmost point of the ellipse, 300 - 216 = 84.
    EXPECT_EQ(pdf[1].rfind("84 200 m ", 0), 0u) << pdf[1];
    EXPECT_EQ(pdf[1].substr(pdf[1].size() - 4), "W n ");
}

TEST(MatrixImages, LargeMatricesAreSampledOnScreenOnly) {
    Tmatrixfixture f;
    f.range(0, 10, 0, 10000);
    TarrayDD m = makematrix(10000, 10);
    // The odd rows hold 1, so taking the wrong row or averaging two neighbours would show as
    // another colour in the first column.
    for (int i = 1; i <= 10000; ++i)
        m[i][1] = i % 2; // even rows 0 in column 1
    f.grc->colorscalemax = 1;
    addmatrix(f.grc, m, 0, 0, false, 0, 0, 10, 10000);
    const QImage picture = f.svgpicture(f.svg());
    // Every second row is kept: picture row r comes from matrix row 2r + 2, so row 4999 is matrix
    // row 10000.
    ASSERT_EQ(picture.size(), QSize(10, 5000));
    // Rows 2, 4, ... are sampled.
    for (int r : {0, 1, 2500, 4999})
        EXPECT_EQ(picture.pixel(0, r), colormap(f.grc, 0));
    const std::string pdf = f.pdf();
    EXPECT_NE(pdf.find("/Width 10\r\n/Height 10000\r\n"), std::string::npos);
    // The PDF keeps the full matrix: 10 * 10000 pixels of six digits are 600000 characters, plus
    // the two at the end.
    EXPECT_NE(pdf.find("/Length 600002 "), std::string::npos);
}

TEST(MatrixImages, SeveralImagesAndOnesThatShowNothing) {
    Tmatrixfixture f;
    f.range(0, 8, 0, 3);
    addmatrix(f.grc, countingmatrix(3, 4), 0, 0, false, 0, 0, 4, 3);
    addmatrix(f.grc, countingmatrix(3, 4), 0, 0, false, 20, 0, 24, 3); // misses the range
    addmatrix(f.grc, countingmatrix(2, 2), 0, 0, false, 5, 5, 5, 8);   // no extent
    addmatrix(f.grc, countingmatrix(1, 2), 0, 0, false, 4, 0, 8, 3);
    const std::string pdf = f.pdf();
    // Matrices that show nothing take neither a name nor an object number, so the fourth one added
    // becomes /Im2.
    EXPECT_NE(pdf.find("/XObject << /Im1 6 0 R /Im2 7 0 R >>"), std::string::npos);
    EXPECT_NE(pdf.find("/Contents 8 0 R"), std::string::npos);
    // The first matrix covers half of the range. The other half is a margin of four more columns,
    // hence a width of 8 and a placement over the full 480 pixels.
    EXPECT_NE(pdf.find("\r\n6 0 obj << /Type /XObject /Subtype /Image\r\n/Width 8\r\n/Height 3\r\n"),
              std::string::npos);
    EXPECT_NE(pdf.find("\r\n7 0 obj << /Type /XObject /Subtype /Image\r\n/Width 2\r\n/Height 1\r\n"),
              std::string::npos);
    // Eight objects and the free entry 0 make the size 9.
    EXPECT_NE(pdf.find("trailer <</Size 9/Root 1 0 R>>"), std::string::npos);
    const auto body = pdfbody(f);
    EXPECT_EQ(body, (std::vector<std::string>{"q ", "480 0 0 260 60 70 cm /Im1 Do Q ", "q ",
                                              "240 0 0 260 300 70 cm /Im2 Do Q "}));
    const std::string svg = f.svg();
    size_t images = 0;
    for (size_t at = svg.find("<image"); at != std::string::npos; at = svg.find("<image", at + 1))
        ++images;
    EXPECT_EQ(images, 2u);
    // The check by an outside program runs where qpdf is installed and is skipped elsewhere.
    if (havetool("qpdf")) {
        std::string out;
        EXPECT_EQ(runtool("qpdf", {"--check", QString::fromStdString(writetemp("images.pdf", pdf))}, &out), 0) << out;
    }
    // Only the one that misses: no image at all, six objects.
    cleargraph(f.grc);
    addmatrix(f.grc, countingmatrix(3, 4), 0, 0, false, 20, 0, 24, 3);
    adddot(f.grc, 0, 0xFF000000, 1, 1);
    const std::string none = f.pdf();
    EXPECT_EQ(none.find("/ProcSet"), std::string::npos);
    EXPECT_NE(none.find("trailer <</Size 7/Root 1 0 R>>"), std::string::npos);
    EXPECT_EQ(svgbody(f).size(), 1u); // the dot
    drawgraph(f.grc);
    // At 60 pixels per unit across and 86.7 down, data (1, 1) is pixel (120, 243).
    EXPECT_NE(f.bitmap.pixel(120, 243), 0xFFFFFFFFu); // the dot is not painted over
}

} // namespace
