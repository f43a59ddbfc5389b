// Draws the interface's icon set into a directory (default: src/image).
// The icons are plain line art so they stay legible over live video; run
// `make_icons <dir>` after changing a drawing and commit the images.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <functional>

namespace {

// The SVG at the end of main() spells this colour out again as #ebf0f5 (235, 240, 245), so a
// change here has to be repeated there.
const QColor Line(235, 240, 245);
const QColor Accent(0, 190, 255);
const QColor Alert(235, 60, 60);

using Drawing = std::function<void(QPainter &)>;

// The width is in the 64-unit drawing space, not in pixels: the default 4 comes out 8 pixels wide
// in a 128-pixel image.
QPen pen(const QColor &c = Line, qreal w = 4)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Centres the text in r, by default the whole canvas. px is scaled like every other measure, so 30
// gives letters of 60 pixels at double size. If the font is not installed Qt substitutes another,
// and the images then differ between machines. The font and pen stay set on the painter
// afterwards.
void label(QPainter &p, const QString &text, int px, const QRectF &r = QRectF(0, 0, 64, 64),
           const QColor &c = Line)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(px);
    f.setBold(true);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, text);
}

void arrow(QPainter &p, QPointF from, QPointF to, const QColor &c = Line)
{
    p.setPen(pen(c));
    p.drawLine(from, to);
    // The line runs from the tip back to the start, so shortening it to 12 and turning it 30
    // degrees each way gives the two barbs. For an arrow from (32, 8) to (32, 56) they end near
    // (26, 45.6) and (38, 45.6). The two points must differ, or there is no direction to take.
    const QLineF l(to, from);
    QLineF a = l;
    a.setLength(12);
    a.setAngle(l.angle() + 30);
    p.drawLine(a);
    a.setAngle(l.angle() - 30);
    p.drawLine(a);
}

// A ring on a stem with a filled hub. It leaves the brush empty again, so closed shapes a caller
// adds later are outlines.
void gimbal(QPainter &p)
{
    p.setPen(pen());
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(32, 36), 16, 16);
    p.drawLine(QPointF(32, 4), QPointF(32, 20));
    p.setBrush(Line);
    p.drawEllipse(QPointF(32, 36), 5, 5);
    p.setBrush(Qt::NoBrush);
}

// Eight teeth, one every 45 degrees, run from the rim outwards by 7 units, so a gear needs r + 7
// units of room around c: with r = 16 at the centre it spans 9 to 55. The hub has radius 6.4 then.
// The circles take whatever brush is set, which is none on a fresh painter.
void gear(QPainter &p, QPointF c, qreal r)
{
    p.setPen(pen(Line, 3));
    for (int i = 0; i < 8; ++i) {
        const qreal a = i * M_PI / 4;
        p.drawLine(c + QPointF(qCos(a), qSin(a)) * r, c + QPointF(qCos(a), qSin(a)) * (r + 7));
    }
    p.drawEllipse(c, r, r);
    p.drawEllipse(c, r / 2.5, r / 2.5);
}

// The lens sits at the centre of the body, and the small housing ends at y = 20, exactly where the
// body begins.
void camera(QPainter &p)
{
    p.setPen(pen());
    p.drawRoundedRect(QRectF(8, 20, 48, 32), 5, 5);
    p.drawRect(QRectF(22, 13, 20, 7));
    p.drawEllipse(QPointF(32, 36), 10, 10);
}

// Accepts a plain colour or a gradient as fill and clears the brush afterwards. A later box covers
// an earlier one, so the inset of a picture-in-picture icon must be drawn second.
void box(QPainter &p, const QRectF &r, const QBrush &c)
{
    p.setPen(pen(Line, 3));
    p.setBrush(c);
    p.drawRect(r);
    p.setBrush(Qt::NoBrush);
}

// Runs one drawing on its own image and painter, so pens, brushes and fonts never leak from one
// icon into the next. Drawings work in 64 by 64 units; the scale maps these to the requested size,
// a factor of 2 for 128 pixels.
QImage render(const Drawing &draw, QSize size = QSize(64, 64))
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it has to be cleared before anything is painted.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(size.width() / 64.0, size.height() / 64.0);
    draw(p);
    return img;
}

} // namespace

