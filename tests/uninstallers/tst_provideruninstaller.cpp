/*
 * Tests removeProvider through UninstallerRig, which supplies a registry, an icon folder and
 * scripted message boxes. Each test seeds providers with seedProvider, sometimes adds partnership
 * object keys, and scripts the expected messages with their answers on m_rig->ui. It then calls
 * run with command-line arguments and checks the exit code, which keys and icon files remain, and
 * in some tests that the registry files are byte for byte equal to earlier snapshots. init builds
 * a fresh rig for every test, and cleanup checks the shown messages before dropping it.
 */
#include "ProviderUninstaller.h"
#include "UninstallerRig.h"

#include <QFile>
#include <QTest>

using namespace platform;
using uninstallers::removeProvider;
namespace ExitCode = uninstallers::ExitCode;

namespace {

// Caption that run hands to removeProvider and that every expected message must carry.
const QString kCaption = QStringLiteral("ZELKREMAS");
// Machine-wide key under which each provider has a subkey named ZELK_ followed by the provider's
// name.
const QString kObjects
    = QStringLiteral("SOFTWARE\\MicroSoft\\Windows CE Services\\Services\\Synchronization\\Objects");
// Per-user vendor key with one Application<name> subkey per provider; the parent itself must
// survive removal.
const QString kVendor = QStringLiteral("SOFTWARE\\ZELKsoft\\ActiveSync");
const QString kPartners = QStringLiteral("SOFTWARE\\MicroSoft\\Windows CE Services\\Partners");
// Short names for the two registry roots used throughout the tests.
constexpr auto CU = RegRoot::CurrentUser;
constexpr auto LM = RegRoot::LocalMachine;

// partnerObject("P2", "ZELK_ZELK") gives kPartners +
// "\P2\Services\Synchronization\Objects\ZELK_ZELK", a provider's object key inside one
// partnership.
QString partnerObject(const QString &partnership, const QString &object)
{
    return kPartners + "\\" + partnership + "\\Services\\Synchronization\\Objects\\" + object;
}

} // namespace

class tst_ProviderUninstaller : public QObject
{
    Q_OBJECT
private:
    // Recreated in init for every test, so no registry content or file carries over from one test
    // to the next.
    std::unique_ptr<UninstallerRig> m_rig;
    // The folder name holds a blank and percent sequences, so every icon path the uninstaller
    // reads contains them too.
    QString m_icons; // folder of the icon files (local path)

    // The provider of the given name registered as the Windows Mobile installation leaves it, with an
    // icon file, and two other providers beside it.
    QString seedProvider(const QString &name, const QString &iconSuffix = QStringLiteral(",0"))
    {
        // For "ZELK" the icon file is m_icons + "/ZELKSync.dll".
        const QString icon = m_icons + "/" + name + "Sync.dll";
        // QVERIFY returns from the function it is in, and that function must return void; the
        // lambda provides one, so seedProvider can still return the icon path.
        [&] { QVERIFY(UninstallerRig::writeFile(icon, "icon")); }();
        // With the default suffix the value reads "<icon>,0"; the data rows of
        // removesEverythingOfTheProviderOnly vary the suffix to check that the file is found
        // anyway.
        m_rig->setText(LM, kObjects + "\\ZELK_" + name, "DefaultIcon", icon + iconSuffix);
        m_rig->setText(LM, kObjects + "\\ZELK_" + name, "Display Name", name);
        m_rig->setText(CU, kVendor + "\\Application" + name, "Path", "C:\\" + name);
        return icon;
    }

    // Returns the uninstaller's exit code, which the tests compare with ExitCode values.
    int run(const QStringList &args) { return m_rig->run(removeProvider, args, kCaption); }

private slots:
    void init()
    {
        m_rig = std::make_unique<UninstallerRig>();
        m_icons = m_rig->folder(QStringLiteral("icons %s%d"));
    }
    void cleanup()
    {
        // Checked before the rig is dropped, so an expected message that never appeared fails the
        // test that scripted it.
        m_rig->verifyMessagesShown();
        m_rig.reset();
    }

