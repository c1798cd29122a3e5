/*
 * Tests FileRegistry, which keeps each registry root in its own file in the export format of the
 * Windows registry editor, together with the RegValue helpers, registryDirectory and
 * makeSystemRegistry. Most tests change keys through one FileRegistry object and then read through
 * a second object or the raw file, so what is checked is what reached the disk. The helpers below
 * read a file in either encoding, list subkeys by calling enumSubkey with rising indexes, and turn
 * any failed query into "<no value>". Results are compared with RegResult codes, while
 * lastErrorText carries the details of a failure.
 */
#include "FileRegistry.h"
#include "Registry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;

// Lets RegValue be used as a QTest data column type.
Q_DECLARE_METATYPE(platform::RegValue)

namespace {

const QString qzKey = QStringLiteral("Software\\Orlenquist\\Quandrivol");

// A missing file reads as an empty array, so tests can compare bytes without checking for the file
// first.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Returns false unless the file opened and every byte was written; Truncate drops any longer
// earlier content.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The encoder puts the FF FE byte order mark in front, as the files FileRegistry writes begin
// with.
QByteArray utf16WithBom(const QString &text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

// The text of a registry file whichever of its accepted encodings it uses.
QString fileText(const QString &path)
{
    const QByteArray bytes = readBytes(path);
    // A leading FF FE means UTF-16LE and is skipped before decoding; any other content is read as
    // UTF-8.
    if (bytes.startsWith("\xff\xfe")) {
        QStringDecoder decoder(QStringConverter::Utf16LE);
        return decoder(bytes.mid(2));
    }
    return QString::fromUtf8(bytes);
}

QString cuFile(const QTemporaryDir &dir)
{
    // fileName gives the per-root file name, HKEY_CURRENT_USER.reg for CurrentUser, inside the
    // registry folder.
    return dir.filePath(FileRegistry::fileName(RegRoot::CurrentUser));
}

QString withNuls(const char *text)
{
    // Lets test data write NUL characters as '|', so "a|bc|" stands for a, NUL, b, c, NUL.
    return QString::fromLatin1(text).replace(QLatin1Char('|'), QChar(0));
}

// The subkey names of a key, enumerated by index until NoMoreItems.
QStringList subkeys(Registry &registry, RegRoot root, const QString &path, long *stop = nullptr)
{
    QStringList names;
    for (int index = 0;; ++index) {
        QString name;
        // The loop ends at the first result other than Success, normally NoMoreItems, and hands
        // that code back through stop when the caller asks for it.
        const long result = registry.enumSubkey(root, path, index, &name);
        if (result != RegResult::Success) {
            if (stop)
                *stop = result;
            return names;
        }
        names << name;
    }
}

QString textOf(Registry &registry, RegRoot root, const QString &path, const QString &name)
{
    RegValue value;
    // A missing key and a missing value give the same marker; tests that must tell them apart use
    // queryValue or openKey directly.
    if (registry.queryValue(root, path, name, &value) != RegResult::Success)
        return QStringLiteral("<no value>");
    return value.text();
}

} // namespace

class tst_Registry : public QObject
{
    Q_OBJECT

private slots:
    void regValueHelpers_data();
    void regValueHelpers();
    void typedValuesRoundTrip_data();
    void typedValuesRoundTrip();
    void fileIsRegeditExportFormat();
    void secondObjectSeesChanges();
    void createKeyCreatesParentsAndFolder();
    void deleteKeyTreeRemovesSubkeys();
    void enumSubkeysInCreationOrder();
    void manySiblingsFoundAfterDeletions();
    void namesIgnoreCase_data();
    void namesIgnoreCase();
    void missingKeyVersusMissingValue();
    void readOnlyRoot_data();
    void readOnlyRoot();
    void localMachineStartsAsSeedCopy();
    void readsHandWrittenFile_data();
    void readsHandWrittenFile();
    void brokenFileIsBadDb_data();
    void brokenFileIsBadDb();
    void invalidParameters();
    void keys512LevelsDeep();
    void registryDirectory_data();
    void registryDirectory();
    void systemRegistryUsesInstallerReg();
    void installerRegFromBuildIsReadable();
};

void tst_Registry::regValueHelpers_data()
{
    QTest::addColumn<RegValue>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("dword");

    // A string is stored as UTF-16LE with a two-byte NUL at the end; dword() reads the first four
    // bytes little-endian, so 61 00 62 00 gives 0x00620061.
    QTest::newRow("string") << RegValue::fromString(QStringLiteral("ab")) << 1 << QByteArray("a\0b\0\0\0", 6)
                            << QStringLiteral("ab") << quint32(0x00620061);
    // Even an empty string keeps its terminating NUL, two zero bytes, and its dword is 0.
    QTest::newRow("empty string") << RegValue::fromString(QString()) << 1 << QByteArray("\0\0", 2)
                                  << QString() << quint32(0);
    QTest::newRow("expandable string")
        << RegValue::fromString(QStringLiteral("%A%"), RegType::ExpandSz) << 2
        << QByteArray("%\0A\0%\0\0\0", 8) << QStringLiteral("%A%") << quint32(0x00410025);
    // Characters outside ASCII are stored as their UTF-16 code units, and dword() joins the first
    // two units.
    QTest::newRow("non-ASCII string")
        << RegValue::fromString(QStringLiteral("é€")) << 1 << QByteArray("\xe9\x00\xac\x20\x00\x00", 6)
        << QStringLiteral("é€") << quint32(0x20ac00e9);
    // One NUL comes off, so the list's items still end in theirs.
    QTest::newRow("multi-string") << RegValue::fromMultiString({QStringLiteral("a"), QStringLiteral("bc")})
                                  << 7 << QByteArray("a\0\0\0b\0c\0\0\0\0\0", 12) << withNuls("a|bc|")
                                  << quint32(0x00000061);
    // An empty list is only its final terminator, two zero bytes.
    QTest::newRow("empty multi-string")
        << RegValue::fromMultiString({}) << 7 << QByteArray("\0\0", 2) << QString() << quint32(0);
    // Data without the closing NUL still reads as "ab", so text() does not require the terminator.
    QTest::newRow("string stored without NUL")
        << RegValue {RegType::Sz, QByteArray("a\0b\0", 4)} << 1 << QByteArray("a\0b\0", 4)
        << QStringLiteral("ab") << quint32(0x00620061);
    // Only the last NUL is dropped, so a second NUL remains in the text.
    QTest::newRow("string with two NULs") << RegValue {RegType::Sz, QByteArray("a\0\0\0\0\0", 6)} << 1
                                          << QByteArray("a\0\0\0\0\0", 6) << withNuls("a|") << quint32(0x61);
    QTest::newRow("dword") << RegValue::fromDword(0x12345678) << 4 << QByteArray("\x78\x56\x34\x12", 4)
                           << QString() << quint32(0x12345678);
    // text() is empty for binary data; with fewer than four bytes dword() fills the high bytes
    // with zero, so 01 02 gives 0x0201.
    QTest::newRow("binary is no text") << RegValue::fromBinary(QByteArray("\x01\x02", 2)) << 3
                                       << QByteArray("\x01\x02", 2) << QString() << quint32(0x0201);
}

void tst_Registry::regValueHelpers()
{
    QFETCH(RegValue, value);
    QFETCH(int, type);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(quint32, dword);

    QCOMPARE(int(value.type), type);
    QCOMPARE(value.data, bytes);
    QCOMPARE(value.text(), text);
    QCOMPARE(value.dword(), dword);
}

void tst_Registry::typedValuesRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<RegValue>("value");
    QTest::addColumn<QString>("line"); // how the value appears in the file (the start of it when wrapped)

