/*
 * Drives removeConduit against a temporary file-backed registry and a temporary folder named by
 * the Core Path value, then checks the exit code, the messages shown, whether the library file
 * survives and what the registry holds afterwards. init builds a fresh rig, folder and library for
 * each test, and cleanup fails the test if any scripted message went unshown before it drops the
 * rig. Helpers seed the Core Path value and numbered Application slots, and read keys back as a
 * fixed list of named values or as a full recursive dump. The tests cover which slot goes and how
 * the last slot fills the gap, the single-key layout chosen by the executable's version resource,
 * creator IDs, answering No, and failures that must leave the store file byte-for-byte unchanged.
 */
#include "ConduitUninstaller.h"
#include "UninstallerRig.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

using namespace platform;
using uninstallers::removeConduit;
namespace ExitCode = uninstallers::ExitCode;

namespace {

// Caption given to every run; each expected message must carry it to match.
const QString kCaption = QStringLiteral("ZELKREMCOND");
// The two settings roots; secondSettingsRootIsUsedWhenTheFirstIsMissing seeds only the second to
// show it is consulted when the first is absent.
const QString kUsRobotics = QStringLiteral("Software\\U.S. Robotics\\Pilot Desktop");
const QString kPalmComputing = QStringLiteral("Software\\Palm Computing\\Pilot Desktop");
constexpr quint32 kZelk = 0x5a454c4b; // "ZELK", first character in the most significant byte
// The packed form of "QVTR", matching the creatorIds table of the command-line test.
constexpr quint32 kQvtr = 0x51565452;
constexpr quint32 kOther = 0x4f544852; // "OTHR"
constexpr auto CU = RegRoot::CurrentUser;

// Key of numbered slot i under a settings root; for example, slotKey(3) is the first root followed
// by \Application3.
QString slotKey(int i, const QString &root = kUsRobotics)
{
    return root + QStringLiteral("\\Application") + QString::number(i);
}

} // namespace

class tst_ConduitUninstaller : public QObject
{
    Q_OBJECT
private:
    // Rebuilt in init and released in cleanup, so no registry content or folder carries over
    // between tests.
    std::unique_ptr<UninstallerRig> m_rig;
    QString m_hotSync; // the HotSync folder (local path)
    QString m_library; // the conduit library as the installer left it

    // The HotSync settings root with its folder; "HotSync.exe" copied from a fixture unless empty.
    void seedHotSync(const QString &hotSyncFixture = QString(), const QString &root = kUsRobotics)
    {
        // Without this Path value the uninstaller cannot find its folder, as noHotSyncFolder
        // shows.
        m_rig->setText(CU, root + QStringLiteral("\\Core"), QStringLiteral("Path"), m_hotSync);
        if (!hotSyncFixture.isEmpty())
            QVERIFY(QFile::copy(fixturePath(hotSyncFixture), m_hotSync + QStringLiteral("/HotSync.exe")));
    }

    // A numbered slot with every value; n makes its values its own.
    void seedSlot(int i, quint32 creator, bool withOptional = true, const QString &root = kUsRobotics)
    {
        // Integrate, Priority and DateFormat are derived from i (slot 2 gets 2, 12 and 102), so
        // after a move the values show which slot they came from.
        const QString key = slotKey(i, root);
        const QString n = QString::number(i);
        m_rig->setText(CU, key, QStringLiteral("Conduit"),
                       QStringLiteral("cond") + n + QStringLiteral(".dll"));
        m_rig->setNumber(CU, key, QStringLiteral("Creator"), creator);
        m_rig->setText(CU, key, QStringLiteral("Remote0"), QStringLiteral("remote") + n);
        m_rig->setText(CU, key, QStringLiteral("Directory"), QStringLiteral("dir") + n);
        m_rig->setText(CU, key, QStringLiteral("File0"), QStringLiteral("file") + n);
        m_rig->setNumber(CU, key, QStringLiteral("Integrate"), quint32(i));
        m_rig->setText(CU, key, QStringLiteral("Module"), QStringLiteral("module") + n);
        m_rig->setText(CU, key, QStringLiteral("Name"), QStringLiteral("name ") + n);
        m_rig->setNumber(CU, key, QStringLiteral("Priority"), quint32(i + 10));
        // Without these two values, values() reports nine names for the slot instead of eleven.
        if (withOptional) {
            m_rig->setText(CU, key, QStringLiteral("OutputDirectory"), QStringLiteral("out") + n);
            m_rig->setNumber(CU, key, QStringLiteral("DateFormat"), quint32(i + 100));
        }
    }