    void removesEverythingOfTheProviderOnly_data()
    {
        QTest::addColumn<QString>("iconSuffix");
        QTest::newRow("icon with an index after a comma") << ",0";
        QTest::newRow("icon with two commas") << ",1,2";
        QTest::newRow("icon without a comma") << "";
    }
    // run({}) names no creator ID and removes ZELK, which shows that ZELK is the default; QVTR is
    // seeded beside it and must be left untouched.
    void removesEverythingOfTheProviderOnly()
    {
        QFETCH(QString, iconSuffix);
        const QString icon = seedProvider("ZELK", iconSuffix);
        const QString otherIcon = seedProvider("QVTR");
        // Three partnerships, only the second of which holds the provider.
        m_rig->setText(CU, partnerObject("P1", "Contacts"), "Kept", "1");
        // Only partnership P2 holds the removed provider's object; P3 holds QVTR's object, which
        // must stay.
        m_rig->setText(CU, partnerObject("P2", "ZELK_ZELK"), "Kept", "no");
        m_rig->setText(CU, partnerObject("P2", "Calendar"), "Kept", "2");
        m_rig->setText(CU, partnerObject("P3", "ZELK_QVTR"), "Kept", "3");

        m_rig->ui.expectMessage("Are you sure you want to remove the ZELK ActiveSync provider?", kCaption,
                                MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::Yes);
        m_rig->ui.expectMessage("The ZELK ActiveSync provider has been removed.", kCaption, MsgButtons::OK,
                                MsgIcon::Information);
        // Confirming with Yes leads to the information message and ExitCode::Done.
        QCOMPARE(run({}), ExitCode::Done);

        QVERIFY(!QFile::exists(icon));
        QVERIFY(!m_rig->keyExists(LM, kObjects + "\\ZELK_ZELK"));
        QVERIFY(!m_rig->keyExists(CU, kVendor + "\\ApplicationZELK"));
        QVERIFY(!m_rig->keyExists(CU, partnerObject("P2", "ZELK_ZELK")));
        // What is not the provider's stays.
        QVERIFY(m_rig->keyExists(CU, partnerObject("P2", "Calendar")));
        QVERIFY(m_rig->keyExists(CU, partnerObject("P1", "Contacts")));
        QVERIFY(m_rig->keyExists(CU, partnerObject("P3", "ZELK_QVTR")));
        QVERIFY(QFile::exists(otherIcon));
        QVERIFY(m_rig->keyExists(LM, kObjects + "\\ZELK_QVTR"));
        QVERIFY(m_rig->keyExists(CU, kVendor + "\\ApplicationQVTR"));
        // The vendor parent key stays even though its ZELK child is gone.
        QVERIFY(m_rig->keyExists(CU, kVendor));
    }

    // A silent first run does the removal. The registry files are then snapshotted, and a second,
    // interactive run still asks and reports success while leaving both files byte for byte
    // unchanged.
    void secondRunFindsNothingAndStillReports()
    {
        seedProvider("ZELK");
        m_rig->setText(CU, partnerObject("P1", "ZELK_ZELK"), "Kept", "no");
        QCOMPARE(run({"-silent"}), ExitCode::Done);
        const QByteArray cu = m_rig->registryFile(CU);
        const QByteArray lm = m_rig->registryFile(LM);
        m_rig->ui.expectMessage("Are you sure you want to remove the ZELK ActiveSync provider?", kCaption,
                                MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::Yes);
        m_rig->ui.expectMessage("The ZELK ActiveSync provider has been removed.", kCaption, MsgButtons::OK,
                                MsgIcon::Information);
        QCOMPARE(run({}), ExitCode::Done);
        QCOMPARE(m_rig->registryFile(CU), cu);
        QCOMPARE(m_rig->registryFile(LM), lm);
    }

    // Options are accepted with a slash or a dash and in any case ("/CreatorId", "-Silent"); here
    // QVTR is removed and ZELK, including its P1 object, stays.
    void creatorIdWithSilent()
    {
        const QString zelkIcon = seedProvider("ZELK");
        const QString qvtrIcon = seedProvider("QVTR");
        m_rig->setText(CU, partnerObject("P1", "ZELK_QVTR"), "Kept", "no");
        m_rig->setText(CU, partnerObject("P1", "ZELK_ZELK"), "Kept", "yes");
        QCOMPARE(run({"/CreatorId", "QVTR", "-Silent"}), ExitCode::Done);
        // On success with -silent no message at all is shown, not even the confirmation.
        QVERIFY(m_rig->ui.shown.isEmpty());
        QVERIFY(!QFile::exists(qvtrIcon));
        QVERIFY(!m_rig->keyExists(LM, kObjects + "\\ZELK_QVTR"));
        QVERIFY(!m_rig->keyExists(CU, kVendor + "\\ApplicationQVTR"));
        QVERIFY(!m_rig->keyExists(CU, partnerObject("P1", "ZELK_QVTR")));
        QVERIFY(QFile::exists(zelkIcon));
        QVERIFY(m_rig->keyExists(LM, kObjects + "\\ZELK_ZELK"));
        QVERIFY(m_rig->keyExists(CU, kVendor + "\\ApplicationZELK"));
        QVERIFY(m_rig->keyExists(CU, partnerObject("P1", "ZELK_ZELK")));
    }