    // 500 copies of ten digits give a 5000-character string for the long rows.
    QString digits;
    for (int i = 0; i < 500; ++i)
        digits += QStringLiteral("0123456789");

    QTest::newRow("string") << "Name" << RegValue::fromString(QStringLiteral("plain")) << R"("Name"="plain")";
    // Inside quotes each backslash and each double quote gets a backslash in front of it.
    QTest::newRow("quotes and backslashes")
        << "Path" << RegValue::fromString(QStringLiteral(R"(C:\Program Files\"Q"\)"))
        << R"("Path"="C:\\Program Files\\\"Q\"\\")";
    QTest::newRow("name with quote and backslash")
        << R"(a"b\c)" << RegValue::fromString(QStringLiteral("x")) << R"("a\"b\\c"="x")";
    // The empty name is the default value, written as @ without quotes.
    QTest::newRow("default value") << "" << RegValue::fromString(QStringLiteral("default"))
                                   << R"(@="default")";
    QTest::newRow("non-ASCII") << "Owner" << RegValue::fromString(QStringLiteral("Zoë Łukasz 中文 😀"))
                               << QStringLiteral(R"("Owner"="Zoë Łukasz 中文 😀")");
    // A plain string stays on one quoted line however long it is; it is never wrapped.
    QTest::newRow("5000 characters") << "Long" << RegValue::fromString(digits)
                                     << QStringLiteral("\"Long\"=\"%1\"").arg(digits);
    QTest::newRow("empty string") << "Empty" << RegValue::fromString(QString()) << R"("Empty"="")";
    // A line break cannot sit inside a quoted string, so the bytes are written out.
    QTest::newRow("string with line break") << "Note" << RegValue::fromString(QStringLiteral("l\nm"))
                                            << R"("Note"=hex(1):6c,00,0a,00,6d,00,00,00)";
    // An expandable string is written as hex(2) bytes, including its terminating NUL, even when it
    // holds no line break.
    QTest::newRow("expandable string")
        << "Temp" << RegValue::fromString(QStringLiteral("%A%"), RegType::ExpandSz)
        << R"("Temp"=hex(2):25,00,41,00,25,00,00,00)";
    // Only the start is compared, because the 5000-character hex form wraps over many lines.
    QTest::newRow("expandable 5000 characters")
        << "LongPath" << RegValue::fromString(digits, RegType::ExpandSz)
        << R"("LongPath"=hex(2):30,00,31,00,)";
    QTest::newRow("multi-string") << "List"
                                  << RegValue::fromMultiString({QStringLiteral("a"), QStringLiteral("b")})
                                  << R"("List"=hex(7):61,00,00,00,62,00,00,00,00,00)";
    QTest::newRow("multi-string non-ASCII")
        << "Files" << RegValue::fromMultiString({QStringLiteral("ä"), QString()})
        << R"("Files"=hex(7):e4,00,00,00,00,00,00,00)";
    QTest::newRow("empty multi-string")
        << "None" << RegValue::fromMultiString({}) << R"("None"=hex(7):00,00)";
    QTest::newRow("dword") << "Count" << RegValue::fromDword(0xdeadbeef) << R"("Count"=dword:deadbeef)";
    QTest::newRow("dword zero") << "Zero" << RegValue::fromDword(0) << R"("Zero"=dword:00000000)";
    QTest::newRow("binary") << "Blob" << RegValue::fromBinary(QByteArray("\x00\x01\xfe\xff", 4))
                            << R"("Blob"=hex:00,01,fe,ff)";
    QTest::newRow("empty binary") << "Nothing" << RegValue::fromBinary(QByteArray()) << R"("Nothing"=hex:)";
    // The dword form needs exactly four bytes, so two bytes fall back to hex(4), the type number
    // in hex.
    QTest::newRow("dword of two bytes")
        << "Short" << RegValue {RegType::Dword, QByteArray("\x01\x02", 2)} << R"("Short"=hex(4):01,02)";
    // Type 11 has no named form and is written as hex(b), with its type number in hex.
    QTest::newRow("other type") << "Big"
                                << RegValue {RegType(11), QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08")}
                                << R"("Big"=hex(b):01,02,03,04,05,06,07,08)";
}

void tst_Registry::typedValuesRoundTrip()
{
    QFETCH(QString, name);
    QFETCH(RegValue, value);
    QFETCH(QString, line);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    {
        FileRegistry writer(dir.path());
        QCOMPARE(writer.createKey(RegRoot::CurrentUser, qzKey), RegResult::Success);
        QCOMPARE(writer.setValue(RegRoot::CurrentUser, qzKey, name, value), RegResult::Success);
    }
    // The CR LF in front makes sure the expected text starts a line and is not the tail of another
    // line.
    QVERIFY2(fileText(cuFile(dir)).contains(QStringLiteral("\r\n") + line),
             qPrintable(fileText(cuFile(dir))));

    // A new object reads the file, so the value must come back from disk and not from the writer's
    // memory.
    FileRegistry reader(dir.path());
    RegValue read;
    QCOMPARE(reader.queryValue(RegRoot::CurrentUser, qzKey, name, &read), RegResult::Success);
    // Both type and bytes must survive, including the NUL endings of strings and the odd-length
    // dword.
    QCOMPARE(int(read.type), int(value.type));
    QCOMPARE(read.data, value.data);
}

void tst_Registry::fileIsRegeditExportFormat()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FileRegistry registry(dir.path());
    QByteArray bytes;
    // 200 bytes at three characters each ("xx,") make 600 characters, far more than fit on one
    // line, so the hex must wrap.
    for (int i = 0; i < 200; ++i)
        bytes.append(char(i));
    QCOMPARE(registry.createKey(RegRoot::CurrentUser, QStringLiteral("Software\\Q")), RegResult::Success);
    QCOMPARE(registry.setValue(RegRoot::CurrentUser, QStringLiteral("Software\\Q"), QStringLiteral("Blob"),
                               RegValue::fromBinary(bytes)),
             RegResult::Success);
    QCOMPARE(registry.createKey(RegRoot::CurrentUser, QStringLiteral("Software\\Q\\Sub")),
             RegResult::Success);

    // The file is UTF-16LE with its byte order mark.
    QVERIFY(readBytes(cuFile(dir)).startsWith("\xff\xfe"));
    const QString text = fileText(cuFile(dir));
    // An empty line follows the header, and Software, created only as a parent, gets its own
    // section with no values.
    QVERIFY2(text.startsWith(QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                            "[HKEY_CURRENT_USER\\Software]\r\n\r\n"
                                            "[HKEY_CURRENT_USER\\Software\\Q]\r\n\"Blob\"=hex:00,01,")),
             qPrintable(text));
    // The file ends with the last section header followed by an empty line.
    QVERIFY(text.endsWith(QStringLiteral("[HKEY_CURRENT_USER\\Software\\Q\\Sub]\r\n\r\n")));
    // Every line feed is part of a CR LF pair; no bare LF appears.
    QCOMPARE(text.count(QLatin1Char('\n')), text.count(QStringLiteral("\r\n")));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    int continued = 0;
    for (const QString &line : lines) {
        // No line is longer than 80 characters; a wrapped hex run ends each continued line with a
        // backslash.
        QVERIFY2(line.size() <= 80, qPrintable(line));
        if (line.endsWith(QLatin1Char('\\')))
            ++continued;
    }
    QVERIFY(continued > 0);
    // Only the root that changed gets a file.
    QVERIFY(!QFile::exists(dir.filePath(FileRegistry::fileName(RegRoot::LocalMachine))));
}

