// Draws the program's pictures. Not part of the build: run it by hand when a
// picture changes and commit the PNG files it writes.
//   g++ -std=c++17 -fPIC make_images.cpp $(pkg-config --cflags --libs Qt5Gui) -o /tmp/make_images
//   QT_QPA_PLATFORM=offscreen /tmp/make_images <this directory>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <cstdio>

namespace
{

// Fills the icon, the globe and the question mark's disc and colours the name in the logo, so a
// change here alters four pictures and all of them have to be committed again.
const QColor BLUE(30, 80, 160);
const QColor DARK(40, 40, 40);

// Gives each picture its blank sheet. QImage leaves the pixels of a new image uninitialised, so
// the transparent fill is what keeps random colours out of the parts no shape covers.
QImage canvas(int a_iWidth, int a_iHeight)
{
    QImage oImage(a_iWidth, a_iHeight, QImage::Format_ARGB32);
    oImage.fill(Qt::transparent);
    return oImage;
}

// Joins directory, name and extension and writes the file as PNG. The directory is not created
// here, so a missing one ends in the message on stderr and a false result, which makes main stop.
bool save(const QImage& a_roImage, const QString& a_roDir, const char* a_pcName)
{
    const QString oPath = a_roDir + "/" + a_pcName + ".png";
    if (!a_roImage.save(oPath, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(oPath));
        return false;
    }
    return true;
}

// Drawn at 64 by 64, twice the size of the 32-pixel toolbar-like pictures, and used twice: main
// saves it as a file of its own and logo() paints it beside the text.
QImage icon()
{
    QImage oImage = canvas(64, 64);
    QPainter oPainter(&oImage);
    oPainter.setRenderHint(QPainter::Antialiasing);
    oPainter.setBrush(BLUE);
    oPainter.setPen(Qt::NoPen);
    oPainter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    QPolygonF oBolt;
    // The seven corners run round the outline in order. drawPolygon joins the last to the first by
    // itself, so the start point is not repeated; a corner out of order would make the outline
    // cross itself.
    oBolt << QPointF(36, 8) << QPointF(18, 36) << QPointF(30, 36) << QPointF(26, 56) << QPointF(46, 26)
          << QPointF(34, 26) << QPointF(40, 8);
    oPainter.setBrush(QColor(255, 200, 40));
    oPainter.drawPolygon(oBolt);
    return oImage;
}

// Draws a page with text lines and, when a_bPen is true, a thick red stroke over it. main asks for
// the form with the stroke only.
QImage document(bool a_bPen)
{
    QImage oImage = canvas(32, 32);
    QPainter oPainter(&oImage);
    oPainter.setRenderHint(QPainter::Antialiasing);
    oPainter.setPen(QPen(DARK, 1.5));
    oPainter.setBrush(Qt::white);
    QPolygonF oPage;
    // The step from (20, 3) to (26, 9) cuts off the upper right corner, which gives the page its
    // folded look.
    oPage << QPointF(7, 3) << QPointF(20, 3) << QPointF(26, 9) << QPointF(26, 29) << QPointF(7, 29);
    oPainter.drawPolygon(oPage);
    // Runs through 12, 16, 20 and 24, so four lines appear, each 3 units inside the left and right
    // edges at 7 and 26.
    for (int iLine = 12; iLine <= 24; iLine += 4)
        oPainter.drawLine(QPointF(10, iLine), QPointF(23, iLine));
    if (a_bPen) {
        // Drawn last so that the stroke covers the page and its lines. It ends at x = 29, outside
        // the page edge at 26 but still inside the 32-pixel canvas.
        oPainter.setPen(QPen(QColor(200, 60, 40), 4, Qt::SolidLine, Qt::RoundCap));
        oPainter.drawLine(QPointF(14, 26), QPointF(29, 11));
    }
    return oImage;
}

QImage folder()
{
    QImage oImage = canvas(32, 32);
    QPainter oPainter(&oImage);
    oPainter.setRenderHint(QPainter::Antialiasing);
    oPainter.setPen(QPen(QColor(150, 110, 20), 1.5));
    oPainter.setBrush(QColor(240, 200, 80));
    QPolygonF oShape;
    // The top edge lies at 8 up to x = 12 and then drops to 11, which leaves a raised tab on the
    // left of the body.
    oShape << QPointF(3, 8) << QPointF(12, 8) << QPointF(15, 11) << QPointF(29, 11) << QPointF(29, 27)
           << QPointF(3, 27);
    oPainter.drawPolygon(oShape);
    return oImage;
}

QImage key()
{
    QImage oImage = canvas(32, 32);
    QPainter oPainter(&oImage);
    oPainter.setRenderHint(QPainter::Antialiasing);
    oPainter.setPen(QPen(QColor(170, 130, 20), 3.5, Qt::SolidLine, Qt::RoundCap));
    oPainter.setBrush(Qt::NoBrush);
    // The ring has its centre at x = 10 and a radius of 6, so its right edge is at 16, just where
    // the shaft begins. Move one and the other has to follow.
    oPainter.drawEllipse(QPointF(10, 16), 6, 6);
    oPainter.drawLine(QPointF(16, 16), QPointF(29, 16));
    oPainter.drawLine(QPointF(25, 16), QPointF(25, 21));
    oPainter.drawLine(QPointF(21, 16), QPointF(21, 20));
    return oImage;
}

// Draws one open circle with one arrowhead, or two half arcs with a head each when a_bTwo is true.
// main uses the single form.
QImage arrows(bool a_bTwo)
{
    QImage oImage = canvas(32, 32);
    QPainter oPainter(&oImage);
    oPainter.setRenderHint(QPainter::Antialiasing);
    oPainter.setPen(QPen(QColor(40, 140, 60), 3.5, Qt::SolidLine, Qt::RoundCap));
    // QPainter takes arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
    // The single arc runs from 30 to 310 degrees and leaves a gap of 80; with two arcs, 30 to 150
    // and 210 to 330, the gaps are 60 degrees each.
    oPainter.drawArc(QRectF(6, 6, 20, 20), 30 * 16, a_bTwo ? 120 * 16 : 280 * 16);
    if (a_bTwo)
        oPainter.drawArc(QRectF(6, 6, 20, 20), 210 * 16, 120 * 16);
    // The heads are filled without an outline, since the 3.5 wide round pen of the arcs would
    // blunt their corners.
    oPainter.setPen(Qt::NoPen);
    oPainter.setBrush(QColor(40, 140, 60));
    QPolygonF oHead;
    oHead << QPointF(22, 2) << QPointF(30, 10) << QPointF(19, 12);
    oPainter.drawPolygon(oHead);
    if (a_bTwo) {
        QPolygonF oOther;
        // The first head turned by 180 degrees about the centre (16, 16): each corner is 32 minus
        // the other's, so (22, 2) becomes (10, 30). A change to one head needs the same change
        // here.
        oOther << QPointF(10, 30) << QPointF(2, 22) << QPointF(13, 20);
        oPainter.drawPolygon(oOther);
    }
    return oImage;
}

QImage magnifier()
{
    QImage oImage = canvas(32, 32);
    QPainter oPainter(&oImage);
    oPainter.setRenderHint(QPainter::Antialiasing);
    oPainter.setPen(QPen(DARK, 3));
    oPainter.setBrush(QColor(200, 230, 255));
    oPainter.drawEllipse(QPointF(13, 13), 8, 8);
    oPainter.setPen(QPen(DARK, 5, Qt::SolidLine, Qt::RoundCap));
    // The rim crosses the diagonal at about 13 + 8 * 0.71 = 18.7, so a handle starting at 19
    // touches the lens without reaching into the glass.
    oPainter.drawLine(QPointF(19, 19), QPointF(28, 28));
    return oImage;
}

QImage chip()
{
    QImage oImage = canvas(32, 32);
    QPainter oPainter(&oImage);
    oPainter.setRenderHint(QPainter::Antialiasing);
    oPainter.setPen(QPen(DARK, 2));
    // Three pins at x = 10, 16 and 22 on the upper and the lower side. They end at y = 8 and start
    // at y = 24, the edges of the body, which is painted afterwards and covers the joints.
    for (int iPin = 10; iPin <= 22; iPin += 6) {
        oPainter.drawLine(QPointF(iPin, 2), QPointF(iPin, 8));
        oPainter.drawLine(QPointF(iPin, 24), QPointF(iPin, 30));
    }
    oPainter.setBrush(DARK);
    oPainter.drawRect(QRectF(6, 8, 20, 16));
    QPolygonF oBolt;
    oBolt << QPointF(17, 9) << QPointF(11, 17) << QPointF(15, 17) << QPointF(13, 23) << QPointF(21, 14)
          << QPointF(17, 14) << QPointF(19, 9);
    oPainter.setPen(Qt::NoPen);
    oPainter.setBrush(QColor(255, 200, 40));
    oPainter.drawPolygon(oBolt);
    return oImage;
}

QImage globe()
{
    QImage oImage = canvas(32, 32);
    QPainter oPainter(&oImage);
    oPainter.setRenderHint(QPainter::Antialiasing);
    oPainter.setPen(QPen(BLUE, 2));
    oPainter.setBrush(QColor(220, 235, 255));
    oPainter.drawEllipse(QPointF(16, 16), 13, 13);
    oPainter.setBrush(Qt::NoBrush);
    // The same height as the disc but only 6 wide to each side, so it meets the outline at the top
    // and bottom and reads as a meridian.
    oPainter.drawEllipse(QPointF(16, 16), 6, 13);
    oPainter.drawLine(QPointF(3, 16), QPointF(29, 16));
    oPainter.drawLine(QPointF(16, 3), QPointF(16, 29));
    return oImage;
}

QImage question()
{
    QImage oImage = canvas(32, 32);
    QPainter oPainter(&oImage);
    oPainter.setRenderHint(QPainter::Antialiasing);
    oPainter.setPen(Qt::NoPen);
    oPainter.setBrush(BLUE);
    oPainter.drawEllipse(QPointF(16, 16), 14, 14);
    // drawText paints with the pen, not the brush; with the NoPen left from the disc the character
    // would not appear.
    oPainter.setPen(Qt::white);
    QFont oFont;
    oFont.setPixelSize(22);
    oFont.setBold(true);
    oPainter.setFont(oFont);
    oPainter.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, "?");
    return oImage;
}

