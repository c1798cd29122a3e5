/*
 * Table-driven tests of the command-line parser and the creator-ID checks used by the
 * uninstallers. switches converts each row's arguments with items, passes them to
 * CommandLine::parse, and compares the silent, keepDll and creatorIdGiven flags and the creatorId
 * text against the row. creatorIds checks isValidCreatorId for each string and, for valid ones
 * only, the 32-bit value returned by packCreatorId.
 */
#include "CommandLine.h"

#include <QTest>

using namespace uninstallers;

namespace {
// Converts the Qt strings to the std::wstring vector the parser takes, keeping their order.
std::vector<std::wstring> items(const QStringList &list)
{
    std::vector<std::wstring> result;
    for (const QString &item : list)
        result.push_back(item.toStdWString());
    return result;
}
} // namespace

class tst_CommandLine : public QObject
{
    Q_OBJECT
private slots:
    void switches_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("keepDll");
        QTest::addColumn<bool>("creatorIdGiven");
        QTest::addColumn<QString>("creatorId");

        QTest::newRow("none") << QStringList() << false << false << false << QString();
        QTest::newRow("dash, lower case") << QStringList {"-silent"} << true << false << false << QString();
        QTest::newRow("slash, mixed case")
            << QStringList {"/SiLeNt", "/KEEPDLL"} << true << true << false << QString();
        // Switch names match in any case, while the ID after creatorid keeps its case as given.
        QTest::newRow("creator ID is the next item, its case kept")
            << QStringList {"-CreatorID", "QvTr", "-silent"} << true << false << true
            << QStringLiteral("QvTr");
        // The word after creatorid is consumed as the ID, so the -silent here does not set silent.
        QTest::newRow("the item after creatorid is taken even when it looks like a switch")
            << QStringList {"-creatorid", "-silent"} << false << false << true << QStringLiteral("-silent");
        // With nothing after creatorid, the switch still counts as given and the ID stays empty;
        // the conduit uninstaller's tests expect this case to be refused as an invalid ID.
        QTest::newRow("creatorid as the last item")
            << QStringList {"/silent", "-creatorid"} << true << false << true << QString();
        // Only exact switch names after a single - or / count: prefixes, longer names, double
        // dashes, a bare dash and plain words all leave every flag false.
        QTest::newRow("words without - or / and unknown switches are ignored")
            << QStringList {"silent", "-silently", "-keep", "--silent", "-", "/x"} << false << false << false
            << QString();
    }
    void switches()
    {
        QFETCH(QStringList, args);
        const CommandLine parsed = CommandLine::parse(items(args));
        QTEST(parsed.silent, "silent");
        QTEST(parsed.keepDll, "keepDll");
        QTEST(parsed.creatorIdGiven, "creatorIdGiven");
        QTEST(QString::fromStdWString(parsed.creatorId), "creatorId");
    }

    void creatorIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<quint32>("packed");

        // The packed value holds the four character codes, the first in the most significant byte.
        QTest::newRow("ZELK") << "ZELK" << true << quint32(0x5a454c4b);
        QTest::newRow("QVTR") << "QVTR" << true << quint32(0x51565452);
        // Space and tilde are accepted, while tab and DEL in the rows below are rejected.
        QTest::newRow("space and tilde are printable") << " a~1" << true << quint32(0x20617e31);
        QTest::newRow("three characters") << "QVT" << false << quint32(0);
        QTest::newRow("five characters") << "QVTRX" << false << quint32(0);
        QTest::newRow("empty") << "" << false << quint32(0);
        QTest::newRow("tab") << "QV\tR" << false << quint32(0);
        QTest::newRow("DEL") << "QVT\x7f" << false << quint32(0);
        QTest::newRow("not ASCII") << QString::fromUtf8("QVT\xc3\xa9") << false << quint32(0);
        // The backslash is printable yet rejected, because the ID becomes part of a registry key
        // name and would split it.
        QTest::newRow("backslash would name another key") << "QV\\R" << false << quint32(0);
    }
    void creatorIds()
    {
        QFETCH(QString, id);
        QFETCH(bool, valid);
        QCOMPARE(isValidCreatorId(id.toStdWString()), valid);
        // Packing is checked for valid IDs only; the packed column of invalid rows is never read.
        if (valid)
            QTEST(packCreatorId(id.toStdWString()), "packed");
    }
};

QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