void tst_Registry::secondObjectSeesChanges()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Both objects share one folder, so each can learn of the other's changes only through the
    // file.
    FileRegistry first(dir.path());
    FileRegistry second(dir.path());

    QCOMPARE(first.createKey(RegRoot::CurrentUser, qzKey), RegResult::Success);
    QCOMPARE(first.setValue(RegRoot::CurrentUser, qzKey, QStringLiteral("v"), RegValue::fromDword(1)),
             RegResult::Success);
    RegValue value;
    QCOMPARE(second.queryValue(RegRoot::CurrentUser, qzKey, QStringLiteral("v"), &value), RegResult::Success);
    QCOMPARE(value.dword(), 1u);

    QCOMPARE(second.setValue(RegRoot::CurrentUser, qzKey, QStringLiteral("v"), RegValue::fromDword(2)),
             RegResult::Success);
    QCOMPARE(first.queryValue(RegRoot::CurrentUser, qzKey, QStringLiteral("v"), &value), RegResult::Success);
    QCOMPARE(value.dword(), 2u);

    QCOMPARE(second.createKey(RegRoot::CurrentUser, qzKey + QStringLiteral("\\New")), RegResult::Success);
    QCOMPARE(subkeys(first, RegRoot::CurrentUser, qzKey), QStringList {QStringLiteral("New")});
    // A change made by one object must not undo the other's: first writes after second created the key.
    QCOMPARE(first.setValue(RegRoot::CurrentUser, qzKey, QStringLiteral("w"), RegValue::fromDword(3)),
             RegResult::Success);
    // The key created by second must survive the later write by first, so first writes on top of
    // the file as it now stands.
    QCOMPARE(second.openKey(RegRoot::CurrentUser, qzKey + QStringLiteral("\\New"), RegAccess::Read),
             RegResult::Success);

    QCOMPARE(second.deleteValue(RegRoot::CurrentUser, qzKey, QStringLiteral("v")), RegResult::Success);
    // A value deleted through one object is missing for the other, which reports FileNotFound.
    QCOMPARE(first.queryValue(RegRoot::CurrentUser, qzKey, QStringLiteral("v"), &value),
             RegResult::FileNotFound);

    // An edit by another program that keeps the file's size (and likely its time stamp) is seen too.
    const QByteArray one(
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n\"v\"=\"1\"\r\n");
    QByteArray two = one;
    two.replace("\"1\"", "\"2\"");
    // This overwrites everything written above with a file holding only Software and v.
    QVERIFY(writeBytes(cuFile(dir), one));
    QCOMPARE(textOf(first, RegRoot::CurrentUser, QStringLiteral("Software"), QStringLiteral("v")),
             QStringLiteral("1"));
    QVERIFY(writeBytes(cuFile(dir), two));
    // The second read must return the new text, so the object does not answer from the content it
    // read the first time.
    QCOMPARE(textOf(first, RegRoot::CurrentUser, QStringLiteral("Software"), QStringLiteral("v")),
             QStringLiteral("2"));
}

void tst_Registry::createKeyCreatesParentsAndFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("config/registry"));
    // Neither level of this folder exists yet; the first write must create both.
    FileRegistry registry(folder);

    QCOMPARE(registry.openKey(RegRoot::CurrentUser, QStringLiteral("Software"), RegAccess::Read),
             RegResult::FileNotFound);
    QVERIFY(!QFileInfo::exists(folder)); // reading creates nothing

    // One call creates every missing level of the path as well as the folder and the file.
    QCOMPARE(registry.createKey(RegRoot::CurrentUser, QStringLiteral("Software\\A\\B\\C")),
             RegResult::Success);
    QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("HKEY_CURRENT_USER.reg"))));
    for (const char *path : {"Software", "Software\\A", "Software\\A\\B", "Software\\A\\B\\C"})
        QCOMPARE(registry.openKey(RegRoot::CurrentUser, QString::fromLatin1(path), RegAccess::Full),
                 RegResult::Success);
    // Creating a key that already exists succeeds and adds no second B.
    QCOMPARE(registry.createKey(RegRoot::CurrentUser, QStringLiteral("Software\\A\\B")), RegResult::Success);
    QCOMPARE(subkeys(registry, RegRoot::CurrentUser, QStringLiteral("Software\\A")),
             QStringList {QStringLiteral("B")});

    FileRegistry other(folder);
    QCOMPARE(other.openKey(RegRoot::CurrentUser, QStringLiteral("Software\\A\\B\\C"), RegAccess::Read),
             RegResult::Success);
    // LocalMachine has no file in this folder, so any of its keys is missing.
    QCOMPARE(other.openKey(RegRoot::LocalMachine, QStringLiteral("Software\\A"), RegAccess::Read),
             RegResult::FileNotFound);
}

void tst_Registry::deleteKeyTreeRemovesSubkeys()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FileRegistry registry(dir.path());
    const QString a = QStringLiteral("Software\\A");
    for (const char *path : {"Software\\A\\B\\C", "Software\\A\\B2"})
        QCOMPARE(registry.createKey(RegRoot::CurrentUser, QString::fromLatin1(path)), RegResult::Success);
    QCOMPARE(registry.setValue(RegRoot::CurrentUser, a + QStringLiteral("\\B"), QStringLiteral("x"),
                               RegValue::fromString(QStringLiteral("in B"))),
             RegResult::Success);
    QCOMPARE(registry.setValue(RegRoot::CurrentUser, a + QStringLiteral("\\B\\C"), QStringLiteral("y"),
                               RegValue::fromString(QStringLiteral("in C"))),
             RegResult::Success);
    QCOMPARE(registry.setValue(RegRoot::CurrentUser, a + QStringLiteral("\\B2"), QStringLiteral("x"),
                               RegValue::fromString(QStringLiteral("in B2"))),
             RegResult::Success);

    // Removes B together with its subkey C and both of their values; B2, whose name starts with B,
    // must stay.
    QCOMPARE(registry.deleteKeyTree(RegRoot::CurrentUser, a + QStringLiteral("\\B")), RegResult::Success);

    FileRegistry other(dir.path());
    // The check runs on the object that deleted and on a fresh one that reads the file.
    for (Registry *reg : {static_cast<Registry *>(&registry), static_cast<Registry *>(&other)}) {
        QCOMPARE(reg->openKey(RegRoot::CurrentUser, a + QStringLiteral("\\B"), RegAccess::Read),
                 RegResult::FileNotFound);
        QCOMPARE(reg->openKey(RegRoot::CurrentUser, a + QStringLiteral("\\B\\C"), RegAccess::Read),
                 RegResult::FileNotFound);
        QCOMPARE(textOf(*reg, RegRoot::CurrentUser, a + QStringLiteral("\\B2"), QStringLiteral("x")),
                 QStringLiteral("in B2"));
        QCOMPARE(subkeys(*reg, RegRoot::CurrentUser, a), QStringList {QStringLiteral("B2")});
    }
    // The value in C is gone from the file, not only from the object's view.
    QVERIFY(!fileText(cuFile(dir)).contains(QStringLiteral("in C")));
    // Deleting the same key again reports it as missing.
    QCOMPARE(registry.deleteKeyTree(RegRoot::CurrentUser, a + QStringLiteral("\\B")),
             RegResult::FileNotFound);
}

