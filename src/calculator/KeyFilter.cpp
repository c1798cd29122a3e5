/*
 * Decides, for each key press, whether a calculator field receives the key and where Enter moves
 * the focus. A field's successor is looked up by name in a fixed chain, and a field absent from
 * the chain is left alone entirely. Fields in a chain swallow Enter and pass the focus on. The
 * number fields pass only digits, the point, Backspace and keys that type nothing.
 */
#include "KeyFilter.h"

#include <QString>

#include <array>
#include <utility>

namespace {

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Keys that type no character: the fields and the window handle them as usual.
bool typesNothing(int key, const QString &text)
{
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
    case Qt::Key_Insert:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        // Any other key counts as typing nothing only when it produces no text, such as a lone
        // Shift.
        return text.isEmpty();
    }
}

using Chain = std::array<std::pair<const char *, const char *>, 8>;

// Each pair links a field to its successor; txtBalloon hands the focus to the cmdAdditional button
// rather than to another field.
constexpr Chain calculatorChain {{{"txtName", "txtPrice"},
                                  {"txtPrice", "txtDown"},
                                  {"txtDown", "txtAPR"},
                                  {"txtAPR", "txtLength"},
                                  {"txtLength", "txtPmt"},
                                  {"txtPmt", "txtBalloon"},
                                  {"txtBalloon", "cmdAdditional"},
                                  {"txtTax", "txtIns"}}};

constexpr std::array<std::pair<const char *, const char *>, 5> additionalChain {{{"txtTax", "txtIns"},
                                                                                 {"txtIns", "txtPMI"},
                                                                                 {"txtPMI", "txtPoints"},
                                                                                 {"txtPoints", "txtClosing"},
                                                                                 {"txtClosing", "cmdSave"}}};

template<typename Links> QString nextOf(const Links &chain, const QString &field)
{
    // A linear scan over a few pairs; the first pair whose source matches wins.
    for (const auto &[from, to] : chain) {
        if (field == QLatin1String(from))
            return QString::fromLatin1(to);
    }
    return QString();
}

} // namespace

bool numberKeyPasses(int key, const QString &text)
{
    if (key == Qt::Key_Backspace || typesNothing(key, text))
        return true;
    // Pasted or composed text of several characters is swallowed whole, even when it is all
    // digits.
    if (text.size() != 1)
        return false;
    const QChar c = text.at(0);
    // Only ASCII digits and the point pass; a minus sign or a comma is swallowed, so a negative
    // value cannot be typed.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.');
}

KeyDecision calculatorKeyPress(const QString &field, int key, const QString &text)
{
    const QString next = nextOf(calculatorChain, field);
    if (next.isEmpty())
        return {};
    if (isEnter(key))
        return {false, next};
    // txtName is in the chain only for Enter; its other keys pass unfiltered.
    if (field == QLatin1String("txtName"))
        return {};
    return {numberKeyPasses(key, text), QString()};
}

KeyDecision additionalKeyPress(const QString &field, int key, const QString &text)
{
    const QString next = nextOf(additionalChain, field);
    if (next.isEmpty())
        return {};
    if (isEnter(key))
        return {false, next};
    return {numberKeyPasses(key, text), QString()};
}
