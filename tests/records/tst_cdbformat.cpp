/*
 * Tests the text format of the data tables: splitting and writing loan and preferences record
 * lines, the per-slot check that refuses values which would read back different, walking a whole
 * file's record lines with their line numbers, and rebuilding or creating the header block. Each
 * data-driven test takes rows from its _data slot, makes one call and compares the result. The
 * writing tests also go back the other way: the written line, without its CR LF, is split again
 * and must give the values it was written from.
 */
#include "AppError.h"
#include "CdbFormat.h"
#include "CdbHeader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace CdbFormat;

namespace {

// A short loan-shaped line: REC_ID, STATUS, Key, Name, Note, Other2, Other3.
constexpr int ValueCount = 7;
// Index of the Note value in the seven above (REC_ID is 0), the one value whose line breaks the
// reader and writer translate.
constexpr int NoteValue = 4;

// Starts from an empty string, so the result is the one appended line with its CR LF and nothing
// before it.
QString loanLine(const QStringList &values)
{
    QString out;
    appendLoanLine(out, values, NoteValue);
    return out;
}

} // namespace

class tst_CdbFormat : public QObject
{
    Q_OBJECT
private slots:
    void splitLoanLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("plain") << R"(0x00000000,0x0008,"key","Name","note","a","b")"
                               << QStringList {"0x00000000", "0x0008", "key", "Name", "note", "a", "b"};
        QTest::newRow("doubled quotes")
            << R"(0x1,0x0000,"12"" pipe","12"" Pipe","say ""hi""","","")"
            << QStringList {"0x1", "0x0000", "12\" pipe", "12\" Pipe", "say \"hi\"", "", ""};
        // Only in the note value does a written backslash-n turn back into CR LF; row "\\n
        // elsewhere is text" shows the same two characters kept as they are in the key and name.
        QTest::newRow("note line breaks")
            << R"(0x1,0x0000,"k","N","one\ntwo\n","","")"
            << QStringList {"0x1", "0x0000", "k", "N", "one\r\ntwo\r\n", "", ""};
        QTest::newRow("\\n elsewhere is text") << R"(0x1,0x0000,"a\nb","c\nd","","","")"
                                               << QStringList {"0x1", "0x0000", "a\\nb", "c\\nd", "", "", ""};
        // Doubled quotes do not protect a separator: the first quote-comma-quote ends the key even
        // though its quote is half of a doubled pair. The key and name are cut short there, and
        // the separator left over lands inside the last value.
        QTest::newRow("split at the first separator")
            << R"(0x1,0x0000,"a"",""b","n","","","")"
            << QStringList {"0x1", "0x0000", "a\"", "\"b", "n", "", "\",\""};
        // A missing separator leaves its value empty and the rest for the next value.
        QTest::newRow("too few values")
            << R"(0x1,0x0000,"key","Name")"
            << QStringList {"0x1", "0x0000", "key", QString(), QString(), QString(), "Name"};
        // With no separator found, every value but the last stays null, and the last gets the line
        // with its final character dropped, where a closing quote would stand.
        QTest::newRow("no separator at all")
            << "garbage"
            << QStringList {QString(), QString(), QString(), QString(), QString(), QString(), "garbag"};
    }
    void splitLoanLine()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, values);
        QCOMPARE(CdbFormat::splitLoanLine(line, ValueCount, NoteValue), values);
    }

    void writeLoanLine_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("line");
        QTest::newRow("new record") << QStringList {"0x00000000", "0x0008", "house", "House", "", "", ""}
                                    << "0x00000000,0x0008,\"house\",\"House\",\"\",\"\",\"\"\r\n";
        // A quote inside a quoted value is doubled, so a note of one quote is written as four
        // quotes: opening, doubled pair, closing.
        QTest::newRow("quote doubled")
            << QStringList {"0x1", "0x0000", "12\" pipe", "12\" Pipe", "\"", "", "\""}
            << "0x1,0x0000,\"12\"\" pipe\",\"12\"\" Pipe\",\"\"\"\",\"\",\"\"\"\"\r\n";
        QTest::newRow("two-line note") << QStringList {"0x1", "0x0000", "k", "N", "line 1\r\nline 2", "", ""}
                                       << "0x1,0x0000,\"k\",\"N\",\"line 1\\nline 2\",\"\",\"\"\r\n";
        // Seven null strings: REC_ID and STATUS, which are unquoted, come out empty, and each
        // quoted value comes out as two quotes.
        QTest::newRow("unset values") << QStringList(7) << ",,\"\",\"\",\"\",\"\",\"\"\r\n";
    }
    void writeLoanLine()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, line);
        QCOMPARE(loanLine(values), line);
        // splitLoanLine takes a line without its end, so the CR LF the writer appended is removed
        // before reading back.
        line.chop(2);
        QCOMPARE(CdbFormat::splitLoanLine(line, ValueCount, NoteValue), values);
    }

    // Each Slot has its own rules; an empty problem means the value is accepted for that slot.
    void slotProblems_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("problem");
        auto row = [](const char *name, Slot slot, const QString &value, const char *problem) {
            QTest::newRow(name) << int(slot) << value << QString::fromUtf8(problem);
        };
        row("quote-comma-quote", Slot::Quoted, "a\",\"b",
            "contains a double quote, a comma and a double quote in a row (\",\")");
        row("ends with quote-comma", Slot::Quoted, "say \"hi\",",
            "ends with a double quote followed by a comma (\",)");
        // A quote-comma is refused in a quoted value only as quote-comma-quote or at the very end,
        // so this one inside is accepted.
        row("quote-comma inside", Slot::Quoted, "a\",b", "");
        row("quotes and commas", Slot::Quoted, "\"a,\"\"b\" , \"\" ,", "");
        row("line break", Slot::Quoted, "a\r\nb", "contains a line break");
        // CR LF pairs in a note are accepted because they are written as backslash-n; a lone LF or
        // CR has no such form.
        row("note CR LF", Slot::Note, "a\r\nb\r\n", "");
        row("note lone LF", Slot::Note, "a\nb", "contains a line break other than CR LF");
        row("note lone CR", Slot::Note, "a\rb", "contains a line break other than CR LF");
        row("note backslash n", Slot::Note, "C:\\new folder",
            "contains a backslash followed by \"n\" (\\n), which the data files read back as a line break");
        row("note other backslash", Slot::Note, "C:\\Loans\\", "");
        row("note quote-comma-quote", Slot::Note, "\",\"",
            "contains a double quote, a comma and a double quote in a row (\",\")");
        // These characters are accepted; the reading test further down shows bytes 0xE9 and 0x80
        // reading back as U+00E9 and U+20AC.
        row("characters 128-255", Slot::Quoted, QString::fromUtf8("\u20AC \u00E9\u00FF\u0081"), "");
        row("outside the code page", Slot::Quoted, QString::fromUtf8("a\u0394b"),
            "contains the character \"\u0394\" (U+0394), which the data files cannot hold");
        row("id with comma", Slot::RecordId, "0x1,2", "contains a comma");
        row("id starting with #", Slot::RecordId, "#1", "begins with \"#\", which marks a header line");
        row("status with comma-quote", Slot::Status, "0x0,\"",
            "contains a comma followed by a double quote (,\")");
        // STATUS is unquoted and the key after it opens with a quote, so only comma followed by a
        // quote is refused; a bare trailing comma passes.
        row("status with comma", Slot::Status, "0x0,", "");
        // The reader drops blanks around a valid identity or status, not around any other text.
        row("status with blanks", Slot::Status, " 0x0002",
            "has blanks around it, which the data files do not keep");
        row("id with blanks", Slot::RecordId, "0x0000000A\t",
            "has blanks around it, which the data files do not keep");
        row("only blanks", Slot::Status, "  ", "has blanks around it, which the data files do not keep");
        // " 0x02 " has two hex digits where STATUS has four, so the reader would keep its blanks
        // and the value is accepted.
        row("odd status with blanks", Slot::Status, " 0x02 ", "");
        // Ten hex digits is not the form the reader trims as an identity, so the leading blank
        // would be kept and nothing is refused.
        row("long id with blanks", Slot::RecordId, " 0x0000000400", "");
        // Preferences values are written with their quotes as they are, not doubled, so these pass
        // in a PrefsQuoted slot.
        row("prefs doubled quote", Slot::PrefsQuoted, "a\"\"b", "");
        row("prefs four quotes", Slot::PrefsQuoted, "\"\"\"\"", "");
        row("prefs single quote", Slot::PrefsQuoted, "12\" pipe\"", "");
        row("prefs quote-comma-quote", Slot::PrefsQuoted, "a\",\"",
            "contains a double quote, a comma and a double quote in a row (\",\")");
        // The last quoted preferences value is followed by the unquoted numbers, so any
        // quote-comma in it is refused, not only quote-comma-quote.
        row("prefs last quote-comma", Slot::PrefsLastQuoted, "a\",b",
            "contains a double quote followed by a comma (\",)");
        row("prefs last quote", Slot::PrefsLastQuoted, "a\"", "");
    }
    void slotProblems()
    {
        QFETCH(int, slot);
        QFETCH(QString, value);
        QFETCH(QString, problem);
        QCOMPARE(slotProblem(Slot(slot), value), problem);
    }

    // The writer never writes a value that would read back different.
    void writerRefusesWhatItCannotCarry()
    {
        // A refused append must leave text already in the string untouched; checked after both
        // attempts.
        QString out = QStringLiteral("kept");
        try {
            appendLoanLine(out, {"0x1", "0x0000", "k", "a\",\"b", "", "", ""}, NoteValue);
            QFAIL("written");
        } catch (const AppError &e) {
            // Values are numbered from 1 in the message: the bad value sits at index 3, so "Value
            // 4" is reported.
            QVERIFY2(e.description().contains(QLatin1String("Value 4 ")), qPrintable(e.description()));
        }
        try {
            appendPrefsLine(out,
                            {"0x1", "0x0000", "k", "a\",\"b", "", "", QVariant(), QVariant(), QVariant()});
            QFAIL("written");
        } catch (const AppError &e) {
            QVERIFY2(e.description().contains(QLatin1String("Value 4 ")), qPrintable(e.description()));
        }
        QVERIFY(out.startsWith(QLatin1String("kept")));
        // A character the data files cannot hold makes the encoding throw, as slotProblems reports
        // for U+0394.
        QVERIFY_THROWS_EXCEPTION(AppError, CdbFormat::encode(QStringLiteral("\u0394")));
    }

    void prefsLines_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("read");
        QTest::newRow("whole numbers")
            << QVariantList {"0x00000000", "0x0008", "escrow_tax", "3", "", "", 0.0f, 1.0f, 2.0f}
            << "0x00000000,0x0008,\"escrow_tax\",\"3\",\"\",\"\",0,1,2\r\n"
            << QStringList {"0x00000000", "0x0008", "escrow_tax", "3", "", "", "0", "1", "2"};
        // The three numbers are rounded half away from zero on writing: 7.4 to 7, 2.6 to 3, -2.5
        // to -3.
        QTest::newRow("7.4 written 7") << QVariantList {"0x1", "0x0000", "k", "v", "", "", 7.4f, 2.6f, -2.5f}
                                       << "0x1,0x0000,\"k\",\"v\",\"\",\"\",7,3,-3\r\n"
                                       << QStringList {"0x1", "0x0000", "k", "v", "", "", "7", "3", "-3"};
        QTest::newRow("unset numbers written empty")
            << QVariantList {"0x1", "0x0000", "k", "", "", "", QVariant(), QVariant(), QVariant()}
            << "0x1,0x0000,\"k\",\"\",\"\",\"\",,,\r\n"
            << QStringList {"0x1", "0x0000", "k", "", "", "", "", "", ""};
        // -0.4 rounds to 0 and is written as plain 0, and 1e6 is written in full digits, not in
        // exponent form.
        QTest::newRow("quotes written as they are")
            << QVariantList {"0x1", "0x0000", "currency_symbol", "\"", "a\"", "b\"", 0.4f, -0.4f, 1e6f}
            << "0x1,0x0000,\"currency_symbol\",\"\"\",\"a\"\",\"b\"\",0,0,1000000\r\n"
            << QStringList {"0x1", "0x0000", "currency_symbol", "\"", "a\"", "b\"", "0", "0", "1000000"};
    }
    void prefsLines()
    {
        QFETCH(QVariantList, values);
        QFETCH(QString, line);
        QFETCH(QStringList, read);
        QString out;
        appendPrefsLine(out, values);
        QCOMPARE(out, line);
        // Written lines end in CR LF; chopped(2) hands the reader the line alone.
        QCOMPARE(splitPrefsLine(QStringView(line).chopped(2)), read);
    }

    void splitPrefsLineTolerates_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("values");
        // No undoubling on reading preferences: "a""b" gives a""b, the same text the writer was
        // given.
        QTest::newRow("quotes read as they are written")
            << "0x1,0x0000,\"k\",\"a\"\"b\",\"\"\"\"\"\",\"\"\",1,2,3"
            << QStringList {"0x1", "0x0000", "k", "a\"\"b", "\"\"\"\"", "\"", "1", "2", "3"};
        // Decimals are kept as text on reading; only the writer rounds.
        QTest::newRow("decimals kept for the table")
            << R"(0x1,0x0000,"k","","","",7.4,,)"
            << QStringList {"0x1", "0x0000", "k", "", "", "", "7.4", "", ""};
        // The values whose separators are missing stay null and the leftover closing quote ends up
        // in the last value, by the same rule as the loan reader.
        QTest::newRow("numbers missing")
            << R"(0x1,0x0000,"k","v","","")"
            << QStringList {"0x1", "0x0000", "k", "v", "", QString(), QString(), QString(), "\""};
    }
    void splitPrefsLineTolerates()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, values);
        QCOMPARE(splitPrefsLine(line), values);
    }

    // A record line gives its key when REC_ID, STATUS and the key are each followed by their separator.
    void lineWithoutAKey_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("hasKey");
        QTest::newRow("whole line") << "0x1,0x0000,\"k\",\"v\",\"\",\"\",1,2,3" << true;
        QTest::newRow("empty key") << "0x1,0x0000,\"\",\"v\"" << true;
        QTest::newRow("values missing after the key") << "0x1,0x0000,\"k\",\"" << true;
        QTest::newRow("no key separator") << "0x1,0x0000,\"k\"" << false;
        QTest::newRow("no quote after the status") << "0x1,0x0000,junk" << false;
        QTest::newRow("no comma") << "garbage \"a\",\"b\"" << false;
    }
    // The same RecordLine goes through both readers, and both must agree on whether the line holds
    // a key.
    void lineWithoutAKey()
    {
        QFETCH(QString, line);
        QFETCH(bool, hasKey);
        RecordLine values;
        CdbFormat::splitPrefsLine(line, values);
        QCOMPARE(values.hasKey(), hasKey);
        CdbFormat::splitLoanLine(line, ValueCount, NoteValue, values);
        QCOMPARE(values.hasKey(), hasKey);
    }

    // Every line counts, header and short lines too, and a CR LF that falls on the reader's 32 KB block
    // boundary is one line end.
    void recordLinesKnowTheirNumbers()
    {
        QByteArray file = QByteArray(63, '#') + "\r\n"; // puts line 512's CR at byte 32767
        for (int i = 0; i < 600; ++i)
            file += "0x1,0x0000,\"" + QByteArray::number(i).rightJustified(43, '0') + "\",\"\",\"\"\r\n";
        QCOMPARE(file.at(32767), '\r');
        file += "#\r\n\r\nab\r0x2,0x0000,\"last\",\"\",\"\"";
        QList<int> lines;
        // Five values per line, and -1 as the note index, which matches none of them.
        forEachLoanRecord(file, 5, -1, [&](const RecordLine &values) { lines.append(values.lineNumber()); });
        // 600 records plus the final one; the header, empty and short lines are counted for
        // numbering but not passed on.
        QCOMPARE(lines.size(), 601);
        for (int i = 0; i < 600; ++i)
            QCOMPARE(lines.at(i), i + 2);
        QCOMPARE(lines.at(600), 605);
    }

    void readingSkipsHeaderAndShortLines()
    {
        // Skipped here: a header line, an empty line, "ab" and "abc" (ended by a lone CR). The
        // record between them ends with a bare LF.
        const QByteArray file = "#CDBID: ZELK\r\n\r\nab\r\n0x1,0x0000,\"k\",\"N\",\"\",\"\",\"\"\nabc\r"
                                "0x2,0x0000,\"\xE9\",\"\x80\",\"\",\"\",\"\"";
        QList<QStringList> records;
        forEachLoanRecord(file, ValueCount, NoteValue,
                          [&](const RecordLine &values) { records.append(values.toStringList()); });
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(0).at(3), QStringLiteral("N"));
        // Single bytes of the file are decoded one character each: 0xE9 becomes U+00E9 and 0x80
        // becomes U+20AC.
        QCOMPARE(records.at(1).at(2), QStringLiteral("\u00E9"));
        QCOMPARE(records.at(1).at(3), QStringLiteral("\u20AC"));
    }

    void buildHeader_data()
    {
        QTest::addColumn<QByteArray>("old");
        QTest::addColumn<QString>("header");
        const QByteArray standard
            = "#CDBID: ZELK\r\n#MAJREV: 2\r\n#MINREV: 0\r\n#FLDCNT: 20\r\n#RECCNT: 5\r\n"
              "#SYNCMODE: REPLACE\r\n#FLDNUM:1 TYPE:S SIZE:0\r\n#FLDNUM:2 TYPE:S SIZE:0\r\n";
        QTest::newRow("counts and mode replaced, fields 3 to 4 added")
            << standard + "0x1,0x0000,\"k\"\r\n#NOT: header\r\n"
            << "#CDBID: ZELK\r\n#MAJREV: 2\r\n#MINREV: 0\r\n#FLDCNT: 4\r\n#RECCNT: 9\r\n#SYNCMODE: MERGE\r\n"
               "#FLDNUM:1 TYPE:S SIZE:0\r\n#FLDNUM:2 TYPE:S SIZE:0\r\n#FLDNUM:3 TYPE:X SIZE:0\r\n#FLDNUM:4 "
               "TYPE:X SIZE:0";
        // A RECCNT line with no blank after its colon is still found and is rewritten with one.
        QTest::newRow("record count without a blank")
            << QByteArray("#CDBID: ZELK\r\n#RECCNT:12\r\n#FLDNUM:4 TYPE:S SIZE:0")
            << "#CDBID: ZELK\r\n#RECCNT: 9\r\n#FLDNUM:4 TYPE:S SIZE:0";
        // Only equal neighbours collapse, and an LF-ended and a CR LF-ended copy count as equal.
        // The two RECCNT lines both come out as "#RECCNT: 9" and appear once.
        QTest::newRow("identical neighbours collapse, others stay")
            << QByteArray("#CDBID: ZELK\r\n#CDBID: ZELK\r\n#MAJREV: 2\r\n#CDBID: ZELK\r\n#RECCNT: "
                          "1\r\n#RECCNT: 2\r\n"
                          "#FLDNUM:4 TYPE:S SIZE:0\n#FLDNUM:4 TYPE:S SIZE:0\r\n")
            << "#CDBID: ZELK\r\n#MAJREV: 2\r\n#CDBID: ZELK\r\n#RECCNT: 9\r\n#FLDNUM:4 TYPE:S SIZE:0";
        QTest::newRow("one-digit field number") << QByteArray("#FLDNUM:3 TYPE:N SIZE:0\r\n")
                                                << "#FLDNUM:3 TYPE:N SIZE:0\r\n#FLDNUM:4 TYPE:X SIZE:0";
        QTest::newRow("last line no field number: all added")
            << QByteArray("#SYNCMODE:\r\n")
            << "#SYNCMODE: MERGE\r\n#FLDNUM:1 TYPE:X SIZE:0\r\n"
               "#FLDNUM:2 TYPE:X SIZE:0\r\n#FLDNUM:3 TYPE:X SIZE:0\r\n"
               "#FLDNUM:4 TYPE:X SIZE:0";
        // A blank line ends the header, so the RECCNT line after it is neither rewritten nor kept.
        QTest::newRow("stops at a blank line")
            << QByteArray("#FLDNUM:4 TYPE:S SIZE:0\r\n\r\n#RECCNT: 3\r\n") << "#FLDNUM:4 TYPE:S SIZE:0";
    }
    void buildHeader()
    {
        QFETCH(QByteArray, old);
        QFETCH(QString, header);
        // A record count of 9 and a field count of 4, and X as the type of each field line that is
        // added.
        QCOMPARE(BuildHeader(old, 9, 4, QLatin1Char('X')), header);
    }

    void loanFileGetsFields21To23()
    {
        QByteArray old = "#CDBID: ZELK\r\n#FLDCNT: 20\r\n";
        for (int i = 1; i <= 20; ++i)
            old += "#FLDNUM:" + QByteArray::number(i) + " TYPE:S SIZE:0\r\n";
        // With 20 fields given, 21 to 23 are added with type S; the old header has no RECCNT line
        // and none appears.
        const QString header = BuildHeader(old, 0, 23, QLatin1Char('S'));
        QVERIFY(
            header.startsWith(QLatin1String("#CDBID: ZELK\r\n#FLDCNT: 23\r\n#FLDNUM:1 TYPE:S SIZE:0\r\n")));
        QVERIFY(
            header.endsWith(QLatin1String("#FLDNUM:20 TYPE:S SIZE:0\r\n#FLDNUM:21 TYPE:S "
                                          "SIZE:0\r\n#FLDNUM:22 TYPE:S SIZE:0\r\n#FLDNUM:23 TYPE:S SIZE:0")));
        QCOMPARE(header.count(QLatin1String("#FLDNUM:")), 23);
    }

    void fullHeader()
    {
        // Two records and one type letter per field, so three letters give FLDCNT 3 and a third
        // field of type N.
        QCOMPARE(CdbHeader::fullHeader(2, QStringLiteral("SSN")),
                 QStringLiteral("#CDBID: ZELK\r\n#MAJREV: 2\r\n#MINREV: 0\r\n#FLDCNT: 3\r\n#RECCNT: 2\r\n"
                                "#SYNCMODE: MERGE\r\n#FLDNUM:1 TYPE:S SIZE:0\r\n#FLDNUM:2 TYPE:S SIZE:0\r\n"
                                "#FLDNUM:3 TYPE:N SIZE:0"));
    }

    // The header is read a piece at a time until its first line that is no header line, whatever its line
    // ends and wherever a piece ends (a CR LF parted between two pieces is one line end), and no further
    // than the piece holding that line.
    void headerLinesAreReadUpToTheFirstRecord_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<int>("headerBytes"); // about; the header lines fill it
        QTest::addColumn<bool>("parted"); // a CR LF parted between the first two pieces
        QTest::newRow("CR LF, short header") << QByteArray("\r\n") << 200 << false;
        QTest::newRow("CR LF parted between two pieces") << QByteArray("\r\n") << 200000 << true;
        QTest::newRow("LF, long header") << QByteArray("\n") << 200000 << false;
        QTest::newRow("CR, long header") << QByteArray("\r") << 200000 << false;
    }
    void headerLinesAreReadUpToTheFirstRecord()
    {
        QFETCH(QByteArray, lineEnd);
        QFETCH(int, headerBytes);
        QFETCH(bool, parted);
        QByteArray header = "#CDBID: ZELK" + lineEnd;
        if (parted) {
            // "#CDBID: ZELK\r\n" is 14 bytes and this line adds 1 + 65520, so the header reaches
            // 65535 bytes. The CR is then the last byte of the first 64 KB piece and the LF the
            // first byte of the next.
            header += "#" + QByteArray(65535 - header.size() - 1, 'p') + lineEnd;
            QVERIFY(header.at(65535) == '\r' && header.at(65536) == '\n');
        }
        // Lines of 100 bytes with their end; the last is cut so that the header is headerBytes long.
        for (int i = 0; header.size() + 100 <= headerBytes; ++i)
            header += "#" + QByteArray(99 - lineEnd.size(), char('a' + i % 26)) + lineEnd;
        // The remainder becomes one shorter line. For 200 bytes with CR LF: 14 + 100 = 114, so the
        // last line holds 200 - 114 - 1 - 2 = 83 z's.
        if (header.size() < headerBytes)
            header += "#" + QByteArray(headerBytes - header.size() - 1 - lineEnd.size(), 'z') + lineEnd;
        QCOMPARE(header.size(), headerBytes);
        QByteArray records;
        // Far more record bytes than one piece holds, so reading the whole file would fail the
        // size bound below.
        for (int i = 0; i < 20000; ++i)
            records += "0x1,0x0000,\"k" + QByteArray::number(i) + "\"" + lineEnd;
        QTemporaryDir dir;
        const QString path = dir.filePath("loan.cdb");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(header + records);
        file.close();
        const QByteArray read = readHeaderLines(path);
        // The read must hold the whole header and at least the start of the first record line
        // after it.
        QVERIFY(read.startsWith(header + "0x1,"));
        // At most one 64 KB piece past the header: reading stops with the piece that holds the
        // first record line.
        QVERIFY(read.size() <= header.size() + 64 * 1024);
    }
};

QTEST_GUILESS_MAIN(tst_CdbFormat)
#include "tst_cdbformat.moc"