void tst_Registry::enumSubkeysInCreationOrder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FileRegistry registry(dir.path());
    const QString parent = QStringLiteral("Software\\E");
    // Names are created out of alphabetical order and in mixed case; Inner is a grandchild of
    // parent and not a child.
    for (const char *name : {"Zeta", "alpha", "Zeta\\Inner", "Mid"})
        QCOMPARE(registry.createKey(RegRoot::CurrentUser, parent + QLatin1Char('\\') + QLatin1String(name)),
                 RegResult::Success);

    // Subkeys come back in creation order, not sorted; Inner is not a direct child, so it is not
    // listed.
    const QStringList expected {QStringLiteral("Zeta"), QStringLiteral("alpha"), QStringLiteral("Mid")};
    long stop = RegResult::Success;
    QCOMPARE(subkeys(registry, RegRoot::CurrentUser, parent, &stop), expected);
    QCOMPARE(stop, RegResult::NoMoreItems);
    FileRegistry other(dir.path());
    QCOMPARE(subkeys(other, RegRoot::CurrentUser, parent, &stop), expected);
    QCOMPARE(stop, RegResult::NoMoreItems);

    QString name = QStringLiteral("unchanged");
    // A key without subkeys gives NoMoreItems at index 0 and leaves the name unchanged.
    QCOMPARE(registry.enumSubkey(RegRoot::CurrentUser, parent + QStringLiteral("\\Mid"), 0, &name),
             RegResult::NoMoreItems);
    QCOMPARE(name, QStringLiteral("unchanged"));
    QCOMPARE(registry.enumSubkey(RegRoot::CurrentUser, QStringLiteral("Software\\Missing"), 0, &name),
             RegResult::FileNotFound);
    // The empty path is the root itself, whose only subkey is Software.
    QCOMPARE(subkeys(registry, RegRoot::CurrentUser, QString()), QStringList {QStringLiteral("Software")});
}

// Thousands of sibling keys, written in no sorted order: each is found by name in any letter case, also
// after keys and values before it were deleted, and enumeration keeps the order of the file.
void tst_Registry::manySiblingsFoundAfterDeletions()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    constexpr int count = 1000;
    const QString parent = QStringLiteral("Software\\Many");
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("Slot%1").arg((i * 7919) % count); // a permutation of 0..count-1
    // The file is written directly as UTF-8 without a BOM, and each key holds the values a, b and
    // c, where b repeats the key's name.
    QString text = QStringLiteral("Windows Registry Editor Version 5.00\r\n");
    for (const QString &name : names)
        text += QStringLiteral(
                    "\r\n[HKEY_CURRENT_USER\\%1\\%2]\r\n\"a\"=\"1\"\r\n\"b\"=\"%2\"\r\n\"c\"=\"3\"\r\n")
                    .arg(parent, name);
    QFile file(cuFile(dir));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();

    FileRegistry registry(dir.path());
    // Deletes every tenth key in file order, i = 0, 10, ... 990, 100 keys in all, leaving 900.
    for (int i = 0; i < count; i += 10) {
        QCOMPARE(registry.deleteKeyTree(RegRoot::CurrentUser, parent + QLatin1Char('\\') + names.at(i)),
                 RegResult::Success);
    }
    // names.at(999) is Slot81, because 999*7919 is 7911081; 999 is not a multiple of ten, so this
    // key survives.
    const QString kept = parent + QLatin1Char('\\') + names.at(count - 1);
    // Value names ignore case, so "A" deletes the value written as a.
    QCOMPARE(registry.deleteValue(RegRoot::CurrentUser, kept, QStringLiteral("A")), RegResult::Success);

    FileRegistry other(dir.path());
    QStringList expected;
    for (int i = 0; i < count; ++i) {
        if (i % 10 != 0)
            expected << names.at(i);
    }
    // A fresh object sees the 900 survivors in the order of the file.
    QCOMPARE(subkeys(other, RegRoot::CurrentUser, parent), expected);
    for (int i = 0; i < count; ++i) {
        // Upper-case key names such as SLOT919 must still find each key, and the deleted ones must
        // stay missing.
        const QString key = parent + QLatin1Char('\\') + names.at(i).toUpper();
        QCOMPARE(textOf(other, RegRoot::CurrentUser, key, QStringLiteral("B")),
                 i % 10 == 0 ? QStringLiteral("<no value>") : names.at(i));
    }
    QStringList values;
    QString name;
    for (int i = 0; other.enumValue(RegRoot::CurrentUser, kept, i, &name) == RegResult::Success; ++i)
        values << name;
    // With a deleted, b and c remain in file order, so index 2 is past the end.
    QCOMPARE(values, (QStringList {QStringLiteral("b"), QStringLiteral("c")}));
    QCOMPARE(other.enumValue(RegRoot::CurrentUser, kept, 2, &name), RegResult::NoMoreItems);
    // The upper-case name C finds the value written as c.
    QCOMPARE(textOf(other, RegRoot::CurrentUser, kept, QStringLiteral("C")), QStringLiteral("3"));
}

void tst_Registry::namesIgnoreCase_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("otherKey");
    QTest::addColumn<QString>("otherName");

    QTest::newRow("upper case") << "Software\\Orlenquist\\Quandrivol"
                                << "InstallType"
                                << "SOFTWARE\\ORLENQUIST\\QUANDRIVOL"
                                << "INSTALLTYPE";
    QTest::newRow("lower case") << "Software\\Orlenquist\\Quandrivol"
                                << "InstallType"
                                << "software\\orlenquist\\quandrivol"
                                << "installtype";
    // Case is ignored beyond ASCII too: Ä matches ä and Ö matches ö, while ß is the same in both
    // spellings.
    QTest::newRow("non-ASCII") << QStringLiteral("Software\\Äpfel") << QStringLiteral("Größe")
                               << QStringLiteral("SOFTWARE\\äPFEL") << QStringLiteral("GRÖßE");
    // The empty name is the default value; only the case of the key differs.
    QTest::newRow("default value") << "Software\\Q"
                                   << ""
                                   << "software\\q"
                                   << "";
}

