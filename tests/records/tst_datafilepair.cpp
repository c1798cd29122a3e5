// The two data files replaced together: a program killed after any step leaves, once the next start-up has
// recovered, either the old pair or the new one, never one of each, and no file of its own behind.
#include "AppError.h"
#include "DataFilePair.h"
#include "ScenarioExtras.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Loans = QStringLiteral("QuandrivolDB.cdb");
const QString Prefs = QStringLiteral("QuandrivolPrefs.cdb");

// Thrown by the progress report to stop the replacement where a kill would.
struct Killed
{
};

} // namespace

class tst_DataFilePair : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;

    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_folder + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray read(const QString &name) const
    {
        QFile file(m_folder + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QStringList files() const { return QDir(m_folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QList<DataFilePair::NewFile> newPair() const { return {{Loans, "new loans"}, {Prefs, "new prefs"}}; }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_folder = m_dir->path() + QLatin1Char('/');
        write(Loans, "old loans");
        write(Prefs, "old prefs");
    }

    void replacesBothAndKeepsTheOldPairUntilTheNextStart()
    {
        DataFilePair::replace(m_folder, newPair());
        QCOMPARE(read(Loans), QByteArray("new loans"));
        QCOMPARE(read(Prefs), QByteArray("new prefs"));
        QCOMPARE(read(Loans + DataFilePair::PreviousSuffix), QByteArray("old loans"));
        QCOMPARE(read(Prefs + DataFilePair::PreviousSuffix), QByteArray("old prefs"));
        QCOMPARE(DataFilePair::recover(m_folder), QString()); // nothing was left half done
        DataFilePair::forgetPrevious(m_folder);
        QCOMPARE(files(), (QStringList {Loans, Prefs}));
    }

    // Every step is a place a kill may come.
    void killedAfterAnyStep_data()
    {
        QTest::addColumn<int>("killAfter");
        QTest::addColumn<bool>("newPairExpected");
        // Staged loans, staged prefs | decided, kept old loans, replaced loans, kept old prefs, replaced
        // prefs
        const bool expected[] = {false, false, true, true, true, true, true};
        for (int step = 0; step < 7; ++step)
            QTest::addRow("after step %d", step + 1) << step << expected[step];
    }
    void killedAfterAnyStep()
    {
        QFETCH(int, killAfter);
        QFETCH(bool, newPairExpected);
        int steps = 0;
        try {
            DataFilePair::replace(m_folder, newPair(), [&](DataFilePair::Step, const QString &) {
                if (steps++ == killAfter)
                    throw Killed {};
            });
            QFAIL("the replacement ran past its kill");
        } catch (const Killed &) {
        }
        // A full-size temporary file of an atomic write the kill interrupted, too.
        write(Loans + QStringLiteral(".qztmp.aB3xYz"), "half written");

        const QString notice = DataFilePair::recover(m_folder);
        QVERIFY2(!notice.isEmpty(), "the person is told what the start-up did");
        const QByteArray prefix = newPairExpected ? "new" : "old";
        QCOMPARE(read(Loans), prefix + " loans");
        QCOMPARE(read(Prefs), prefix + " prefs");
        QVERIFY(!files().contains(Loans + QStringLiteral(".qztmp.aB3xYz")));
        QVERIFY(!files().contains(DataFilePair::MarkerName));
        for (const QString &name : files())
            QVERIFY2(!name.endsWith(DataFilePair::StagedSuffix), qPrintable(name));
        if (newPairExpected) {
            // Still kept for an undo by hand: the person has only now been told.
            QCOMPARE(read(Loans + DataFilePair::PreviousSuffix), QByteArray("old loans"));
            QCOMPARE(read(Prefs + DataFilePair::PreviousSuffix), QByteArray("old prefs"));
        }
        // A second start has nothing more to do.
        QCOMPARE(DataFilePair::recover(m_folder), QString());
    }

    // The extra payments file is replaced with the pair: a kill once the replacement is decided is finished
    // by the next start for it too, and its own leftover temporary file goes.
    void extrasFileGoesWithThePair()
    {
        const QString extras = ScenarioExtras::FileName;
        write(extras, "old extras");
        int steps = 0;
        try {
            DataFilePair::replace(m_folder, newPair() << DataFilePair::NewFile {extras, "new extras"},
                                  [&](DataFilePair::Step step, const QString &) {
                                      ++steps;
                                      if (step == DataFilePair::Step::Decided)
                                          throw Killed {};
                                  });
            QFAIL("the replacement ran past its kill");
        } catch (const Killed &) {
        }
        QCOMPARE(steps, 4); // three files staged, then decided
        write(extras + QStringLiteral(".qztmp.aB3xYz"), "half written");
        QVERIFY(!DataFilePair::recover(m_folder).isEmpty());
        QCOMPARE(read(Loans), QByteArray("new loans"));
        QCOMPARE(read(extras), QByteArray("new extras"));
        QCOMPARE(read(extras + DataFilePair::PreviousSuffix), QByteArray("old extras"));
        DataFilePair::forgetPrevious(m_folder);
        QCOMPARE(files(), (QStringList {Loans, extras, Prefs}));
    }

    // A file that merely looks like a temporary one of another name stays.
    void leavesOtherFilesAlone()
    {
        write(QStringLiteral("notes.txt.qztmp.aB3xYz"), "mine");
        write(Loans + QStringLiteral(".backup"), "mine");
        write(Loans + QStringLiteral(".aB3xYz"), "mine");
        QCOMPARE(DataFilePair::recover(m_folder), QString());
        QVERIFY(files().contains(QStringLiteral("notes.txt.qztmp.aB3xYz")));
        QVERIFY(files().contains(Loans + QStringLiteral(".backup")));
        QVERIFY(files().contains(Loans + QStringLiteral(".aB3xYz")));
    }

    // The second new file cannot be written (a folder stands in its place): nothing is replaced and the
    // first new file does not stay behind.
    void failedStagingChangesNothing()
    {
        const QString blocked = Prefs + DataFilePair::StagedSuffix;
        QVERIFY(QDir(m_folder).mkpath(blocked + QStringLiteral("/inside")));
        bool threw = false;
        try {
            DataFilePair::replace(m_folder, newPair());
        } catch (const AppError &error) {
            threw = error.description().contains(blocked);
        }
        QVERIFY(threw);
        QCOMPARE(files(), (QStringList {Loans, Prefs}));
        QCOMPARE(read(Loans), QByteArray("old loans"));
        QCOMPARE(read(Prefs), QByteArray("old prefs"));
    }
};

QTEST_GUILESS_MAIN(tst_DataFilePair)
#include "tst_datafilepair.moc"