QImage flagGermany()
{
    QImage oImage = canvas(48, 48);
    QPainter oPainter(&oImage);
    // The stripes are 11, 10 and 11 pixels high, 32 together, because 32 does not divide by three.
    // At 48 wide that makes a 3:2 flag with 8 transparent rows above and below.
    oPainter.fillRect(QRect(0, 8, 48, 11), Qt::black);
    oPainter.fillRect(QRect(0, 19, 48, 10), QColor(221, 0, 0));
    oPainter.fillRect(QRect(0, 29, 48, 11), QColor(255, 206, 0));
    return oImage;
}

QImage flagUnitedKingdom()
{
    QImage oImage = canvas(48, 48);
    QPainter oPainter(&oImage);
    const QRect oFlag(0, 12, 48, 24);
    // The thick diagonals reach past the corners of the flag; the clip keeps them out of the
    // transparent rows above and below.
    oPainter.setClipRect(oFlag);
    oPainter.setRenderHint(QPainter::Antialiasing);
    oPainter.fillRect(oFlag, QColor(1, 33, 105));
    oPainter.setPen(QPen(Qt::white, 5));
    // QRect::bottomRight() names the last pixel, here (47, 35), so one is added to reach the true
    // corner (48, 36). The other diagonal is corrected in the same way.
    oPainter.drawLine(oFlag.topLeft(), oFlag.bottomRight() + QPoint(1, 1));
    oPainter.drawLine(oFlag.bottomLeft() + QPoint(0, 1), oFlag.topRight() + QPoint(1, 0));
    oPainter.setPen(QPen(QColor(200, 16, 46), 2));
    oPainter.drawLine(oFlag.topLeft(), oFlag.bottomRight() + QPoint(1, 1));
    oPainter.drawLine(oFlag.bottomLeft() + QPoint(0, 1), oFlag.topRight() + QPoint(1, 0));
    oPainter.setRenderHint(QPainter::Antialiasing, false);
    // The crosses go over the diagonals, white before red. White is 8 wide and red 6, both centred
    // on 24, which leaves a white border of one pixel on each side.
    oPainter.fillRect(QRect(20, 12, 8, 24), Qt::white);
    oPainter.fillRect(QRect(0, 20, 48, 8), Qt::white);
    oPainter.fillRect(QRect(21, 12, 6, 24), QColor(200, 16, 46));
    oPainter.fillRect(QRect(0, 21, 48, 6), QColor(200, 16, 46));
    return oImage;
}