void tst_Registry::namesIgnoreCase()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(QString, otherKey);
    QFETCH(QString, otherName);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FileRegistry registry(dir.path());
    QCOMPARE(registry.createKey(RegRoot::CurrentUser, key), RegResult::Success);
    QCOMPARE(registry.setValue(RegRoot::CurrentUser, key, name, RegValue::fromString(QStringLiteral("one"))),
             RegResult::Success);
    QCOMPARE(textOf(registry, RegRoot::CurrentUser, otherKey, otherName), QStringLiteral("one"));

    // The other spelling reaches the same key and value: nothing is added, the first spelling stays.
    QCOMPARE(registry.createKey(RegRoot::CurrentUser, otherKey), RegResult::Success);
    QCOMPARE(registry.setValue(RegRoot::CurrentUser, otherKey, otherName,
                               RegValue::fromString(QStringLiteral("two"))),
             RegResult::Success);
    FileRegistry other(dir.path());
    QCOMPARE(textOf(other, RegRoot::CurrentUser, key, name), QStringLiteral("two"));
    // Drops the last part of the path, so Software\Äpfel gives Software as the parent to list.
    const QString parent = key.section(QLatin1Char('\\'), 0, -2);
    QCOMPARE(subkeys(other, RegRoot::CurrentUser, parent), QStringList {key.section(QLatin1Char('\\'), -1)});
    const QString text = fileText(cuFile(dir));
    // The file holds exactly one '=', so the second spelling added no key or value line.
    QCOMPARE(text.count(QLatin1Char('=')), qsizetype(1));
    // The key keeps the spelling it was created with, not the later one.
    QVERIFY(text.contains(QStringLiteral("[HKEY_CURRENT_USER\\") + key + QLatin1Char(']')));
    if (!name.isEmpty())
        QVERIFY(text.contains(QLatin1Char('"') + name + QStringLiteral("\"=\"two\"")));

    QCOMPARE(other.deleteValue(RegRoot::CurrentUser, otherKey, otherName), RegResult::Success);
    // A null value pointer asks only whether the value exists.
    QCOMPARE(registry.queryValue(RegRoot::CurrentUser, key, name, nullptr), RegResult::FileNotFound);
    QCOMPARE(other.deleteKeyTree(RegRoot::CurrentUser, otherKey), RegResult::Success);
    QCOMPARE(registry.openKey(RegRoot::CurrentUser, key, RegAccess::Read), RegResult::FileNotFound);
}

void tst_Registry::missingKeyVersusMissingValue()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FileRegistry registry(dir.path());
    QCOMPARE(registry.createKey(RegRoot::CurrentUser, qzKey), RegResult::Success);
    QCOMPARE(
        registry.setValue(RegRoot::CurrentUser, qzKey, QStringLiteral("present"), RegValue::fromDword(7)),
        RegResult::Success);
    const QString missingKey = QStringLiteral("Software\\Orlenquist\\Missing");

    // 99 is a marker that shows whether a failed query touched the value.
    RegValue value = RegValue::fromDword(99);
    QCOMPARE(registry.queryValue(RegRoot::CurrentUser, missingKey, QStringLiteral("present"), &value),
             RegResult::FileNotFound);
    // Both failures return FileNotFound; only the error text says whether the key or the value was
    // missing.
    QVERIFY(registry.lastErrorText().contains(missingKey));
    QCOMPARE(registry.queryValue(RegRoot::CurrentUser, qzKey, QStringLiteral("absent"), &value),
             RegResult::FileNotFound);
    QVERIFY(registry.lastErrorText().contains(QStringLiteral("absent")));
    QCOMPARE(value.dword(), 99u); // a failed query leaves the value alone

    // Opening the key is how a caller tells the two apart.
    QCOMPARE(registry.openKey(RegRoot::CurrentUser, missingKey, RegAccess::Read), RegResult::FileNotFound);
    QCOMPARE(registry.openKey(RegRoot::CurrentUser, qzKey, RegAccess::Read), RegResult::Success);

    // Writing a value does not create its key.
    QCOMPARE(registry.setValue(RegRoot::CurrentUser, missingKey, QStringLiteral("v"), RegValue::fromDword(1)),
             RegResult::FileNotFound);
    // The refused setValue did not create missingKey either.
    QCOMPARE(registry.openKey(RegRoot::CurrentUser, missingKey, RegAccess::Read), RegResult::FileNotFound);
    // Deleting an absent value, or any value of an absent key, also gives FileNotFound.
    QCOMPARE(registry.deleteValue(RegRoot::CurrentUser, qzKey, QStringLiteral("absent")),
             RegResult::FileNotFound);
    QCOMPARE(registry.deleteValue(RegRoot::CurrentUser, missingKey, QStringLiteral("present")),
             RegResult::FileNotFound);
    QCOMPARE(registry.queryValue(RegRoot::CurrentUser, qzKey, QStringLiteral("present"), &value),
             RegResult::Success);
    QCOMPARE(value.dword(), 7u);
}