    // name=type:value lines of every value of a key, in name order.
    QStringList values(const QString &key)
    {
        QStringList result;
        // The list includes Extra, which seedSlot never writes, so an Extra left over from a
        // removed slot shows up in a comparison; absent names are skipped.
        for (const char *name : {"Conduit", "Creator", "DateFormat", "Directory", "Extra", "File0",
                                 "Integrate", "Module", "Name", "OutputDirectory", "Priority", "Remote0"}) {
            RegValue value;
            if (m_rig->registry.queryValue(CU, key, QString::fromLatin1(name), &value) != RegResult::Success)
                continue;
            // DWORDs are shown in decimal and every other type as text, and the type number is
            // kept in the line, so a changed type is caught too.
            const QString shown
                = value.type == RegType::Dword ? QString::number(value.dword()) : value.text();
            result << QStringLiteral("%1=%2:%3").arg(QLatin1String(name)).arg(int(value.type)).arg(shown);
        }
        return result;
    }

    // Every value (name, type, bytes) and subkey below key, in the order the store enumerates them.
    QStringList tree(const QString &key, const QString &shownAs = QString())
    {
        QStringList lines;
        QString name;
        // Values come first, then each subkey recursively, with every line prefixed by its path
        // relative to the starting key; enumeration stops at the first index that does not
        // succeed.
        for (int i = 0; m_rig->registry.enumValue(CU, key, i, &name) == RegResult::Success; ++i) {
            RegValue value;
            // A listed value that cannot be read replaces the dump of that key with a single line,
            // so any comparison against it fails.
            if (m_rig->registry.queryValue(CU, key, name, &value) != RegResult::Success)
                return {QStringLiteral("unreadable value ") + name};
            // Data is compared as hex bytes, so terminators and binary content must match exactly,
            // not just the readable text.
            lines << QStringLiteral("%1|%2=%3:%4")
                         .arg(shownAs, name, QString::number(int(value.type)),
                              QString::fromLatin1(value.data.toHex()));
        }
        for (int i = 0; m_rig->registry.enumSubkey(CU, key, i, &name) == RegResult::Success; ++i)
            lines << tree(key + QLatin1Char('\\') + name, shownAs + QLatin1Char('\\') + name);
        return lines;
    }

    int run(const QStringList &args) { return m_rig->run(removeConduit, args, kCaption); }

    // The library as the messages name it: the folder, the separator of this system, the name.
    QString libraryInMessages() const { return m_hotSync + QStringLiteral("/Zelkcn20.dll"); }

private slots:
    void init()
    {
        m_rig = std::make_unique<UninstallerRig>();
        // Characters that a format string would take as directives must come out as they are; a backslash
        // is part of a folder's name here.
        m_hotSync = m_rig->folder(QStringLiteral("Palm %s%n%d \\ 2"));
        // The Palm installer copies it in this case; Windows matches names without regard to case.
        m_library = m_hotSync + QStringLiteral("/ZELKcn20.dll");
        // The library must exist before every run, because the tests check whether it is deleted
        // or survives.
        QVERIFY(UninstallerRig::writeFile(m_library, "conduit"));
    }
    void cleanup()
    {
        // Fails the test if any scripted message was not shown, then drops the rig and its
        // temporary folder.
        m_rig->verifyMessagesShown();
        m_rig.reset();
    }

    // Slot 1 holds our creator; keepdll keeps the library and silent shows nothing, while slot 0,
    // with another creator, stays.
    void keepDllAndSilentRemoveTheSlotQuietly()
    {
        seedHotSync();
        seedSlot(0, kOther);
        seedSlot(1, kZelk);
        // Both switches are honoured together whatever their case and whether they start with - or
        // /.
        QCOMPARE(run({"-keepdll", "/SILENT"}), ExitCode::Done);
        QVERIFY(QFile::exists(m_library));
        QVERIFY(!m_rig->keyExists(CU, slotKey(1)));
        QVERIFY(m_rig->keyExists(CU, slotKey(0)));
        QVERIFY(m_rig->ui.shown.isEmpty());
    }

