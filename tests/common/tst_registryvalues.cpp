/*
 * Tests ReadRegistryValue, WriteRegistryValue and CreateRegistryKey against a FileRegistry that
 * keeps each root in its own file inside a temporary folder. init builds a new folder, registry
 * and scripted services for every test, and cleanup deletes them in reverse order, so keys never
 * carry over between tests. Some checks go past the helpers to the registry's own queryValue,
 * setValue and openKey. These show raw stored types and bytes, or store types the helpers do not
 * write. Failures the helpers raise arrive as AppError exceptions carrying a number and a
 * description.
 */
#include "AppError.h"
#include "FileRegistry.h"
#include "RegistryValues.h"
#include "ScriptedUserServices.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

namespace {
// Every test uses this one key path under whichever root it tests.
const QString kKey = QStringLiteral("Software\\Orlenquist\\Quandrivol");
}

class tst_RegistryValues : public QObject
{
    Q_OBJECT
private:
    // Held by pointer so each test gets a new, empty folder; a plain member would last for the
    // whole class.
    QTemporaryDir *m_dir = nullptr;
    FileRegistry *m_registry = nullptr;
    ScriptedUserServices *m_ui = nullptr;
    ProgramValues m_program;

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        // The registry keeps its root files under this folder's path.
        m_registry = new FileRegistry(m_dir->path());
        m_ui = new ScriptedUserServices;
        m_program = ProgramValues();
        m_program.registry = m_registry;
        m_program.ui = m_ui;
    }
    void cleanup()
    {
        QString why;
        QVERIFY2(m_ui->allConsumed(&why), qPrintable(why));
        delete m_ui;
        // The registry is deleted before the folder that holds its files.
        delete m_registry;
        delete m_dir;
    }

    // Two different missing cases. A missing key gives the caller's default, or an empty string
    // when none is passed. An existing key without the value gives an empty QString even when a
    // default is passed.
    void missingKeyGivesTheDefaultMissingValueGivesEmpty()
    {
        const QVariant missingKey
            = ReadRegistryValue(m_program, RegRoot::CurrentUser, kKey, "data_path", "na");
        QCOMPARE(missingKey.toString(), QStringLiteral("na"));
        QCOMPARE(ReadRegistryValue(m_program, RegRoot::CurrentUser, kKey, "data_path").toString(), QString());
        CreateRegistryKey(m_program, RegRoot::CurrentUser, kKey);
        const QVariant missingValue
            = ReadRegistryValue(m_program, RegRoot::CurrentUser, kKey, "data_path", "na");
        // The type is checked as well, so the result is an empty string and not an invalid
        // QVariant.
        QCOMPARE(missingValue.typeId(), int(QMetaType::QString));
        QCOMPARE(missingValue.toString(), QString());
    }

    void textIsStoredWithItsTerminatingNulAndReadWithout()
    {
        CreateRegistryKey(m_program, RegRoot::CurrentUser, kKey);
        // A text value is stored as Sz, its data ending in two zero bytes; reading returns the
        // text without them.
        QVERIFY(WriteRegistryValue(m_program, RegRoot::CurrentUser, kKey, "data_path",
                                   QStringLiteral("C:\\Users\\me\\Documents\\Quandrivol\\")));
        RegValue raw;
        QCOMPARE(m_registry->queryValue(RegRoot::CurrentUser, kKey, "data_path", &raw), RegResult::Success);
        QCOMPARE(raw.type, RegType::Sz);
        QVERIFY(raw.data.endsWith(QByteArray(2, '\0')));
        QCOMPARE(ReadRegistryValue(m_program, RegRoot::CurrentUser, kKey, "data_path", "na").toString(),
                 QStringLiteral("C:\\Users\\me\\Documents\\Quandrivol\\"));
        // An empty text reads back empty, not as the default.
        QVERIFY(WriteRegistryValue(m_program, RegRoot::CurrentUser, kKey, "install_type", QString()));
        QCOMPARE(ReadRegistryValue(m_program, RegRoot::CurrentUser, kKey, "install_type", "na").toString(),
                 QString());
    }

    void typedValues()
    {
        CreateRegistryKey(m_program, RegRoot::CurrentUser, kKey);
        // 70000 does not fit in 16 bits, so this checks that an int comes back whole.
        QVERIFY(WriteRegistryValue(m_program, RegRoot::CurrentUser, kKey, "count", QVariant(int(70000))));
        QVERIFY(WriteRegistryValue(m_program, RegRoot::CurrentUser, kKey, "small",
                                   QVariant::fromValue(short(-2))));
        QVERIFY(
            WriteRegistryValue(m_program, RegRoot::CurrentUser, kKey, "flag", QVariant::fromValue(uchar(7))));
        QCOMPARE(ReadRegistryValue(m_program, RegRoot::CurrentUser, kKey, "count"), QVariant(int(70000)));
        // A short is read back as an int, with its sign kept.
        QCOMPARE(ReadRegistryValue(m_program, RegRoot::CurrentUser, kKey, "small"), QVariant(int(-2)));
        // A uchar comes back as a one-byte QByteArray, not as a number.
        QCOMPARE(ReadRegistryValue(m_program, RegRoot::CurrentUser, kKey, "flag"),
                 QVariant(QByteArray(1, '\x07')));

        // Stored through the registry directly, because the helpers do not write multi-strings.
        // Reading joins the parts with one nul character: "a", nul, "bc".
        QVERIFY(m_registry->setValue(RegRoot::CurrentUser, kKey, "list",
                                     RegValue::fromMultiString({QStringLiteral("a"), QStringLiteral("bc")}))
                == RegResult::Success);
        QCOMPARE(ReadRegistryValue(m_program, RegRoot::CurrentUser, kKey, "list").toString(),
                 QStringLiteral("a") + QChar(0) + QStringLiteral("bc"));
        QVERIFY(
            m_registry->setValue(RegRoot::CurrentUser, kKey, "path",
                                 RegValue::fromString(QStringLiteral("%ProgramFiles%\\X"), RegType::ExpandSz))
            == RegResult::Success);
        // An ExpandSz value reads back as its stored text, with the %...% name left as written.
        QCOMPARE(ReadRegistryValue(m_program, RegRoot::CurrentUser, kKey, "path").toString(),
                 QStringLiteral("%ProgramFiles%\\X"));
        // 3000 characters check that a long text round-trips whole.
        const QString longText(3000, QLatin1Char('z'));
        QVERIFY(WriteRegistryValue(m_program, RegRoot::CurrentUser, kKey, "long", longText));
        QCOMPARE(ReadRegistryValue(m_program, RegRoot::CurrentUser, kKey, "long").toString(), longText);
    }

    // A double has no supported stored type, so the write throws AppError 1001 instead of
    // returning false; QFAIL runs only if nothing was thrown.
    void unsupportedValueTypeRaises1001()
    {
        CreateRegistryKey(m_program, RegRoot::CurrentUser, kKey);
        try {
            WriteRegistryValue(m_program, RegRoot::CurrentUser, kKey, "date", QVariant(3.5));
            QFAIL("no error raised");
        } catch (const AppError &e) {
            QCOMPARE(e.number(), 1001);
            QCOMPARE(e.description(), QStringLiteral("Unsupported value type"));
        }
    }

    void writeToAMissingKeyGivesFalse()
    {
        // The key was never created, and writing into a missing key returns false.
        QVERIFY(!WriteRegistryValue(m_program, RegRoot::CurrentUser, kKey, "data_path", QStringLiteral("x")));
    }

    // The LocalMachine file is made read-only after one successful write. After that, creating a
    // subkey shows no message and throws nothing, but the subkey stays absent. A write returns
    // false, and the earlier value survives.
    void readOnlyRootRefusesCreationAndWrites()
    {
        CreateRegistryKey(m_program, RegRoot::LocalMachine, kKey);
        QVERIFY(WriteRegistryValue(m_program, RegRoot::LocalMachine, kKey, "install_type",
                                   QStringLiteral("Win")));
        const QString file = m_dir->filePath(FileRegistry::fileName(RegRoot::LocalMachine));
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        CreateRegistryKey(m_program, RegRoot::LocalMachine, kKey + QStringLiteral("\\Sub"));
        // FileNotFound on opening shows the subkey was not created.
        QCOMPARE(m_registry->openKey(RegRoot::LocalMachine, kKey + QStringLiteral("\\Sub"), RegAccess::Read),
                 RegResult::FileNotFound);
        QVERIFY(!WriteRegistryValue(m_program, RegRoot::LocalMachine, kKey, "install_type",
                                    QStringLiteral("Palm")));
        QCOMPARE(ReadRegistryValue(m_program, RegRoot::LocalMachine, kKey, "install_type").toString(),
                 QStringLiteral("Win"));
    }

    // Writes the CurrentUser root file by hand with a line that is neither a key header, a value
    // nor blank, so loading the store fails.
    void unreadableStoreRaisesAClearError()
    {
        const QString file = m_dir->filePath(FileRegistry::fileName(RegRoot::CurrentUser));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The bad line is the file's fourth, which is why the description must contain a 4.
        f.write("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\nthis is not a "
                "value\r\n");
        f.close();
        try {
            ReadRegistryValue(m_program, RegRoot::CurrentUser, kKey, "data_path");
            QFAIL("no error raised");
        } catch (const AppError &e) {
            // 1009 is the number for a store that cannot be read, and the description names the
            // file.
            QCOMPARE(e.number(), 1009);
            QVERIFY2(e.description().contains(FileRegistry::fileName(RegRoot::CurrentUser)),
                     qPrintable(e.description()));
            QVERIFY2(e.description().contains(QLatin1Char('4')), qPrintable(e.description()));
        }
    }
};

// No window system is needed; messages go through the scripted services.
QTEST_GUILESS_MAIN(tst_RegistryValues)
#include "tst_registryvalues.moc"