void tst_Registry::readOnlyRoot_data()
{
    QTest::addColumn<QString>("change");

    // One row per kind of change; openKey with Full access and createKey on an existing key count
    // as changes too.
    for (const char *change : {"openKey full", "createKey existing", "createKey new", "deleteKeyTree",
                               "setValue existing", "setValue new", "deleteValue"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

void tst_Registry::readOnlyRoot()
{
    QFETCH(QString, change);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FileRegistry registry(dir.path());
    const QString sub = qzKey + QStringLiteral("\\Sub");
    QCOMPARE(registry.createKey(RegRoot::CurrentUser, sub), RegResult::Success);
    QCOMPARE(registry.setValue(RegRoot::CurrentUser, qzKey, QStringLiteral("v"),
                               RegValue::fromString(QStringLiteral("kept"))),
             RegResult::Success);
    // Takes away every write permission but leaves the file readable.
    QVERIFY(QFile::setPermissions(cuFile(dir), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = readBytes(cuFile(dir));

    long result = -1;
    const RegValue other = RegValue::fromString(QStringLiteral("changed"));
    if (change == QLatin1String("openKey full"))
        result = registry.openKey(RegRoot::CurrentUser, qzKey, RegAccess::Full);
    else if (change == QLatin1String("createKey existing"))
        result = registry.createKey(RegRoot::CurrentUser, sub);
    else if (change == QLatin1String("createKey new"))
        result = registry.createKey(RegRoot::CurrentUser, qzKey + QStringLiteral("\\New"));
    else if (change == QLatin1String("deleteKeyTree"))
        result = registry.deleteKeyTree(RegRoot::CurrentUser, sub);
    else if (change == QLatin1String("setValue existing"))
        result = registry.setValue(RegRoot::CurrentUser, qzKey, QStringLiteral("v"), other);
    else if (change == QLatin1String("setValue new"))
        result = registry.setValue(RegRoot::CurrentUser, qzKey, QStringLiteral("w"), other);
    else if (change == QLatin1String("deleteValue"))
        result = registry.deleteValue(RegRoot::CurrentUser, qzKey, QStringLiteral("v"));
    // Every row is refused with AccessDenied, and the error names the root's file.
    QCOMPARE(result, RegResult::AccessDenied);
    QVERIFY2(registry.lastErrorText().contains(QStringLiteral("HKEY_CURRENT_USER.reg")),
             qPrintable(registry.lastErrorText()));
    QCOMPARE(readBytes(cuFile(dir)), before);

    // Reading goes on as before, and the other root is not affected.
    QCOMPARE(registry.openKey(RegRoot::CurrentUser, sub, RegAccess::Read), RegResult::Success);
    QCOMPARE(textOf(registry, RegRoot::CurrentUser, qzKey, QStringLiteral("v")), QStringLiteral("kept"));
    QCOMPARE(subkeys(registry, RegRoot::CurrentUser, qzKey), QStringList {QStringLiteral("Sub")});
    // LocalMachine has its own file, so it still accepts writes.
    QCOMPARE(registry.createKey(RegRoot::LocalMachine, qzKey), RegResult::Success);

    // Marking the file writable again lifts the refusal at once.
    QVERIFY(QFile::setPermissions(cuFile(dir), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // The same object succeeds once the file is writable again, so permissions are checked on each
    // write.
    QCOMPARE(registry.setValue(RegRoot::CurrentUser, qzKey, QStringLiteral("v"), other), RegResult::Success);
    QCOMPARE(textOf(registry, RegRoot::CurrentUser, qzKey, QStringLiteral("v")), QStringLiteral("changed"));
}

void tst_Registry::localMachineStartsAsSeedCopy()
{
    QTemporaryDir program;
    QTemporaryDir dir;
    QVERIFY(program.isValid() && dir.isValid());
    const QString seed = program.filePath(QStringLiteral("installer.reg"));
    const QByteArray seedBytes("Windows Registry Editor Version 5.00\r\n\r\n"
                               "[HKEY_LOCAL_MACHINE\\Software\\Orlenquist\\Quandrivol]\r\n"
                               "\"install_type\"=\"Win\"\r\n"
                               "\"app_path\"=\"C:\\\\Program Files\\\\Quandrivol\\\\\"\r\n");
    QVERIFY(writeBytes(seed, seedBytes));
    const QString hklmFile = dir.filePath(FileRegistry::fileName(RegRoot::LocalMachine));

    // The second argument is the seed file used to start LocalMachine.
    FileRegistry registry(dir.path(), seed);
    QCOMPARE(textOf(registry, RegRoot::LocalMachine, qzKey, QStringLiteral("install_type")),
             QStringLiteral("Win"));
    QCOMPARE(textOf(registry, RegRoot::LocalMachine, qzKey, QStringLiteral("app_path")),
             QStringLiteral("C:\\Program Files\\Quandrivol\\"));
    // After the first read the folder holds a byte-for-byte copy of the seed.
    QCOMPARE(readBytes(hklmFile), seedBytes);
    // The seed feeds only LocalMachine; CurrentUser still has nothing.
    QCOMPARE(registry.openKey(RegRoot::CurrentUser, qzKey, RegAccess::Read), RegResult::FileNotFound);

    // Changes go to the copy; once the folder has its own file the seed is not read again.
    QCOMPARE(registry.setValue(RegRoot::LocalMachine, qzKey, QStringLiteral("install_type"),
                               RegValue::fromString(QStringLiteral("Changed"))),
             RegResult::Success);
    // The change went to the copy in the folder; the seed itself is unchanged.
    QCOMPARE(readBytes(seed), seedBytes);
    // A new object given the same seed reads the changed copy, not the seed.
    FileRegistry again(dir.path(), seed);
    QCOMPARE(textOf(again, RegRoot::LocalMachine, qzKey, QStringLiteral("install_type")),
             QStringLiteral("Changed"));

    // Without a seed the root starts empty and no file appears until a write.
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    // The seed path given here does not exist.
    FileRegistry unseeded(empty.path(), program.filePath(QStringLiteral("absent.reg")));
    QCOMPARE(unseeded.openKey(RegRoot::LocalMachine, qzKey, RegAccess::Read), RegResult::FileNotFound);
    QVERIFY(!QFile::exists(empty.filePath(FileRegistry::fileName(RegRoot::LocalMachine))));
}

void tst_Registry::readsHandWrittenFile_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // As the system's registry editor exports: CR LF, wrapped hex lines, a parent key never named.
    const QString text = QStringLiteral(
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "; written by hand\r\n"
        "[HKEY_CURRENT_USER\\Software\\Orlenquist\\Quandrivol\\Settings]\r\n"
        "@=\"Default text\"\r\n"
        "\"Path\"=\"C:\\\\Data\\\\Loans \\\"2024\\\"\"\r\n"
        "\"Window\"=dword:0000012c\r\n"
        "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\r\n"
        "  17,18,19,1a,1b\r\n"
        "\"Temp\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,5c,00,71,00,7a,00,00,00\r\n"
        "\"Recent\"=hex(7):61,00,2e,00,63,00,64,00,62,00,00,00,62,00,2e,00,63,00,64,00,\\\r\n"
        "  62,00,00,00,00,00\r\n"
        "\"Größe\"=\"Zoë\"\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Orlenquist\\Quandrivol\\Settings\\Colors]\r\n"
        "\"Back\"=DWORD:00ffffff\r\n"
        "\r\n");
    // The same text in four encodings; every row must read back the same keys and values.
    QStringEncoder utf16(QStringConverter::Utf16LE);
    QTest::newRow("UTF-16LE with BOM") << utf16WithBom(text);
    QTest::newRow("UTF-16LE without BOM") << QByteArray(utf16(text));
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xef\xbb\xbf") + text.toUtf8();
    // Removes every CR, so all lines end in a bare LF.
    QTest::newRow("UTF-8, LF line ends") << QString(text).remove(QLatin1Char('\r')).toUtf8();
}

void tst_Registry::readsHandWrittenFile()
{
    QFETCH(QByteArray, bytes);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeBytes(cuFile(dir), bytes));
    const QString settings = qzKey + QStringLiteral("\\Settings");
    QByteArray blob;
    // The Blob line holds bytes 00 to 16 and its continuation 17 to 1b, 28 in all, the same as 0
    // through 27 here.
    for (int i = 0; i < 28; ++i)
        blob.append(char(i));

    // The same checks run on the object that read the hand-written file and later on a fresh
    // object that reads FileRegistry's rewrite.
    auto check = [&](Registry &registry) {
        // qzKey has no section of its own in the file, yet it must list Settings as its subkey.
        QCOMPARE(subkeys(registry, RegRoot::CurrentUser, qzKey), QStringList {QStringLiteral("Settings")});
        QCOMPARE(subkeys(registry, RegRoot::CurrentUser, settings), QStringList {QStringLiteral("Colors")});
        QCOMPARE(textOf(registry, RegRoot::CurrentUser, settings, QString()), QStringLiteral("Default text"));
        QCOMPARE(textOf(registry, RegRoot::CurrentUser, settings, QStringLiteral("Path")),
                 QStringLiteral("C:\\Data\\Loans \"2024\""));
        QCOMPARE(textOf(registry, RegRoot::CurrentUser, settings, QStringLiteral("Größe")),
                 QStringLiteral("Zoë"));
        RegValue value;
        QCOMPARE(registry.queryValue(RegRoot::CurrentUser, settings, QStringLiteral("Window"), &value),
                 RegResult::Success);
        QCOMPARE(value.type, RegType::Dword);
        // dword:0000012c is 300.
        QCOMPARE(value.dword(), 300u);
        QCOMPARE(registry.queryValue(RegRoot::CurrentUser, settings, QStringLiteral("Blob"), &value),
                 RegResult::Success);
        QCOMPARE(value.type, RegType::Binary);
        QCOMPARE(value.data, blob);
        QCOMPARE(registry.queryValue(RegRoot::CurrentUser, settings, QStringLiteral("Temp"), &value),
                 RegResult::Success);
        QCOMPARE(value.type, RegType::ExpandSz);
        // The hex(2) bytes decode to "%TEMP%\qz"; the variable is not expanded.
        QCOMPARE(value.text(), QStringLiteral("%TEMP%\\qz"));
        QCOMPARE(registry.queryValue(RegRoot::CurrentUser, settings, QStringLiteral("Recent"), &value),
                 RegResult::Success);
        QCOMPARE(value.type, RegType::MultiSz);
        QCOMPARE(value.text(), withNuls("a.cdb|b.cdb|"));
        QCOMPARE(registry.queryValue(RegRoot::CurrentUser, settings + QStringLiteral("\\Colors"),
                                     QStringLiteral("Back"), &value),
                 RegResult::Success);
        // The upper-case form DWORD is accepted as well.
        QCOMPARE(value.dword(), 0xffffffu);
    };

    FileRegistry registry(dir.path());
    check(registry);
    // A failing QCOMPARE inside the lambda returns only from the lambda, so the failure is checked
    // here before the test goes on.
    if (QTest::currentTestFailed())
        return;
    // Our own rewrite of the file keeps everything it held.
    QCOMPARE(
        registry.setValue(RegRoot::CurrentUser, settings, QStringLiteral("Added"), RegValue::fromDword(1)),
        RegResult::Success);
    // The rewrite differs from the input, at least by the Added value, yet the second check must
    // still find everything.
    QVERIFY(readBytes(cuFile(dir)) != bytes);
    FileRegistry other(dir.path());
    check(other);
}

void tst_Registry::brokenFileIsBadDb_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("what");

    const QByteArray head("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Q]\r\n");
    QTest::newRow("neither key nor value") << head + "\"a\"=\"b\"\r\ngarbage here\r\n" << 5 << "garbage here";
    QTest::newRow("bad hex byte") << head + "\"b\"=hex:01,zz\r\n" << 4 << "zz";
    QTest::newRow("bad byte on continued line") << head + "\"b\"=hex:01,02,\\\r\n  03,xyz\r\n" << 5 << "xyz";
    // The file ends right after the continuation backslash, with no line end.
    QTest::newRow("hex goes on past the end") << head + "\"b\"=hex:01,\\" << 4 << "end of the file";
    QTest::newRow("unterminated string") << head + "\"a\"=\"open\r\n" << 4 << "closing quote";
    QTest::newRow("text after string") << head + "\"a\"=\"x\" junk\r\n" << 4 << "junk";
    // Nine hex digits do not fit in a dword.
    QTest::newRow("dword too long") << head + "\"a\"=dword:123456789\r\n" << 4 << "123456789";
    // The error for a value form it does not know quotes the value's name.
    QTest::newRow("unknown value form") << head + "\"a\"=qword:1\r\n" << 4 << "\"a\"";
    // Only the version 5.00 header is accepted, and the error names it.
    QTest::newRow("missing header") << QByteArray("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n") << 1
                                    << "Windows Registry Editor Version 5.00";
    QTest::newRow("value before any key")
        << QByteArray("Windows Registry Editor Version 5.00\r\n\r\n\"a\"=\"b\"\r\n") << 3 << "before any";
    // A CurrentUser file may hold only CurrentUser keys.
    QTest::newRow("key of the other root")
        << QByteArray("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n") << 3
        << "HKEY_LOCAL_MACHINE\\Software";
    QTest::newRow("key without ]") << head + "[HKEY_CURRENT_USER\\Software\r\n" << 4 << "]";
    // Two backslashes in a row make an empty key name.
    QTest::newRow("empty key name") << head + "[HKEY_CURRENT_USER\\Software\\\\Q]\r\n" << 4 << "empty name";
    // The bytes FF FE inside a UTF-8 file are not valid UTF-8.
    QTest::newRow("invalid UTF-8") << head + "\"a\"=\"\xff\xfe\"\r\n" << 4 << "UTF-8";
    // Windows keeps keys at most 512 levels below the root; a file nested far deeper once crashed the reader.
    QTest::newRow("key 513 levels deep")
        << head + "[HKEY_CURRENT_USER\\Software" + QByteArray("\\k").repeated(512) + "]\r\n\"a\"=\"b\"\r\n"
        << 4 << "513 levels deep";
    // Software plus 300000 parts make 300001 levels, and the error reports that exact depth.
    QTest::newRow("key 300,000 levels deep")
        << head + "[HKEY_CURRENT_USER\\Software" + QByteArray("\\k").repeated(300000) + "]\r\n\"a\"=\"b\"\r\n"
        << 4 << "300001 levels deep";
}

void tst_Registry::brokenFileIsBadDb()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QFETCH(QString, what);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeBytes(cuFile(dir), bytes));
    FileRegistry registry(dir.path());
    const QString key = QStringLiteral("Software\\Q");
    QString name;
    RegValue value;
    const RegValue text = RegValue::fromString(QStringLiteral("new"));

    // Every call, read or write, must report BadDb on the same broken file.
    const QList<std::pair<const char *, long>> results {
        {"openKey read", registry.openKey(RegRoot::CurrentUser, key, RegAccess::Read)},
        {"openKey full", registry.openKey(RegRoot::CurrentUser, key, RegAccess::Full)},
        {"enumSubkey", registry.enumSubkey(RegRoot::CurrentUser, QStringLiteral("Software"), 0, &name)},
        {"queryValue", registry.queryValue(RegRoot::CurrentUser, key, QStringLiteral("a"), &value)},
        {"createKey", registry.createKey(RegRoot::CurrentUser, QStringLiteral("Software\\New"))},
        {"setValue", registry.setValue(RegRoot::CurrentUser, key, QStringLiteral("a"), text)},
        {"deleteValue", registry.deleteValue(RegRoot::CurrentUser, key, QStringLiteral("a"))},
        {"deleteKeyTree", registry.deleteKeyTree(RegRoot::CurrentUser, key)},
    };
    for (const auto &[call, result] : results)
        QVERIFY2(result == RegResult::BadDb, call);

    // The list calls run left to right, so this is the error of deleteKeyTree; it names the file
    // with native separators, the line and the offending text.
    const QString error = registry.lastErrorText();
    QVERIFY2(error.contains(QDir::toNativeSeparators(cuFile(dir))), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("line %1:").arg(line)), qPrintable(error));
    QVERIFY2(error.contains(what), qPrintable(error));
    // The broken file is never rewritten.
    QCOMPARE(readBytes(cuFile(dir)), bytes);

    // The other root is its own file and works.
    QCOMPARE(registry.createKey(RegRoot::LocalMachine, key), RegResult::Success);
    // Once the file is mended, the root works again without a new object.
    QVERIFY(writeBytes(cuFile(dir),
                       "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Q]\r\n"));
    // The file is read again on this call, so the mended content works without a new object.
    QCOMPARE(registry.openKey(RegRoot::CurrentUser, key, RegAccess::Full), RegResult::Success);
}

void tst_Registry::invalidParameters()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FileRegistry registry(dir.path());
    // An empty part between backslashes, a leading backslash, a trailing backslash and a line
    // break are each refused.
    for (const char *path : {"Software\\\\Q", "\\Software", "Software\\", "Soft\nware"})
        QVERIFY2(registry.createKey(RegRoot::CurrentUser, QString::fromLatin1(path))
                     == RegResult::InvalidParameter,
                 path);
    QCOMPARE(registry.createKey(RegRoot::CurrentUser, qzKey), RegResult::Success);
    QCOMPARE(
        registry.setValue(RegRoot::CurrentUser, qzKey, QStringLiteral("two\nlines"), RegValue::fromDword(1)),
        RegResult::InvalidParameter);
    // A negative index is refused even with a null name pointer.
    QCOMPARE(registry.enumSubkey(RegRoot::CurrentUser, QStringLiteral("Software"), -1, nullptr),
             RegResult::InvalidParameter);
    // The empty path is the root itself, which cannot be deleted; its subkeys remain, as the next
    // check shows.
    QCOMPARE(registry.deleteKeyTree(RegRoot::CurrentUser, QString()), RegResult::InvalidParameter);
    QCOMPARE(subkeys(registry, RegRoot::CurrentUser, QString()), QStringList {QStringLiteral("Software")});
    // The refused value name with a line break never reached the file.
    QVERIFY(!fileText(cuFile(dir)).contains(QStringLiteral("lines")));
}

