/*
 * Checks AnsiCodec's conversion between QString and Windows-1252 bytes: every byte decodes to one
 * character and encodes back unchanged, code-page characters map to their single bytes, and a
 * character outside the page makes encode fail as a whole and name that character.
 */
#include "AnsiCodec.h"

#include <QTest>

using platform::AnsiCodec;

class tst_AnsiCodec : public QObject
{
    Q_OBJECT
private slots:
    // All 256 byte values, so even bytes the page leaves undefined must decode to a character that
    // encodes back to the same byte.
    void everyByteSurvivesARoundTrip()
    {
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        const QString text = AnsiCodec::decode(all);
        QCOMPARE(text.size(), 256);
        bool ok = false;
        QCOMPARE(AnsiCodec::encode(text, &ok), all);
        QVERIFY(ok);
    }

    void windows1252Characters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // Code points from the Windows-1252 table.
        QTest::newRow("euro") << QStringLiteral("\u20AC") << QByteArray("\x80");
        QTest::newRow("curly quotes") << QStringLiteral("\u201Cx\u201D") << QByteArray("\x93x\x94");
        QTest::newRow("latin-1 range") << QStringLiteral("\u00E9\u00FF\u00A0") << QByteArray("\xE9\xFF\xA0");
        QTest::newRow("ascii with CR LF") << QStringLiteral("a,\"b\"\r\n") << QByteArray("a,\"b\"\r\n");
    }
    void windows1252Characters()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        // ok starts false here and true in the failing test, so each proves that encode sets it.
        bool ok = false;
        QCOMPARE(AnsiCodec::encode(text, &ok), bytes);
        QVERIFY(ok);
        QCOMPARE(AnsiCodec::decode(bytes), text);
    }

    void characterOutsideTheCodePageIsReportedNotReplaced_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("bad");
        QTest::newRow("cjk") << QStringLiteral("ab\u4E2Dc") << QChar(0x4E2D);
        QTest::newRow("snowman after euro") << QStringLiteral("\u20AC\u2603") << QChar(0x2603);
        QTest::newRow("cyrillic") << QStringLiteral("\u0416") << QChar(0x0416);
    }
    void characterOutsideTheCodePageIsReportedNotReplaced()
    {
        QFETCH(QString, text);
        QFETCH(QChar, bad);
        bool ok = true;
        QChar found;
        // The result is empty, not a partial string: in the snowman row the euro before it is
        // encodable, yet nothing comes back.
        QVERIFY(AnsiCodec::encode(text, &ok, &found).isEmpty());
        QVERIFY(!ok);
        QCOMPARE(found, bad);
        QVERIFY(!AnsiCodec::canEncode(text));
        QVERIFY(AnsiCodec::unencodableMessage(bad).contains(QString(bad)));
    }

    void messageNamesTheCharacterCode()
    {
        // The message quotes the character and then gives its code in the form U+4E2D.
        QCOMPARE(
            AnsiCodec::unencodableMessage(QChar(0x4E2D)),
            QStringLiteral("The character \"\u4E2D\" (U+4E2D) cannot be stored in the program's files."));
    }
};

QTEST_GUILESS_MAIN(tst_AnsiCodec)
#include "tst_ansicodec.moc"