    // Without silent, the Yes/No question comes before any change and the information message
    // comes after it; both the library file and slot 0 are removed.
    void removalAsksFirstThenReports()
    {
        seedHotSync();
        seedSlot(0, kZelk);
        m_rig->ui.expectMessage("Are you sure you want to remove the ZELK conduit?", kCaption,
                                MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::Yes);
        m_rig->ui.expectMessage("The ZELK conduit has been removed.", kCaption, MsgButtons::OK,
                                MsgIcon::Information);
        QCOMPARE(run({}), ExitCode::Done);
        QVERIFY(!QFile::exists(m_library));
        QVERIFY(!m_rig->keyExists(CU, slotKey(0)));
    }

    // Slot 3 is the last slot, so removing it leaves no gap, and slots 0 to 2 keep every named
    // value.
    void lastSlotIsDeletedAndNothingMoves()
    {
        seedHotSync();
        for (int i = 0; i < 3; ++i)
            seedSlot(i, kOther);
        seedSlot(3, kZelk);
        const QStringList before[] = {values(slotKey(0)), values(slotKey(1)), values(slotKey(2))};
        QCOMPARE(run({"-silent"}), ExitCode::Done);
        QVERIFY(!m_rig->keyExists(CU, slotKey(3)));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(values(slotKey(i)), before[i]);
    }

    void lastSlotMovesIntoTheGap_data()
    {
        QTest::addColumn<bool>("lastHasOptional");
        QTest::newRow("last slot with OutputDirectory and DateFormat") << true;
        QTest::newRow("last slot without them") << false;
    }
    // Removing slot 2 of six (0 to 5) leaves a gap: the last slot, 5, must be copied into key 2
    // with all its values and subkeys and then deleted, and the other slots must stay unchanged.
    void lastSlotMovesIntoTheGap()
    {
        QFETCH(bool, lastHasOptional);
        seedHotSync();
        // Slot 2 is ours; slot 5, the last, lacks OutputDirectory and DateFormat when the row says
        // so.
        for (int i = 0; i < 6; ++i)
            seedSlot(i, i == 2 ? kZelk : kOther, i != 5 || lastHasOptional);
        // A value of the removed slot that the moved one lacks must not survive in the fresh slot.
        m_rig->setText(CU, slotKey(2), QStringLiteral("Extra"), QStringLiteral("of the removed conduit"));
        // The moved conduit's own values of every type, and its subkeys, belong to its program.
        const QString five = slotKey(5);
        // An empty name addresses the key's default value.
        QCOMPARE(m_rig->registry.setValue(CU, five, "", RegValue::fromString("default value")),
                 RegResult::Success);
        QCOMPARE(
            m_rig->registry.setValue(CU, five, "Path", RegValue::fromString("%HOME%\\x", RegType::ExpandSz)),
            RegResult::Success);
        QCOMPARE(m_rig->registry.setValue(CU, five, "Names", RegValue::fromMultiString({"a", "b"})),
                 RegResult::Success);
        QCOMPARE(m_rig->registry.setValue(CU, five, "Blob", RegValue::fromBinary(QByteArray("\0\1\xff", 3))),
                 RegResult::Success);
        // A type with no named constant and eight data bytes must be copied as raw data.
        QCOMPARE(
            m_rig->registry.setValue(CU, five, "Quad", {RegType(11), QByteArray("\1\2\3\4\5\6\7\x08", 8)}),
            RegResult::Success);
        // A string value whose bytes do not end in a terminator must be copied unchanged, not
        // rewritten.
        QCOMPARE(m_rig->registry.setValue(CU, five, "NoNul", {RegType::Sz, QByteArray("a\0b\0", 4)}),
                 RegResult::Success);
        m_rig->setText(CU, five + "\\Settings", "Kept", "with its key");
        m_rig->setNumber(CU, five + "\\Settings\\Deeper", "Level", 2);
        QCOMPARE(m_rig->registry.createKey(CU, five + "\\Empty"), RegResult::Success);
        const QStringList lastTree = tree(five);
        // 9 or 11 seeded values, plus the 6 set above, plus 2 in the subkeys give 17 or 19 lines;
        // the empty subkey adds no line.
        QCOMPARE(lastTree.size(), (lastHasOptional ? 11 : 9) + 6 + 2);
        const QStringList last = values(slotKey(5));
        const QStringList others[]
            = {values(slotKey(0)), values(slotKey(1)), values(slotKey(3)), values(slotKey(4))};
        QCOMPARE(last.size(), lastHasOptional ? 11 : 9);

        QCOMPARE(run({"-silent"}), ExitCode::Done);
        QCOMPARE(values(slotKey(2)), last); // same names, types (1 = REG_SZ, 4 = REG_DWORD) and values
        // The full dump, including hex data and subkeys, must equal the one taken from slot 5
        // before the run.
        QCOMPARE(tree(slotKey(2)), lastTree);
        // An empty key produces no line in the dump, so its move is checked separately.
        QVERIFY(m_rig->keyExists(CU, slotKey(2) + "\\Empty"));
        QVERIFY(!m_rig->keyExists(CU, slotKey(5)));
        QCOMPARE(values(slotKey(0)), others[0]);
        QCOMPARE(values(slotKey(1)), others[1]);
        QCOMPARE(values(slotKey(3)), others[2]);
        QCOMPARE(values(slotKey(4)), others[3]);
        RegValue conduit;
        QCOMPARE(m_rig->registry.queryValue(CU, slotKey(2), "Conduit", &conduit), RegResult::Success);
        QVERIFY(conduit.data.endsWith(QByteArray(2, '\0'))); // written with its terminating NUL
    }

