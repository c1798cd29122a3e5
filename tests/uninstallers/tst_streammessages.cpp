/*
 * Tests StreamMessages, which writes each message as a "caption: text" line to one stream and
 * reads a question's answer from another. Each test writes into tmpfile streams and reads the
 * output back with contents.
 */
#include "StreamMessages.h"

#include <QTest>

#include <cstdio>

using namespace uninstallers;

namespace {

// The whole content of a temporary file.
QByteArray contents(std::FILE *file)
{
    // Flushing and rewinding make the read start at the first byte that was written.
    std::fflush(file);
    std::rewind(file);
    QByteArray bytes;
    char buffer[256];
    // Reads in 256-byte chunks until fread returns 0 at end of file.
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file))
        bytes.append(buffer, qsizetype(n));
    return bytes;
}

} // namespace

// Messages on standard error when no message box can be shown.
class tst_StreamMessages : public QObject
{
    Q_OBJECT
private slots:
    void messagesAreLinesInUtf8()
    {
        std::FILE *out = std::tmpfile();
        QVERIFY(out);
        StreamMessages messages(out);
        // Non-question messages return false. The "\r\n\n" in the text comes out as "\n\n", so CR
        // LF becomes LF.
        QVERIFY(!messages.show(MessageKind::Error,
                               L"Unable to delete C:\\Palm\\x.dll, error 5\r\n\nIf C:\\Palm\\x.dll",
                               L"ZELKREMCOND"));
        // Wide text is written as UTF-8; the emoji outside the basic plane becomes four bytes.
        QVERIFY(!messages.show(MessageKind::Information, L"Gr\u00fc\u00dfe \U0001F600", L"ZELKREMAS"));
        QCOMPARE(contents(out),
                 QByteArray("ZELKREMCOND: Unable to delete C:\\Palm\\x.dll, error 5\n\nIf C:\\Palm\\x.dll\n"
                            "ZELKREMAS: Gr\xc3\xbc\xc3\x9f"
                            "e \xf0\x9f\x98\x80\n"));
        std::fclose(out);
    }

    void questionIsAnsweredFromInput_data()
    {
        QTest::addColumn<QByteArray>("input"); // null: nobody to ask
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QByteArray>("shown");
        const QByteArray asked = "ZELKREMAS: Remove? (Yes/No) ";
        // Only "y" or "yes" in any case counts as Yes; "yep" and end of input count as No.
        QTest::newRow("y") << QByteArray("y\n") << true << asked;
        QTest::newRow("YES with CR LF") << QByteArray("YES\r\n") << true << asked;
        QTest::newRow("no") << QByteArray("no\n") << false << asked;
        QTest::newRow("anything else") << QByteArray("yep\n") << false << asked;
        QTest::newRow("end of input") << QByteArray("") << false << asked;
        // With no input stream the prompt is completed with "No\n" on the output, unlike empty
        // input, which adds nothing.
        QTest::newRow("nobody to ask") << QByteArray() << false << asked + "No\n";
    }
    void questionIsAnsweredFromInput()
    {
        QFETCH(QByteArray, input);
        std::FILE *out = std::tmpfile();
        std::FILE *in = input.isNull() ? nullptr : std::tmpfile();
        QVERIFY(out);
        if (in) {
            std::fwrite(input.constData(), 1, std::size_t(input.size()), in);
            std::rewind(in);
        }
        StreamMessages messages(out, in);
        QTEST(messages.show(MessageKind::Question, L"Remove?", L"ZELKREMAS"), "yes");
        QTEST(contents(out), "shown");
        std::fclose(out);
        if (in)
            std::fclose(in);
    }
};

QTEST_GUILESS_MAIN(tst_StreamMessages)
#include "tst_streammessages.moc"