QImage logo()
{
    QImage oImage = canvas(328, 83);
    QPainter oPainter(&oImage);
    oPainter.setRenderHint(QPainter::Antialiasing);
    // The 64-pixel icon covers x from 8 to 72, and the text starts at 82 and 84. Both text boxes
    // end at 328, the right edge of the canvas.
    oPainter.drawImage(QPointF(8, 10), icon());
    // Where this font is not installed Qt substitutes another one, and the saved picture then
    // looks different.
    QFont oFont("DejaVu Sans");
    oFont.setPixelSize(34);
    oFont.setBold(true);
    oPainter.setFont(oFont);
    oPainter.setPen(BLUE);
    oPainter.drawText(QRectF(82, 4, 246, 54), Qt::AlignLeft | Qt::AlignVCenter, "QUILMORAN");
    oFont.setPixelSize(15);
    oFont.setBold(false);
    // The painter holds its own copy of the font, so the smaller size has no effect until it is
    // set again.
    oPainter.setFont(oFont);
    oPainter.setPen(DARK);
    oPainter.drawText(QRectF(84, 54, 244, 24), Qt::AlignLeft | Qt::AlignVCenter, "engine control devices");
    return oImage;
}

} // namespace

int main(int argc, char* argv[])
{
    // Must exist before question() and logo() run, because Qt's font handling needs the
    // application object.
    QGuiApplication oApp(argc, argv);
    const QString oDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(".");
    // The chain stops at the first picture that cannot be written: later ones are then neither
    // drawn nor saved, earlier files stay, and the exit code is 1.
    const bool bDone = save(icon(), oDir, "pexo_icon") && save(folder(), oDir, "open") &&
                       save(document(true), oDir, "write_header") && save(key(), oDir, "change_access_level") &&
                       save(arrows(false), oDir, "refresh") && save(chip(), oDir, "flash") &&
                       save(magnifier(), oDir, "rescan") && save(globe(), oDir, "language") &&
                       save(question(), oDir, "help") && save(flagGermany(), oDir, "flag_germany") &&
                       save(flagUnitedKingdom(), oDir, "flag_united_kingdom") && save(logo(), oDir, "quilmoran_logo");
    return bDone ? 0 : 1;
}