// The deepest key Windows allows is read, changed and written back; one level more cannot be created.
void tst_Registry::keys512LevelsDeep()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // 512 parts of k make a key exactly 512 levels deep below the root.
    QStringList parts(512, QStringLiteral("k"));
    const QString deepest = parts.join(QLatin1Char('\\'));
    QVERIFY(writeBytes(cuFile(dir),
                       "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\" + deepest.toLatin1()
                           + "]\r\n\"a\"=\"b\"\r\n"));
    FileRegistry registry(dir.path());
    QCOMPARE(textOf(registry, RegRoot::CurrentUser, deepest, QStringLiteral("a")), QStringLiteral("b"));
    QCOMPARE(registry.setValue(RegRoot::CurrentUser, deepest, QStringLiteral("c"), RegValue::fromString("d")),
             RegResult::Success);
    // A 513th level is refused as an invalid parameter, whereas a file holding one reads as BadDb.
    QCOMPARE(registry.createKey(RegRoot::CurrentUser, deepest + QStringLiteral("\\one more")),
             RegResult::InvalidParameter);

    FileRegistry again(dir.path());
    QCOMPARE(textOf(again, RegRoot::CurrentUser, deepest, QStringLiteral("c")), QStringLiteral("d"));
    // Nothing of the refused key reached the file.
    QVERIFY(!fileText(cuFile(dir)).contains(QStringLiteral("one more")));
}