// Returns 0 when all files were written and 1 otherwise; one failed file does not stop the rest.
int main(int argc, char **argv)
{
    // Needed for drawing text. It also removes the Qt options it knows from argv, which is why the
    // directory is read only afterwards.
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("src/image");
    // Creates missing parents and accepts an existing directory. If it fails, the saves below fail
    // as well and the exit code shows it.
    QDir().mkpath(dir);

    // Each name becomes a file name without its suffix, so it must be unique and renaming an entry
    // renames the image.
    QList<QPair<QString, Drawing>> icons = {
        {"1x", [](QPainter &p) { label(p, "1x", 30); }},
        {"4x", [](QPainter &p) { label(p, "4x", 30); }},
        {"camera-settings", [](QPainter &p) { camera(p); }},
        {"data", [](QPainter &p) {
             p.setPen(pen());
             p.drawLine(10, 54, 54, 54);
             // Four bars standing on y = 50, 11 units apart and 8 taller each time: 12 high at x =
             // 16 up to 36 high at x = 49.
             for (int i = 0; i < 4; ++i)
                 p.drawLine(QPointF(16 + i * 11, 50), QPointF(16 + i * 11, 38 - i * 8));
         }},
        {"device_info", [](QPainter &p) {
             p.setPen(pen());
             p.drawEllipse(QPointF(32, 32), 24, 24);
             label(p, "i", 30);
         }},
        {"fpv_mode", [](QPainter &p) { label(p, "FPV", 20); }},
        {"gimbal_center", [](QPainter &p) {
             gimbal(p);
             // Drawn after the gimbal so the line lies on top, through the ring's centre at y =
             // 36.
             p.setPen(pen(Accent, 2));
             p.drawLine(QPointF(6, 36), QPointF(58, 36));
         }},
        {"gimbal_settings", [](QPainter &p) { gear(p, QPointF(32, 32), 16); }},
        {"heading_follow", [](QPainter &p) {
             p.setPen(pen());
             // Arc angles are in sixteenths of a degree, counterclockwise from three o'clock.
             // Starting at 30 and spanning 300 leaves a 60-degree gap on the right.
             p.drawArc(QRectF(10, 10, 44, 44), 30 * 16, 300 * 16);
             arrow(p, QPointF(44, 20), QPointF(52, 12), Accent);
         }},
        {"heading_lock", [](QPainter &p) {
             p.setPen(pen());
             p.drawRoundedRect(QRectF(16, 30, 32, 24), 3, 3);
             // Half a turn from three o'clock draws only the upper half of the ellipse, the
             // shackle of the padlock.
             p.drawArc(QRectF(22, 12, 20, 28), 0, 180 * 16);
         }},
        {"kaishigenzong", [](QPainter &p) {
             p.setPen(pen(Accent));
             p.drawRect(QRectF(14, 14, 36, 36));
             // The four ticks cross the sides of the square and stop at 22 and 42, which keeps the
             // middle free.
             p.drawLine(32, 4, 32, 22);
             p.drawLine(32, 42, 32, 60);
             p.drawLine(4, 32, 22, 32);
             p.drawLine(42, 32, 60, 32);
         }},
        {"mode_button", [](QPainter &p) {
             p.setPen(pen());
             for (int i = 0; i < 3; ++i)
                 p.drawLine(QPointF(12, 18 + i * 14), QPointF(52, 18 + i * 14));
         }},
        {"one_click_center", [](QPainter &p) {
             p.setPen(pen());
             p.drawEllipse(QPointF(32, 32), 22, 22);
             // Set after the ring, which would be filled otherwise. The pen stays, so the dot
             // keeps a light outline.
             p.setBrush(Accent);
             p.drawEllipse(QPointF(32, 32), 6, 6);
         }},
        {"one_click_down", [](QPainter &p) { arrow(p, QPointF(32, 8), QPointF(32, 56)); }},
        {"only_heading_center", [](QPainter &p) {
             // The arrows point at each other and their tips stop at 30 and 34, leaving a gap of 4
             // units around the centre.
             arrow(p, QPointF(8, 32), QPointF(30, 32));
             arrow(p, QPointF(56, 32), QPointF(34, 32));
         }},
        {"only_pitch_down", [](QPainter &p) {
             p.setPen(pen());
             // The quarter from twelve to nine o'clock ends at (8, 32), exactly where the arrow
             // starts.
             p.drawArc(QRectF(8, 8, 48, 48), 90 * 16, 90 * 16);
             arrow(p, QPointF(8, 32), QPointF(8, 56), Accent);
         }},
        {"photo", [](QPainter &p) { camera(p); }},
        {"record", [](QPainter &p) {
             p.setPen(pen());
             p.drawEllipse(QPointF(32, 32), 24, 24);
             p.setBrush(Alert);
             // Without an outline the dot keeps its radius of exactly 14.
             p.setPen(Qt::NoPen);
             p.drawEllipse(QPointF(32, 32), 14, 14);
         }},
        {"settings", [](QPainter &p) { gear(p, QPointF(32, 32), 16); }},
        {"tingzhigenzong", [](QPainter &p) {
             p.setPen(pen(Alert));
             p.drawRect(QRectF(14, 14, 36, 36));
             p.drawLine(18, 18, 46, 46);
             p.drawLine(46, 18, 18, 46);
         }},
        {"zoom", [](QPainter &p) {
             p.setPen(pen());
             p.drawEllipse(QPointF(27, 27), 17, 17);
             // The circle's edge lies at about (39, 39) on the diagonal, so the handle begins just
             // outside it.
             p.drawLine(QPointF(40, 40), QPointF(56, 56));
         }},
        {"zoom_in", [](QPainter &p) {
             p.setPen(pen());
             p.drawEllipse(QPointF(27, 27), 17, 17);
             p.drawLine(QPointF(40, 40), QPointF(56, 56));
             p.drawLine(19, 27, 35, 27);
             p.drawLine(27, 19, 27, 35);
         }},
        {"zoom_out", [](QPainter &p) {
             p.setPen(pen());
             p.drawEllipse(QPointF(27, 27), 17, 17);
             p.drawLine(QPointF(40, 40), QPointF(56, 56));
             p.drawLine(19, 27, 35, 27);
         }},
        {"close", [](QPainter &p) {
             p.setPen(pen());
             p.drawLine(18, 18, 46, 46);
             p.drawLine(46, 18, 18, 46);
         }},
        {"min", [](QPainter &p) { p.setPen(pen()); p.drawLine(16, 40, 48, 40); }},
        {"max", [](QPainter &p) { p.setPen(pen()); p.drawRect(QRectF(16, 16, 32, 32)); }},
        {"title", [](QPainter &p) {
             gimbal(p);
         }},
        {"plus", [](QPainter &p) {
             p.setPen(pen());
             p.drawLine(16, 32, 48, 32);
             p.drawLine(32, 16, 32, 48);
         }},
        {"minus", [](QPainter &p) { p.setPen(pen()); p.drawLine(16, 32, 48, 32); }},
        {"circle", [](QPainter &p) {
             p.setPen(Qt::NoPen);
             // Alpha 220 of 255 lets a little of the background through.
             p.setBrush(QColor(255, 255, 255, 220));
             p.drawEllipse(QPointF(32, 32), 28, 28);
         }},
        {"ring", [](QPainter &p) { p.setPen(pen(Line, 5)); p.drawEllipse(QPointF(32, 32), 27, 27); }},
        {"hzh", [](QPainter &p) {
             box(p, QRectF(6, 10, 52, 44), QBrush(Qt::NoBrush));
             box(p, QRectF(32, 32, 22, 18), Accent);
         }},
        {"hzh0", [](QPainter &p) { // visible embedded in thermal
             // hzh0 and hzh1 use the same two fills swapped; hzh2 and hzh3 show one of them alone
             // over the full frame.
             box(p, QRectF(6, 10, 52, 44), QColor(200, 80, 40));
             box(p, QRectF(32, 32, 22, 18), QColor(90, 160, 90));
         }},
        {"hzh1", [](QPainter &p) { // thermal embedded in visible
             box(p, QRectF(6, 10, 52, 44), QColor(90, 160, 90));
             box(p, QRectF(32, 32, 22, 18), QColor(200, 80, 40));
         }},
        {"hzh2", [](QPainter &p) { box(p, QRectF(6, 10, 52, 44), QColor(90, 160, 90)); }},
        {"hzh3", [](QPainter &p) { box(p, QRectF(6, 10, 52, 44), QColor(200, 80, 40)); }},
        {"wc", [](QPainter &p) {
             // The gradient spans the canvas while the box covers only 8 to 56, so the visible
             // ends are dark and light greys, not pure black and white.
             QLinearGradient g(0, 0, 64, 0);
             g.setColorAt(0, Qt::black);
             g.setColorAt(1, Qt::white);
             box(p, QRectF(8, 16, 48, 32), g);
         }},
        {"wc0", [](QPainter &p) { // white hot
             // The box corners are about 28.8 units from the centre, beyond the radius of 26, and
             // take the last colour.
             QRadialGradient g(QPointF(32, 32), 26);
             g.setColorAt(0, Qt::white);
             g.setColorAt(1, QColor(40, 40, 40));
             box(p, QRectF(8, 16, 48, 32), g);
         }},
        {"wc1", [](QPainter &p) { // black hot
             QRadialGradient g(QPointF(32, 32), 26);
             g.setColorAt(0, Qt::black);
             g.setColorAt(1, QColor(220, 220, 220));
             box(p, QRectF(8, 16, 48, 32), g);
         }},
        {"wc2", [](QPainter &p) { // colour
             QRadialGradient g(QPointF(32, 32), 26);
             g.setColorAt(0, QColor(255, 240, 80));
             g.setColorAt(0.5, QColor(230, 60, 30));
             g.setColorAt(1, QColor(60, 0, 120));
             box(p, QRectF(8, 16, 48, 32), g);
         }},
        {"zoom_bg", [](QPainter &p) {
             p.setPen(Qt::NoPen);
             // A half-transparent black plate filling the whole canvas.
             p.setBrush(QColor(0, 0, 0, 140));
             p.drawRoundedRect(QRectF(0, 0, 64, 64), 10, 10);
         }},
        {"SbusSetting", [](QPainter &p) { label(p, "SBUS", 17); }},
        {"JoystickSetting", [](QPainter &p) {
             p.setPen(pen());
             p.drawRoundedRect(QRectF(8, 36, 48, 18), 6, 6);
             p.drawLine(32, 36, 32, 16);
             // The knob is drawn last, so it hides the upper end of the stick.
             p.setBrush(Accent);
             p.drawEllipse(QPointF(32, 14), 7, 7);
         }},
        {"Positioning", [](QPainter &p) {
             p.setPen(pen());
             QPainterPath pin;
             pin.moveTo(32, 58);
             // The two curves mirror each other around x = 32 and meet at the top and at the tip;
             // move their control points in pairs to keep the pin symmetrical.
             pin.cubicTo(10, 34, 14, 8, 32, 8);
             pin.cubicTo(50, 8, 54, 34, 32, 58);
             p.drawPath(pin);
             p.drawEllipse(QPointF(32, 26), 7, 7);
         }},
        {"FirmwareUpdate", [](QPainter &p) {
             p.setPen(pen());
             p.drawRect(QRectF(14, 40, 36, 14));
             arrow(p, QPointF(32, 36), QPointF(32, 8), Accent);
         }},
        {"logo", [](QPainter &p) {
             p.setPen(pen(Accent, 4));
             p.setBrush(QColor(20, 30, 40));
             p.drawEllipse(QPointF(32, 32), 28, 28);
             p.drawLine(32, 12, 32, 52);
             p.drawLine(12, 32, 52, 32);
         }},
    };
    // The loop number is captured by value because the drawing runs only in the save loop below,
    // when i no longer exists. Two-digit labels such as "10x" get a smaller font to fit.
    for (int i = 1; i <= 24; ++i)
        icons.append({QStringLiteral("zoom%1").arg(i),
                      [i](QPainter &p) { label(p, QStringLiteral("%1x").arg(i), i < 10 ? 28 : 24); }});

    int failures = 0;
    for (const auto &[name, draw] : icons) {
        const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
        // The format follows from the .png suffix, and an existing file is overwritten.
        if (!render(draw, QSize(128, 128)).save(path))
            ++failures;
    }

    // The one vector image is written as text; its two bars use the same 64-unit space as the
    // drawings.
    QFile svg(dir + QStringLiteral("/pause-solid.svg"));
    if (svg.open(QIODevice::WriteOnly)) {
        svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\">"
                  "<rect x=\"14\" y=\"10\" width=\"12\" height=\"44\" rx=\"2\" fill=\"#ebf0f5\"/>"
                  "<rect x=\"38\" y=\"10\" width=\"12\" height=\"44\" rx=\"2\" fill=\"#ebf0f5\"/>"
                  "</svg>\n");
    } else {
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
