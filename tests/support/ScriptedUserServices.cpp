/*
 * Plays the person in a test: expectMessage and answerFileDialog fill two first-in, first-out
 * queues before the code under test runs, and messageBox and the three chooser methods take from
 * them in order. Every box shown goes into shown and every chooser title into dialogTitles,
 * matched or not. A mismatch or an empty queue fails the running test through QTest::qFail but
 * still returns an answer, so the code under test carries on. allConsumed reports whatever was
 * queued but never used, and setBusy checks that busy calls nest.
 */
#include "ScriptedUserServices.h"

#include <QTest>

using namespace platform;

namespace {

void failTest(const QString &why)
{
    // qFail records the failure and returns instead of throwing, which is why each caller still
    // returns a value afterwards.
    QTest::qFail(qPrintable(why), __FILE__, __LINE__);
}

} // namespace

QString visibleLineEnds(const QString &text)
{
    QString t = text;
    // "a\r\nb" becomes the text a\r\n, a real line break, then b, so the line ends show while the
    // message still breaks where the original did.
    t.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n\n"));
    return t;
}

ScriptedUserServices::~ScriptedUserServices() = default;

void ScriptedUserServices::expectMessage(const QString &text, const QString &title, MsgButtons buttons,
                                         MsgIcon icon, MsgAnswer answer)
{
    m_expected.enqueue(Message {text, title, buttons, icon, answer});
}

void ScriptedUserServices::answerFileDialog(const QString &path)
{
    m_paths.enqueue(path);
}

bool ScriptedUserServices::allConsumed(QString *why) const
{
    QStringList left;
    // Leftovers are listed messages first, then chooser answers, each in queue order.
    for (const Message &m : m_expected)
        left << QStringLiteral("message \"%1\" titled \"%2\"").arg(visibleLineEnds(m.text), m.title);
    for (const QString &p : m_paths)
        left << QStringLiteral("chooser answer \"%1\"").arg(p);
    if (why)
        *why = left.isEmpty() ? QString() : QStringLiteral("never shown: ") + left.join(QStringLiteral("; "));
    return left.isEmpty();
}

MsgAnswer ScriptedUserServices::messageBox(const QString &text, const QString &title, MsgButtons buttons,
                                           MsgIcon icon, MsgDefault defaultButton)
{
    // No for the Yes/No kinds, OK otherwise; this answer is returned for a box no script asked
    // for.
    const MsgAnswer fallback
        = buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel ? MsgAnswer::No : MsgAnswer::OK;
    Message shownMessage {text, title, buttons, icon, fallback, defaultButton};
    // Runs before the script check, so it sees unexpected boxes too.
    if (onShow)
        onShow(shownMessage);
    if (m_expected.isEmpty()) {
        // An unexpected box is still recorded, so tests can inspect it after the failure.
        shown << shownMessage;
        failTest(QStringLiteral("unexpected message box titled \"%1\" (%2, %3, default button %4):\n%5")
                     .arg(title, toString(buttons), toString(icon), toString(defaultButton),
                          visibleLineEnds(text)));
        return fallback;
    }
    // Each box takes one expectation whether it matches or not, and the scripted answer is both
    // recorded and returned even on a mismatch.
    const Message expected = m_expected.dequeue();
    shownMessage.answer = expected.answer;
    shown << shownMessage;
    // defaultButton is not compared; it is only recorded in shown.
    if (expected.text != text || expected.title != title || expected.buttons != buttons
        || expected.icon != icon) {
        failTest(QStringLiteral("message box differs from the script.\nexpected title \"%1\" (%2, %3):\n%4\n"
                                "actual title \"%5\" (%6, %7):\n%8")
                     .arg(expected.title, toString(expected.buttons), toString(expected.icon),
                          visibleLineEnds(expected.text), title, toString(buttons), toString(icon),
                          visibleLineEnds(text)));
    }
    return expected.answer;
}

QString ScriptedUserServices::nextPath(const QString &title)
{
    // The title is recorded before the queue check, so unexpected choosers appear in dialogTitles
    // too.
    dialogTitles << title;
    if (m_paths.isEmpty()) {
        failTest(QStringLiteral("unexpected file or folder chooser \"%1\"").arg(title));
        // An empty path is also what a cancelled chooser returns.
        return QString();
    }
    return m_paths.dequeue();
}

QString ScriptedUserServices::getOpenFileName(const QString &title, const QString &, const QString &)
{
    return nextPath(title);
}

QString ScriptedUserServices::getSaveFileName(const QString &title, const QString &, const QString &)
{
    return nextPath(title);
}

QString ScriptedUserServices::getExistingDirectory(const QString &title, const QString &)
{
    return nextPath(title);
}

void ScriptedUserServices::setBusy(bool busy)
{
    ++busyCalls;
    // busyCalls counts every call, busyDepth the nesting; turning it off once more than on takes
    // the depth to -1 and fails.
    busyDepth += busy ? 1 : -1;
    if (busyDepth < 0)
        failTest(QStringLiteral("the busy pointer was turned off more often than on"));
}
