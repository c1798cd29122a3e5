#include "FormPosition.h"

#include "Settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace {

const QString FormSection = QStringLiteral("Form");

// A restored window must show at least this much of itself on some screen to be reachable.
constexpr int kMinVisible = 40;

} // namespace

double twipsPerPixel(const QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

void SaveFormPosition(ProgramValues &program, QWidget *window)
{
    if (window->isMinimized())
        return;
    const double twips = twipsPerPixel(window);
    const QRect g = window->geometry();
    const auto text = [twips](int pixels) { return QString::number(std::lround(pixels * twips)); };
    // One failure is told once: a settings file that cannot take the left edge takes nothing else.
    const std::pair<const char *, int> values[]
        = {{"Left", g.x()}, {"Top", g.y()}, {"Width", g.width()}, {"Height", g.height()}};
    for (const auto &[key, pixels] : values) {
        if (WriteIni(program, FormSection, QLatin1String(key), text(pixels), program.IniPath) != 1)
            return;
    }
}

void RestoreFormPosition(ProgramValues &program, QWidget *window)
{
    const QString left = ReadIni(program, FormSection, QStringLiteral("Left"), QString(), program.IniPath);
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
        if (!ok || !std::isfinite(value) || std::fabs(value) > 1e9)
            return;
        pixels[i] = std::lround(std::lround(value) / twips);
    }
    const QRect place {int(pixels[0]), int(pixels[1]), int(pixels[2]), int(pixels[3])};
    if (place.width() <= 0 || place.height() <= 0)
        return;
    bool onScreen = false;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect seen = screen->availableGeometry().intersected(place);
        if (seen.width() >= kMinVisible && seen.height() >= kMinVisible) {
            onScreen = true;
            break;
        }
    }
    if (!onScreen)
        return;
    window->setGeometry(place);
}