    // Answering No gives ExitCode::Declined, and the icon file and both registry files stay
    // exactly as seeded.
    void answeringNoChangesNothing()
    {
        const QString icon = seedProvider("ZELK");
        const QByteArray cu = m_rig->registryFile(CU);
        const QByteArray lm = m_rig->registryFile(LM);
        m_rig->ui.expectMessage("Are you sure you want to remove the ZELK ActiveSync provider?", kCaption,
                                MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::No);
        QCOMPARE(run({}), ExitCode::Declined);
        QVERIFY(QFile::exists(icon));
        QCOMPARE(m_rig->registryFile(CU), cu);
        QCOMPARE(m_rig->registryFile(LM), lm);
    }

    // A read-only icon file or an icon value too long for its buffer is passed over; the keys still go.
    void iconThatCannotBeDeletedIsPassedOver_data()
    {
        QTest::addColumn<bool>("readOnly");
        // padding -1 makes the DefaultIcon value 499 characters long, +1 makes it 500, and 0
        // leaves the seeded value.
        QTest::addColumn<int>("padding"); // blanks after the comma
        QTest::newRow("read-only icon file") << true << 0;
        QTest::newRow("value of 499 characters fits the buffer") << false << -1;
        QTest::newRow("value of 500 characters does not") << false << 1;
    }
    void iconThatCannotBeDeletedIsPassedOver()
    {
        QFETCH(bool, readOnly);
        QFETCH(int, padding);
        const QString icon = seedProvider("ZELK");
        if (readOnly)
            QVERIFY(QFile::setPermissions(icon, QFile::ReadOwner));
        if (padding != 0) {
            // padding -1 gives 500 - 1 = 499, padding 1 gives 500.
            const qsizetype length = 500 + (padding < 0 ? -1 : 0);
            // Blanks fill the value after the comma; for an 80-character icon path and length 500
            // that is 80 + 1 + 419 characters.
            const QString value = icon + "," + QString(length - icon.size() - 1, QLatin1Char(' '));
            QCOMPARE(value.size(), length);
            m_rig->setText(LM, kObjects + "\\ZELK_ZELK", "DefaultIcon", value);
        }
        QCOMPARE(run({"-silent"}), ExitCode::Done);
        // The icon file survives only when it is read-only or its value is 500 characters long; at
        // 499 it is deleted despite the trailing blanks.
        QCOMPARE(QFile::exists(icon), readOnly || padding > 0);
        // In all three rows the registry keys are removed even when the file is passed over.
        QVERIFY(!m_rig->keyExists(LM, kObjects + "\\ZELK_ZELK"));
        QVERIFY(!m_rig->keyExists(CU, kVendor + "\\ApplicationZELK"));
    }

    // Keys that stay are not reported as removed; the steps that can be done are done.
    void keyThatCannotBeDeletedIsReported()
    {
        seedProvider("ZELK");
        m_rig->setText(CU, partnerObject("P1", "ZELK_ZELK"), "Kept", "no");
        // The local-machine registry file inside the rig's folder is made read-only, so the
        // provider's LM key cannot be deleted.
        const QString machine = m_rig->dir.filePath("registry/" + FileRegistry::fileName(LM));
        QVERIFY(QFile::setPermissions(machine, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QByteArray lm = m_rig->registryFile(LM);
        m_rig->ui.expectMessage("Unable to remove the ZELK ActiveSync provider registry keys", kCaption,
                                MsgButtons::OK, MsgIcon::Critical);
        // The critical message is shown even with -silent, and the exit code is Failed, while the
        // per-user keys below are still removed.
        QCOMPARE(run({"-silent"}), ExitCode::Failed);
        // The local-machine file is compared with its snapshot taken after the permission change
        // and must be unchanged.
        QCOMPARE(m_rig->registryFile(LM), lm);
        QVERIFY(!m_rig->keyExists(CU, kVendor + "\\ApplicationZELK"));
        QVERIFY(!m_rig->keyExists(CU, partnerObject("P1", "ZELK_ZELK")));
    }

    void invalidCreatorIdChangesNothing()
    {
        seedProvider("ZELK");
        const QByteArray cu = m_rig->registryFile(CU);
        const QByteArray lm = m_rig->registryFile(LM);
        m_rig->ui.expectMessage("The creator ID must be exactly four printable ASCII characters, without a "
                                "backslash. Nothing was removed.",
                                kCaption, MsgButtons::OK, MsgIcon::Critical);
        // "ZE\K" has four characters but includes a backslash; it is rejected before any change,
        // with a message despite -silent.
        QCOMPARE(run({"-silent", "-creatorid", "ZE\\K"}), ExitCode::Failed);
        QCOMPARE(m_rig->registryFile(CU), cu);
        QCOMPARE(m_rig->registryFile(LM), lm);
    }
};

QTEST_GUILESS_MAIN(tst_ProviderUninstaller)
#include "tst_provideruninstaller.moc"