    // The last slot is read before anything is deleted: one that cannot be copied leaves the numbering whole.
    void lastSlotThatCannotBeCopiedChangesNothing()
    {
        seedHotSync();
        for (int i = 0; i < 4; ++i)
            seedSlot(i, i == 1 ? kZelk : kOther);
        // With Module gone, the last slot (3) is expected to be refused for copying, and the run
        // must fail before slot 1 is deleted.
        QCOMPARE(m_rig->registry.deleteValue(CU, slotKey(3), "Module"), RegResult::Success);
        const QByteArray before = m_rig->registryFile(CU);
        m_rig->ui.expectMessage("Unable to copy the last conduit registry key", kCaption, MsgButtons::OK,
                                MsgIcon::Critical);
        QCOMPARE(run({"-silent"}), ExitCode::Failed);
        // The store file is byte-for-byte the same, so not even slot 1, which matched, was
        // deleted.
        QCOMPARE(m_rig->registryFile(CU), before);
    }

    void nothingToRemove_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("withSlots");
        QTest::addColumn<QString>("message"); // empty: none
        QTest::newRow("no slot 0") << QStringList {"-keepdll"} << false
                                   << "There is no ZELK conduit registry key to remove";
        QTest::newRow("no slot 0, silent") << QStringList {"-keepdll", "-silent"} << false << QString();
        // Slots exist, but none carries QVTR; the message still names ZELK.
        QTest::newRow("no slot of ours; the text names ZELK whatever the ID")
            << QStringList {"-keepdll", "-creatorid", "QVTR"} << true
            << "There is no ZELK conduit registry key to remove";
    }
    void nothingToRemove()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, withSlots);
        QFETCH(QString, message);
        seedHotSync();
        if (withSlots) {
            seedSlot(0, kZelk);
            seedSlot(1, kOther);
        }
        const QByteArray before = m_rig->registryFile(CU);
        // The question names the requested ID and comes before the search, so it is expected
        // whenever silent is absent.
        if (!args.contains("-silent")) {
            const QString name = args.contains("QVTR") ? "QVTR" : "ZELK";
            m_rig->ui.expectMessage("Are you sure you want to remove the " + name + " conduit?", kCaption,
                                    MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::Yes);
        }
        if (!message.isEmpty())
            m_rig->ui.expectMessage(message, kCaption, MsgButtons::OK, MsgIcon::Information);
        // Finding nothing is not a failure: the exit code is Done and the store stays unchanged.
        QCOMPARE(run(args), ExitCode::Done);
        QCOMPARE(m_rig->registryFile(CU), before);
    }

    // Slots 0 to 199 carry another creator and ours is at 200, beyond the search, so the run gives
    // up; that message appears even under silent, and nothing changes.
    void twoHundredSlotsWithoutOursGiveUpEvenWhenSilent()
    {
        // Written as one file: two hundred calls would each rewrite the store.
        QByteArray store = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\"
            + kUsRobotics.toUtf8() + "\\Core]\r\n\"Path\"=\"" + m_hotSync.toUtf8() + "\"\r\n";
        for (int i = 0; i < 200; ++i) {
            store += "\r\n[HKEY_CURRENT_USER\\" + slotKey(i).toUtf8()
                + "]\r\n\"Creator\"=dword:" + QByteArray::number(kOther, 16) + "\r\n";
        }
        // Written directly to the store's current-user file, replacing it; this must happen before
        // seedSlot adds slot 200 through the registry.
        QVERIFY(UninstallerRig::writeFile(m_rig->dir.filePath("registry/HKEY_CURRENT_USER.reg"), store));
        seedSlot(200, kZelk); // beyond the 200 slots searched
        const QByteArray before = m_rig->registryFile(CU);
        m_rig->ui.expectMessage("Gaveup looking for the ZELK conduit registry key", kCaption, MsgButtons::OK,
                                MsgIcon::Information);
        QCOMPARE(run({"-silent", "-keepdll"}), ExitCode::Done);
        QCOMPARE(m_rig->registryFile(CU), before);
    }

    // The ID on the command line selects the slot: slot 1, with QVTR, is removed, while slot 0
    // keeps its ZELK Creator.
    void creatorIdWithSilentRemovesThatConduit()
    {
        seedHotSync();
        seedSlot(0, kZelk);
        seedSlot(1, kQvtr);
        QCOMPARE(run({"-creatorid", "QVTR", "-silent"}), ExitCode::Done);
        QVERIFY(m_rig->ui.shown.isEmpty());
        // Expected as type 4 followed by the ZELK number in decimal, the format values() gives
        // DWORDs.
        QCOMPARE(values(slotKey(0)).filter("Creator=").value(0), QStringLiteral("Creator=4:%1").arg(kZelk));
        QVERIFY(!m_rig->keyExists(CU, slotKey(1)));
    }

    void invalidCreatorIdChangesNothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("three characters") << QStringList {"-creatorid", "QVT"};
        QTest::newRow("five characters") << QStringList {"-creatorid", "QVTRS", "-silent"};
        QTest::newRow("no ID after the switch") << QStringList {"-silent", "-creatorid"};
        QTest::newRow("not ASCII") << QStringList {"/creatorid", QString::fromUtf8("QV\xc3\x84R")};
    }
    // Each bad ID is reported as an error with no question first, even without silent, and neither
    // the library nor the store changes.
    void invalidCreatorIdChangesNothing()
    {
        QFETCH(QStringList, args);
        seedHotSync();
        seedSlot(0, kZelk);
        const QByteArray before = m_rig->registryFile(CU);
        m_rig->ui.expectMessage("The creator ID must be exactly four printable ASCII characters, without a "
                                "backslash. Nothing was removed.",
                                kCaption, MsgButtons::OK, MsgIcon::Critical);
        QCOMPARE(run(args), ExitCode::Failed);
        QVERIFY(QFile::exists(m_library));
        QCOMPARE(m_rig->registryFile(CU), before);
    }

    void readOnlyLibraryStopsBeforeTheRegistry_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("asking: the question comes first") << QStringList();
        QTest::newRow("silent: errors still appear") << QStringList {"-silent"};
    }
    // The library is made read-only so deleting it fails; the error appears even under silent, and
    // the store stays unchanged, showing that the library goes before any key.
    void readOnlyLibraryStopsBeforeTheRegistry()
    {
        QFETCH(QStringList, args);
        // Trailing backslashes, blanks, tabs, line ends and quotes of the folder are not part of it.
        m_rig->setText(CU, kUsRobotics + "\\Core", "Path", m_hotSync + "\\\" \t\r\n\\");
        seedSlot(0, kZelk);
        QVERIFY(QFile::setPermissions(m_library, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QByteArray before = m_rig->registryFile(CU);
        const QString library = libraryInMessages();
        if (args.isEmpty())
            m_rig->ui.expectMessage("Are you sure you want to remove the ZELK conduit?", kCaption,
                                    MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::Yes);
        // The message names the library twice, with \r\n\n between its two sentences.
        m_rig->ui.expectMessage("Unable to delete " + library + ", error 5\r\n\nIf " + library
                                    + " is set to read-only, please change it to read-write.",
                                kCaption, MsgButtons::OK, MsgIcon::Critical);
        QCOMPARE(run(args), ExitCode::Failed);
        QVERIFY(QFile::exists(m_library));
        QCOMPARE(m_rig->registryFile(CU), before);
    }

    // The question comes before any change: No leaves HotSync with its conduit and the conduit's library.
    void answeringNoChangesNothing_data()
    {
        QTest::addColumn<QString>("hotSync");
        QTest::newRow("numbered slots") << "hotsync_product1_file4.exe";
        QTest::newRow("single key") << "hotsync_product2_file1.exe";
    }
    // In both layouts, answering No gives Declined and leaves the library and the store as they
    // were.
    void answeringNoChangesNothing()
    {
        QFETCH(QString, hotSync);
        seedHotSync(hotSync);
        seedSlot(0, kZelk);
        // A single key for ZELK exists alongside slot 0, so either layout has something it could
        // remove.
        m_rig->setText(CU, kUsRobotics + "\\ApplicationZELK", "Conduit", "Zelkcn20.dll");
        const QByteArray before = m_rig->registryFile(CU);
        m_rig->ui.expectMessage("Are you sure you want to remove the ZELK conduit?", kCaption,
                                MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::No);
        QCOMPARE(run({}), ExitCode::Declined);
        QVERIFY(QFile::exists(m_library));
        QCOMPARE(m_rig->registryFile(CU), before);
    }

    void noHotSyncFolder_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("path"); // the Core "Path" value; null: none
        QTest::newRow("no settings root") << QStringList() << QString();
        // An empty Path counts as no folder even when keepdll means the library need not be
        // deleted.
        QTest::newRow("empty path, keepdll: found missing after the question")
            << QStringList {"-keepdll", "-silent"} << QString("");
        QTest::newRow("only quotes and blanks") << QStringList() << QString("\" \"");
        // A Path of 512 characters is treated the same as a missing one.
        QTest::newRow("longer than the 512-character buffer")
            << QStringList() << QString(512, QLatin1Char('x'));
    }
    void noHotSyncFolder()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, path);
        if (!path.isNull())
            m_rig->setText(CU, kUsRobotics + "\\Core", "Path", path);
        m_rig->ui.expectMessage("Unable to locate the PalmPilot install directory", kCaption, MsgButtons::OK,
                                MsgIcon::Critical);
        QCOMPARE(run(args), ExitCode::Failed);
        // The library survives every row, because the run stops before touching files.
        QVERIFY(QFile::exists(m_library));
    }

    // With the first root absent, the Core Path and slot 0 under the second root are used, and
    // both the library and slot 0 are removed.
    void secondSettingsRootIsUsedWhenTheFirstIsMissing()
    {
        seedHotSync(QString(), kPalmComputing);
        seedSlot(0, kZelk, true, kPalmComputing);
        QCOMPARE(run({"-silent"}), ExitCode::Done);
        QVERIFY(!QFile::exists(m_library));
        QVERIFY(!m_rig->keyExists(CU, slotKey(0, kPalmComputing)));
    }

    // The product version of HotSync.exe chooses between the single key and the numbered slots.
    void hotSyncVersionChoosesTheLayout_data()
    {
        QTest::addColumn<QString>("hotSync");
        QTest::addColumn<bool>("singleKey");
        QTest::newRow("product 2.0 (file 1.9)") << "hotsync_product2_file1.exe" << true;
        QTest::newRow("product 3.0, 64-bit") << "hotsync_product3_pe32plus.exe" << true;
        QTest::newRow("product 1.1 (file 4.0)") << "hotsync_product1_file4.exe" << false;
        QTest::newRow("no version resource") << "hotsync_no_version.exe" << false;
        // A version resource in a truncated file is still read, but a section that points past the
        // image falls back to numbered slots.
        QTest::newRow("product 2.0, cut short") << "hotsync_product2_cut.exe" << true;
        QTest::newRow("product 2.0, section past the image")
            << "hotsync_product2_section_past_image.exe" << false;
        QTest::newRow("not a program") << "hotsync_not_a_program.exe" << false;
        // Without the executable, the numbered slots are used.
        QTest::newRow("no HotSync.exe") << QString() << false;
    }
    // With the single-key layout, ApplicationZELK and its subkey go and slot 0 stays; otherwise
    // slot 0 goes and ApplicationZELK stays.
    void hotSyncVersionChoosesTheLayout()
    {
        QFETCH(QString, hotSync);
        QFETCH(bool, singleKey);
        seedHotSync(hotSync);
        m_rig->setText(CU, kUsRobotics + "\\ApplicationZELK", "Conduit", "Zelkcn20.dll");
        m_rig->setText(CU, kUsRobotics + "\\ApplicationZELK\\Sub", "Kept", "with its key");
        seedSlot(0, kZelk);
        QCOMPARE(run({"-silent"}), ExitCode::Done);
        QCOMPARE(m_rig->keyExists(CU, kUsRobotics + "\\ApplicationZELK"), !singleKey);
        QCOMPARE(m_rig->keyExists(CU, slotKey(0)), singleKey);
    }

    // Only a regular file is read, and of it only the bytes the headers name: a link to a device, a FIFO, a
    // folder and a huge sparse file are judged at once, as HotSync.exe of no known version.
    void hotSyncThatIsNoProgramFileIsRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("singleKey");
        QTest::newRow("link to /dev/zero") << "device" << false;
        QTest::newRow("FIFO") << "fifo" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("3 GB sparse file") << "sparse" << false;
        QTest::newRow("product 2.0 followed by a 3 GB hole") << "program+hole" << true;
    }
    // Each kind puts something other than a normal program file at the executable's path; only the
    // real program padded to 3 GB keeps its version and so chooses the single key.
    void hotSyncThatIsNoProgramFileIsRead()
    {
        QFETCH(QString, kind);
        QFETCH(bool, singleKey);
        seedHotSync();
        const QString exe = m_hotSync + QStringLiteral("/HotSync.exe");
        if (kind == "device") {
            QVERIFY(QFile::link("/dev/zero", exe));
        } else if (kind == "fifo") {
            // mkfifo returns 0 on success; since the FIFO has no writer, opening it for reading
            // would wait.
            QCOMPARE(::mkfifo(QFile::encodeName(exe).constData(), 0600), 0);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(exe));
        } else {
            if (kind == "program+hole")
                QVERIFY(QFile::copy(fixturePath("hotsync_product2_file1.exe"), exe));
            QFile file(exe);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Extends the file to 3 × 2^30 bytes; for the plain sparse row the file started empty,
            // so every byte lies past its written data.
            QVERIFY(file.resize(qint64(3) << 30));
        }
        m_rig->setText(CU, kUsRobotics + "\\ApplicationZELK", "Conduit", "Zelkcn20.dll");
        seedSlot(0, kZelk);
        QCOMPARE(run({"-silent"}), ExitCode::Done);
        QCOMPARE(m_rig->keyExists(CU, kUsRobotics + "\\ApplicationZELK"), !singleKey);
        QCOMPARE(m_rig->keyExists(CU, slotKey(0)), singleKey);
    }

    void singleKeyRunTwice()
    {
        seedHotSync("hotsync_product2_file1.exe");
        m_rig->setText(CU, kUsRobotics + "\\ApplicationQVTR", "Conduit", "Zelkcn20.dll");
        m_rig->setText(CU, kUsRobotics + "\\ApplicationZELK", "Conduit", "Zelkcn20.dll");
        // Run twice with QVTR: the first run removes the key, the second finds it already gone and
        // says so, and ApplicationZELK survives both runs.
        for (const char *message : {"The QVTR conduit has been removed.",
                                    "The QVTR conduit registry keys have already been removed"}) {
            m_rig->ui.expectMessage("Are you sure you want to remove the QVTR conduit?", kCaption,
                                    MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::Yes);
            m_rig->ui.expectMessage(message, kCaption, MsgButtons::OK, MsgIcon::Information);
            QCOMPARE(run({"-creatorid", "QVTR"}), ExitCode::Done);
            QVERIFY(!m_rig->keyExists(CU, kUsRobotics + "\\ApplicationQVTR"));
            QVERIFY(m_rig->keyExists(CU, kUsRobotics + "\\ApplicationZELK"));
        }
    }
};

QTEST_GUILESS_MAIN(tst_ConduitUninstaller)
#include "tst_conduituninstaller.moc"