void tst_Registry::registryDirectory_data()
{
    QTest::addColumn<QByteArray>("own"); // a null array leaves the variable unset
    QTest::addColumn<QByteArray>("xdg");
    QTest::addColumn<QString>("expected");

    const QString home = QDir::homePath() + QStringLiteral("/.config/Orlenquist/registry");
    // QUANDRIVOL_REGISTRY_DIR takes precedence over XDG_CONFIG_HOME and is used as given.
    QTest::newRow("own folder first") << QByteArray("/tmp/own") << QByteArray("/tmp/xdg") << "/tmp/own";
    // Below XDG_CONFIG_HOME the fixed registry subfolder is appended.
    QTest::newRow("config home") << QByteArray() << QByteArray("/tmp/xdg") << "/tmp/xdg/Orlenquist/registry";
    // An empty value counts as unset.
    QTest::newRow("empty own folder")
        << QByteArray("") << QByteArray("/tmp/xdg") << "/tmp/xdg/Orlenquist/registry";
    // With neither variable set, the folder below .config in the home folder is used.
    QTest::newRow("neither") << QByteArray() << QByteArray() << home;
    // A relative XDG_CONFIG_HOME is ignored, as if it were unset.
    QTest::newRow("relative config home") << QByteArray() << QByteArray("relative/config") << home;
}

void tst_Registry::registryDirectory()
{
    QFETCH(QByteArray, own);
    QFETCH(QByteArray, xdg);
    QFETCH(QString, expected);

    const QByteArray savedOwn = qgetenv("QUANDRIVOL_REGISTRY_DIR");
    const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
    // Set-but-empty and unset are different cases, so the saved value alone is not enough to
    // restore them.
    const bool hadOwn = qEnvironmentVariableIsSet("QUANDRIVOL_REGISTRY_DIR");
    const bool hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    // Restores both variables even when a comparison fails and returns early.
    auto restore = qScopeGuard([&] {
        hadOwn ? qputenv("QUANDRIVOL_REGISTRY_DIR", savedOwn) : qunsetenv("QUANDRIVOL_REGISTRY_DIR");
        hadXdg ? qputenv("XDG_CONFIG_HOME", savedXdg) : qunsetenv("XDG_CONFIG_HOME");
    });
    own.isNull() ? qunsetenv("QUANDRIVOL_REGISTRY_DIR") : qputenv("QUANDRIVOL_REGISTRY_DIR", own);
    xdg.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", xdg);

    QCOMPARE(platform::registryDirectory(), expected);
}

void tst_Registry::systemRegistryUsesInstallerReg()
{
    QTemporaryDir program;
    QTemporaryDir dir;
    QVERIFY(program.isValid() && dir.isValid());
    QVERIFY(writeBytes(program.filePath(QStringLiteral("installer.reg")),
                       "Windows Registry Editor Version "
                       "5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Orlenquist\\Quandrivol]\r\n"
                       "\"install_type\"=\"Win\"\r\n"));
    const QByteArray saved = qgetenv("QUANDRIVOL_REGISTRY_DIR");
    const bool had = qEnvironmentVariableIsSet("QUANDRIVOL_REGISTRY_DIR");
    auto restore = qScopeGuard(
        [&] { had ? qputenv("QUANDRIVOL_REGISTRY_DIR", saved) : qunsetenv("QUANDRIVOL_REGISTRY_DIR"); });
    const QString folder = dir.filePath(QStringLiteral("registry"));
    qputenv("QUANDRIVOL_REGISTRY_DIR", QFile::encodeName(folder));

    // makeSystemRegistry takes the program folder, seeds LocalMachine from the installer.reg found
    // there, and keeps its files in the folder named by the variable.
    const std::unique_ptr<Registry> registry = makeSystemRegistry(program.path());
    QCOMPARE(textOf(*registry, RegRoot::LocalMachine, qzKey, QStringLiteral("install_type")),
             QStringLiteral("Win"));
    // The registry folder did not exist before; reading LocalMachine created it with the seed
    // copy.
    QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("HKEY_LOCAL_MACHINE.reg"))));
}

void tst_Registry::installerRegFromBuildIsReadable()
{
    // ctest names the program folder; run by hand, the test finds it beside its own folder.
    QString programDir = qEnvironmentVariable("QZ_PROGRAM_DIR");
    // Without the variable, the bin folder beside the test's own folder is used.
    if (programDir.isEmpty())
        programDir = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FileRegistry registry(dir.path(), programDir + QStringLiteral("/installer.reg"));

    QCOMPARE(textOf(registry, RegRoot::LocalMachine, qzKey, QStringLiteral("install_type")),
             QStringLiteral("Win"));
    const QString date = textOf(registry, RegRoot::LocalMachine, qzKey, QStringLiteral("install_date"));
    // Only the form is checked: two digits, two digits and four digits separated by '/'.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$")).match(date).hasMatch(),
             qPrintable(date));
    // app_path is the program folder with a trailing separator, in native form.
    QCOMPARE(textOf(registry, RegRoot::LocalMachine, qzKey, QStringLiteral("app_path")),
             QDir::toNativeSeparators(programDir + QLatin1Char('/')));
}

QTEST_GUILESS_MAIN(tst_Registry)
#include "tst_registry.moc"
