/*
 * Saves and restores a window's place in the Form section of the settings file, in twips, and
 * keeps windows on a screen. SaveFormPosition converts the geometry from pixels with
 * twipsPerPixel. RestoreFormPosition reads the four values back and converts them to pixels. It
 * moves a place that no screen shows enough of, and always ends with fitOnScreen. roomOnScreen and
 * sizeWithinScreen limit a wanted size to the parent's screen, less the frame that frameOf works
 * out.
 */
#include "FormPosition.h"

#include "Settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

const QString FormSection = QStringLiteral("Form");

// A restored window must show at least this much of itself on some screen to be reachable.
constexpr int kMinVisible = 40;

} // namespace

double twipsPerPixel(const QWidget *window)
{
    // Falls back to the primary screen and then to 96 dpi. At 96 dpi one pixel is 15 twips; at 144
    // dpi it is 10.
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

void SaveFormPosition(ProgramValues &program, QWidget *window)
{
    // A minimised window writes nothing, so the place last stored stays in the settings.
    if (window->isMinimized())
        return;
    const double twips = twipsPerPixel(window);
    const QRect g = window->geometry();
    // Rounded to whole twips, so a width of 800 pixels at 15 twips each is stored as "12000".
    const auto text = [twips](int pixels) { return QString::number(std::lround(pixels * twips)); };
    // One failure is told once: a settings file that cannot take the left edge takes nothing else.
    const std::pair<const char *, int> values[]
        = {{"Left", g.x()}, {"Top", g.y()}, {"Width", g.width()}, {"Height", g.height()}};
    for (const auto &[key, pixels] : values) {
        if (WriteIni(program, FormSection, QLatin1String(key), text(pixels), program.IniPath) != 1)
            return;
    }
}

namespace {

// The frame the window system adds: known once the window is on the screen; before, reckoned as the style
// draws one, a title bar and a border.
QMargins frameOf(const QWidget *window)
{
    const QRect place = window->geometry();
    const QRect outer = window->frameGeometry();
    // A hidden window, or a visible one whose frame equals its geometry, falls through to the
    // style's estimate.
    if (window->isVisible() && outer != place)
        return QMargins(place.left() - outer.left(), place.top() - outer.top(), outer.right() - place.right(),
                        outer.bottom() - place.bottom());
    const int border = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    return QMargins(border, window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window), border,
                    border);
}

} // namespace

QSize roomOnScreen(const QWidget *window)
{
    const QWidget *parent = window->parentWidget();
    const QScreen *screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    // With no screen at all there is no limit: the maximum widget size in both directions.
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return screen->availableGeometry().marginsRemoved(frameOf(window)).size();
}

void sizeWithinScreen(QWidget *window, QSize wanted)
{
    // The minimum size wins over the room, so the result can still be larger than the screen.
    window->resize(wanted.boundedTo(roomOnScreen(window)).expandedTo(window->minimumSize()));
}

void fitOnScreen(QWidget *window)
{
    const QRect place = window->geometry();
    const QScreen *screen = QGuiApplication::screenAt(place.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect inside = screen->availableGeometry().marginsRemoved(frameOf(window));
    QRect fitted = place;
    // Shrinks the window to the room first, then clamps each edge. max keeps the clamp range valid
    // when the minimum size leaves the window wider than the room, pinning it to the left or top.
    // For example, with room 0..1919 and width 800, left is held within 0..1120.
    fitted.setSize(place.size().boundedTo(inside.size()).expandedTo(window->minimumSize()));
    fitted.moveLeft(std::clamp(fitted.left(), inside.left(),
                               std::max(inside.left(), inside.right() - fitted.width() + 1)));
    fitted.moveTop(std::clamp(fitted.top(), inside.top(),
                              std::max(inside.top(), inside.bottom() - fitted.height() + 1)));
    // Only a real change is applied, so a window already inside is not moved.
    if (fitted != place)
        window->setGeometry(fitted);
}

void RestoreFormPosition(ProgramValues &program, QWidget *window)
{
    const QString left = ReadIni(program, FormSection, QStringLiteral("Left"), QString(), program.IniPath);
    // Whatever was stored, the window opens inside the screen.
    struct Fit
    {
        QWidget *window;
        ~Fit() { fitOnScreen(window); }
    } fit {window};
    // With nothing stored, the window keeps its current geometry and is only fitted.
    if (left.isEmpty())
        return;
    const QString stored[4]
        = {left, ReadIni(program, FormSection, QStringLiteral("Top"), QString(), program.IniPath),
           ReadIni(program, FormSection, QStringLiteral("Width"), QString(), program.IniPath),
           ReadIni(program, FormSection, QStringLiteral("Height"), QString(), program.IniPath)};
    const double twips = twipsPerPixel(window);
    long pixels[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const double value = stored[i].trimmed().toDouble(&ok);
        // Any unreadable or out-of-bound value abandons the whole restore; the bound keeps the
        // rounding and the int conversion in range.
        if (!ok || !std::isfinite(value) || std::fabs(value) > 1e9)
            return;
        // Rounds the twips first, then divides, so 12000 at 15 twips per pixel gives 800 pixels.
        pixels[i] = std::lround(std::lround(value) / twips);
    }
    const QRect place {int(pixels[0]), int(pixels[1]), int(pixels[2]), int(pixels[3])};
    if (place.width() <= 0 || place.height() <= 0)
        return;
    bool onScreen = false;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect seen = screen->availableGeometry().intersected(place);
        // The visible part must be at least 40 by 40 pixels on a single screen; a thin strip along
        // an edge does not count.
        if (seen.width() >= kMinVisible && seen.height() >= kMinVisible) {
            onScreen = true;
            break;
        }
    }
    // A monitor since removed: the window comes back onto the main screen, with its size.
    QRect shown = place;
    if (!onScreen) {
        if (const QScreen *primary = QGuiApplication::primaryScreen())
            shown.moveCenter(primary->availableGeometry().center());
    }
    window->setGeometry(shown);
}
