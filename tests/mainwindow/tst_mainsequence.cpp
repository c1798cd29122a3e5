// A seeded random walk of commands through the real main window, checked after every step against a small
// model of what the loan file must hold and what the window must show. Where features meet, nothing may be
// lost and nothing claimed that did not happen.
//
// QZ_SEQUENCE_SEED picks the walk (a new one each run when unset) and QZ_SEQUENCE_STEPS its length. A
// failure prints the seed and every step taken, so the walk can be run again as it was.
#include "MainFixture.h"
#include "WhenModal.h"

#include "CdbFormat.h"
#include "FieldChooser.h"
#include "ReportDocument.h"
#include "SyncStatus.h"
#include "frmExport.h"
#include "frmImport.h"
#include "frmPrint.h"
#include "frmPrintOptions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>

#include <optional>

using namespace platform;

namespace {

// The question Restore asks while an edit is unsaved; stepRestore answers Yes to go back to the
// window, or No to restore anyway.
const QString ChangesNotSaved = QStringLiteral("You have made changes that have not been saved.\r\n\r\n"
                                               "Do you want to go back and save changes?");

// What the walk knows: the records the loan file must hold (name → sales price; 0 for none), the editor's
// unsaved record if any, and the last backup.
struct Model
{
    // The record in the editor that is not yet in the file. adding is true for a record begun by
    // New, by Copy or by typing into an empty table, and false for an edit of a shown committed
    // record. An empty name means New was clicked but no name was typed yet.
    struct Pending
    {
        QString name;
        double price = 0;
        bool adding = false;
    };
    // Keyed by name. The walk never reuses a name, so one QMap entry stands for each live record
    // in the file.
    QMap<QString, double> committed;
    std::optional<Pending> pending;
    // The committed records at the last successful Backup. It stays unset until then, which keeps
    // stepRestore from running.
    std::optional<QMap<QString, double>> backup;
    // Only grows, over the whole walk and across deletes, imports and copies, so each generated
    // name is new.
    int nextNumber = 1;

    // Post-increment: with nextNumber 4 this returns "Loan 4" and leaves 5.
    QString newName() { return QStringLiteral("Loan %1").arg(nextNumber++); }
    // The list's order: by key (the name in lower case).
    QStringList listed() const
    {
        // QMap orders its keys case-sensitively, so the list order is sorted again here.
        QStringList names = committed.keys();
        // Compares lower-cased strings character by character, so "Loan 10" comes before "Loan 4",
        // because '1' < '4'.
        std::sort(names.begin(), names.end(),
                  [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
        return names;
    }
    // Save and Save All: false when the record is refused (a new one without a name).
    bool commit()
    {
        // With no edit there is nothing to refuse, so Save succeeds and nothing changes.
        if (!pending)
            return true;
        // The window keeps a refused edit, so pending is kept too.
        if (pending->name.isEmpty())
            return false;
        // insert overwrites an existing key, so an edit of a shown record replaces its price.
        committed.insert(pending->name, pending->price);
        pending.reset();
        return true;
    }
};

// Text that is not a number, including empty text, gives 0, which matches "0 for none"; " 2500 "
// gives 2500.
double priceOf(const QString &text)
{
    return text.trimmed().toDouble();
}

} // namespace

class tst_MainSequence : public QObject
{
    Q_OBJECT
private:
    // Made anew in init for each test function and dropped in cleanup.
    std::unique_ptr<MainFixture> f;
    Model m;
    // Seeded once in randomWalk, so the same seed gives the same sequence of picks.
    QRandomGenerator m_random;
    // One entry per step, printed by cleanup when a check fails.
    QStringList m_steps;
    quint32 m_seed = 0;
    // Set in init from the field definitions; checkFiles reads each record's price from this
    // column.
    int m_priceColumn = -1;

    // Uniform in [0, bound); bound must be positive.
    int pick(int bound) { return int(m_random.bounded(bound)); }
    QListWidget *list() const { return f->control<QListWidget>("lstAll"); }
    QString editorText(const char *field) const { return f->main->editor().text(QLatin1String(field)); }
    bool visible(const char *button) const { return f->control<QWidget>(button)->isVisible(); }

    // The window is destroyed before start is called, so the new session reads back whatever the
    // files hold on disk.
    void restart()
    {
        f->main.reset();
        QVERIFY(f->start());
    }

    // The person lets the window save a new record without a name: refused, the edit stays.
    void expectBlankNameRefusal()
    {
        f->ui.expectMessage(QStringLiteral("The Name cannot be blank.\r\n\r\nPlease enter a Name."),
                            QStringLiteral("Quandrivol Zuza"), MsgButtons::OK, MsgIcon::None);
    }

    // Skipped while editing, or when the button is disabled, so the model never tracks two unsaved
    // records.
    void stepNew()
    {
        if (m.pending || !f->control<QPushButton>("cmdNew")->isEnabled())
            return;
        f->click("cmdNew");
        // The name stays empty until a Type step fills it in.
        m.pending = Model::Pending {QString(), 0, true};
    }

    void stepType()
    {
        // After New, the first Type gives the record a fresh name, so a later Save can succeed.
        if (m.pending && m.pending->adding && m.pending->name.isEmpty()) {
            m.pending->name = m.newName();
            f->type("txtName", m.pending->name);
            return;
        }
        if (!m.pending && m.committed.isEmpty()) {
            // The blank record of an empty table: typing a name starts adding it.
            m.pending = Model::Pending {m.newName(), 0, true};
            f->type("txtName", m.pending->name);
            return;
        }
        double price = 0;
        // The new price is drawn in 1000..900999 and drawn again while it equals the shown one, so
        // typing always changes the field. For example, if 2000 is shown and the draw gives 2000,
        // it draws again.
        const double shown = priceOf(editorText("txtPrice"));
        do
            price = 1000 + pick(900000);
        while (price == shown);
        if (!m.pending)
            m.pending = Model::Pending {editorText("txtName"), 0, false};
        m.pending->price = price;
        // Whole number without exponent: 523417 is typed as "523417".
        f->type("txtPrice", QString::number(price, 'f', 0));
    }

    void stepSave()
    {
        if (!m.pending)
            return;
        // The message is scripted before the click that raises it. commit then returns false and
        // the edit stays pending.
        if (m.pending->name.isEmpty())
            expectBlankNameRefusal();
        m.commit();
        f->click("cmdNewSave");
    }

    void stepCancel()
    {
        if (!m.pending)
            return;
        // Only the edit goes; a committed record that was being edited keeps its stored price.
        m.pending.reset();
        f->click("cmdNewCancel");
    }

    void stepDelete()
    {
        // Skipped while editing or when nothing is stored.
        if (m.pending || m.committed.isEmpty())
            return;
        // The selected entries go (the shown record is one of them).
        const QList<QListWidgetItem *> selected = list()->selectedItems();
        // Invariant: the current item is among the selected ones and is the record the editor
        // shows.
        QVERIFY(selected.contains(list()->currentItem()));
        QVERIFY(list()->currentItem()->text() == editorText("txtName"));
        // The text depends on the count: 3 selected gives "3 records have been selected. ..."; one
        // gives the single-record question. The scripted answer is Yes.
        f->ui.expectMessage(
            selected.size() > 1 ? QStringLiteral("%1 records have been selected. Do you want to delete "
                                                 "ALL selected records?")
                                      .arg(selected.size())
                                : QStringLiteral("Do you really want to delete this record?"),
            QStringLiteral("Confirm Delete"), MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::Yes);
        // Item text is the record name, so the model drops exactly the listed entries.
        for (const QListWidgetItem *item : selected)
            m.committed.remove(item->text());
        f->click("cmdDelete");
    }

    void stepCopy()
    {
        if (!m.pending && m.committed.isEmpty())
            return;
        if (m.pending && m.pending->name.isEmpty()) {
            // Copy saves the edit first; a refused one is kept and nothing is copied.
            expectBlankNameRefusal();
            f->click("cmdDupe");
            return;
        }
        // Read before commit: the price from the edit, or from the editor for a shown record.
        const double price = m.pending ? m.pending->price : priceOf(editorText("txtPrice"));
        m.commit();
        f->ui.expectMessage(
            QStringLiteral(
                "A copy of the record has been made.  Please make any desired changes and click Save."),
            QStringLiteral("Record Copied"), MsgButtons::OK, MsgIcon::Information);
        f->click("cmdDupe");
        // The copy gets a name of its own, so that every name in the walk stays unique.
        m.pending = Model::Pending {m.newName(), price, true};
        f->type("txtName", m.pending->name);
    }

    // The same rules as Save, but it also runs with no edit, where commit changes nothing.
    void stepSaveAll()
    {
        if (m.pending && m.pending->name.isEmpty())
            expectBlankNameRefusal();
        m.commit();
        f->control<QAction>("mnuSaveAll")->trigger();
    }

    void stepImport()
    {
        const QString source = f->dir.path() + QStringLiteral("/in.csv");
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One or two records per file.
        const int count = 1 + pick(2);
        // Every other file as a Linux desktop writes it: LF line ends, UTF-8, a name beyond ASCII.
        const bool linuxFile = pick(2) == 1;
        for (int i = 0; i < count; ++i) {
            // Only the UTF-8 files get the accented suffix, so the Latin-1 files stay plain ASCII.
            const QString name = m.newName() + (linuxFile ? QStringLiteral(" \u00e9") : QString());
            const double price = 1000 + pick(900000);
            // For example, "Loan 7,523417".
            const QString line = QStringLiteral("%1,%2").arg(name).arg(price, 0, 'f', 0);
            file.write(linuxFile ? (line + QLatin1Char('\n')).toUtf8()
                                 : (line + QStringLiteral("\r\n")).toLatin1());
            // Imported records go straight into the file, so the model commits them as the file is
            // written.
            m.committed.insert(name, price);
        }
        file.close();
        // The handler is registered before the menu opens the dialog and runs once the dialog is
        // modal. It picks the fields, answers the file dialog opened by cmdFileName, scripts the
        // result message, then clicks Import.
        whenModal<frmImport>([this, source, count](frmImport *dialog) {
            dialog->chooser()->setChosen({"Name", "Sales Price"});
            f->ui.answerFileDialog(source);
            QTest::mouseClick(dialog->findChild<QPushButton *>("cmdFileName"), Qt::LeftButton);
            f->ui.expectMessage(
                count == 1 ? QStringLiteral("Import Complete\r\n\r\n1 record was imported.")
                           : QStringLiteral("Import Complete\r\n\r\n%1 records were imported.").arg(count),
                "Import", MsgButtons::OK, MsgIcon::Information);
            QTest::mouseClick(dialog->findChild<QPushButton *>("cmdImport"), Qt::LeftButton);
        });
        f->control<QAction>("mnuImport")->trigger();
    }

    void stepExport()
    {
        const QString target = f->dir.path() + QStringLiteral("/out.csv");
        // A file left by an earlier step must not pass the comparison.
        QFile::remove(target);
        whenModal<frmExport>([this, target](frmExport *dialog) {
            dialog->findChild<QRadioButton *>("optRecords0")->click();
            dialog->chooser()->setChosen({"Name"});
            f->ui.answerFileDialog(target);
            QTest::mouseClick(dialog->findChild<QPushButton *>("cmdGetDir"), Qt::LeftButton);
            f->ui.expectMessage("Export Complete", "Export", MsgButtons::OK, MsgIcon::Information);
            QTest::mouseClick(dialog->findChild<QPushButton *>("cmdExport"), Qt::LeftButton);
        });
        f->control<QAction>("mnuExport")->trigger();
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // What is stored, never the unsaved edit.
        QString expected = QStringLiteral("Name,\r\n");
        for (const QString &name : m.listed())
            expected += name + QStringLiteral(",\r\n");
        // Compared as Latin-1 bytes, so an accented name from an import counts one byte per
        // character.
        QCOMPARE(file.readAll(), expected.toLatin1());
    }

    void stepPrintPreview()
    {
        if (m.committed.isEmpty())
            return;
        QString shown;
        // The inner handler is registered inside the outer one, so it waits for the preview that
        // cmdPrint opens. It collects the text items of every page, one per line, then cancels.
        whenModal<frmPrintOptions>([&shown](frmPrintOptions *options) {
            options->findChild<QRadioButton *>("optRecords0")->click();
            options->findChild<QRadioButton *>("optFormat0")->click();
            whenModal<frmPrint>([&shown](frmPrint *preview) {
                for (int page = 1; page <= preview->document().pageCount(); ++page) {
                    for (const auto &item : preview->document().pageTextItems(page))
                        shown += item.text + QLatin1Char('\n');
                }
                QTest::mouseClick(preview->findChild<QAbstractButton *>("cmdCancel"), Qt::LeftButton);
            });
            QTest::mouseClick(options->findChild<QAbstractButton *>("cmdPrint"), Qt::LeftButton);
        });
        f->control<QAction>("mnuPrint")->trigger();
        // Each stored name must appear as a whole line with its prefix. The trailing newline keeps
        // "Loan 1" from matching inside "Loan 10".
        for (const QString &name : m.committed.keys())
            QVERIFY2(shown.contains(QStringLiteral("Quandrivol: ") + name + QLatin1Char('\n')),
                     qPrintable(name));
    }

    void stepBackup()
    {
        if (m.pending && m.pending->name.isEmpty()) {
            // Save All comes first: refused, nothing is backed up.
            expectBlankNameRefusal();
            f->control<QAction>("mnuBackup")->trigger();
            return;
        }
        // Backup saves the edit first, so the model commits before the messages are scripted.
        m.commit();
        const QString folder = f->program.BackupPath;
        // Two messages in order: the location question, answered Yes with the program's backup
        // folder and data path, then the completion notice.
        f->ui.expectMessage(
            QStringLiteral("Do you want to backup to this location:\r\n\r\n") + folder
                + QStringLiteral(
                    "\r\n\r\nSelect No to be able to specify a different backup folder.\r\n\r\nWe "
                    "recommend using a backup folder other than the default.\r\n\r\nIf you ever "
                    "have to uninstall, the \r\n")
                + f->dataPath + QStringLiteral("\r\n folder will be deleted."),
            QStringLiteral("Backup Location"), MsgButtons::YesNoCancel, MsgIcon::None, MsgAnswer::Yes);
        f->ui.expectMessage(
            QStringLiteral("Database backup complete.\r\n\r\nThe backup files (Quandrivol*.cdb) have "
                           "been saved to:\r\n\r\n")
                + folder,
            QStringLiteral("Backup Complete"), MsgButtons::OK, MsgIcon::None);
        f->control<QAction>("mnuBackup")->trigger();
        // Taken after the trigger, so a Backup refused earlier never sets a snapshot.
        m.backup = m.committed;
    }

    void stepRestore()
    {
        if (!m.backup)
            return;
        if (m.pending) {
            // Even odds of going back to the window or restoring anyway.
            const bool goBack = pick(2) == 0;
            f->ui.expectMessage(ChangesNotSaved, QStringLiteral("Changes Not Saved"), MsgButtons::YesNo,
                                MsgIcon::None, goBack ? MsgAnswer::Yes : MsgAnswer::No);
            // Going back leaves both the files and the edit as they were.
            if (goBack) {
                f->control<QAction>("mnuRestore")->trigger();
                return;
            }
        }
        f->expectRestoreQuestions();
        f->control<QAction>("mnuRestore")->trigger();
        // A completed Restore closes the window.
        QVERIFY(!f->main->isVisible());
        // The session ends after the window went: nothing writes the old tables over the restored files.
        f->main->saveBeforeQuit(true);
        // The model becomes the snapshot and the edit is discarded.
        m.committed = *m.backup;
        m.pending.reset();
        // Checked before restart, so the files are compared as Restore left them.
        checkFiles();
        f->program.RestoreDone = false;
        restart();
    }

    void stepHotsync()
    {
        bool staysOpen = false;
        if (m.pending) {
            // Even odds of saving or discarding the unsaved edit.
            const bool save = pick(2) == 0;
            f->ui.expectMessage(
                QStringLiteral(
                    "A hotsync operation has been detected: Quandrivol Zuza on the PC must be closed "
                    "during the hotsync operation.\r\n\r\nYou have made changes that have not been "
                    "saved.\r\n\r\nDo you want to save them before the program closes?"),
                QStringLiteral("Changes Not Saved"), MsgButtons::YesNo, MsgIcon::None,
                save ? MsgAnswer::Yes : MsgAnswer::No);
            // A blank new record can't be saved: a refusal, then a notice that the window stays
            // open.
            if (save && m.pending->name.isEmpty()) {
                expectBlankNameRefusal();
                f->ui.expectMessage(
                    QStringLiteral("Quandrivol Zuza stays open.\r\n\r\nThe hotsync operation will "
                                   "not see the changes that have not been saved."),
                    QStringLiteral("Hotsync Detected"), MsgButtons::OK, MsgIcon::Exclamation);
                staysOpen = true;
            } else if (save) {
                m.commit();
            } else {
                // Answering No discards the edit.
                m.pending.reset();
            }
        }
        if (!staysOpen)
            f->ui.expectMessage(
                QStringLiteral("Quandrivol Zuza on the PC must be closed during the hotsync "
                               "operation.\r\n\r\nA hotsync operation has been detected and your "
                               "data has been saved.\r\n\r\nYou may restart the software when the "
                               "hotsync operation is complete."),
                QStringLiteral("Hotsync Detected"), MsgButtons::OK, MsgIcon::None);
        // The last synchronization is over (the watch has seen no progress window since); this one starts.
        f->windowFinder.titles.clear();
        f->main->Timer1_Timer();
        // A progress window is present for exactly one tick.
        f->windowFinder.titles = QStringList {QStringLiteral("Hotsync Progress")};
        f->main->Timer1_Timer();
        // Cleared again so later ticks in the walk see no synchronization.
        f->windowFinder.titles.clear();
        // The window is gone unless the save was refused.
        QCOMPARE(f->main->isVisible(), staysOpen);
        if (!staysOpen) {
            checkFiles();
            restart();
        }
    }

    // A logout or kill -TERM: the edit is saved as Save would save it, when it can be.
    void stepTerminate()
    {
        // A new record without a name cannot be saved and is lost with the session.
        if (m.pending && !m.pending->name.isEmpty())
            m.commit();
        m.pending.reset();
        f->main->saveBeforeQuit(true);
        checkFiles();
        restart();
    }

    // kill -KILL: whatever was committed is on disk already; the edit is gone.
    void stepKill()
    {
        // No save call is made: the files must already match what was committed.
        m.pending.reset();
        checkFiles();
        restart();
    }

    void checkFiles()
    {
        QMap<QString, double> onDisk;
        // Records marked deleted stay in the file and are skipped here. Column 3 holds the name
        // and m_priceColumn the price.
        CdbFormat::forEachLoanRecord(f->readFile(QStringLiteral("QuandrivolDB.cdb")), 25, -1,
                                     [&](const CdbFormat::RecordLine &values) {
                                         if (values.value(1) != SyncStatus::StatusDeleted)
                                             onDisk.insert(values.value(3).toString(),
                                                           priceOf(values.value(m_priceColumn).toString()));
                                     });
        // Fails on a missing record, an extra record or a differing price.
        QCOMPARE(onDisk, m.committed);
    }

    void checkWindow()
    {
        // Names and order must match the model's sort.
        QCOMPARE(f->main->listedNames(), m.listed());
        QCOMPARE(f->main->isEditing(), m.pending.has_value());
        if (m.pending) {
            QCOMPARE(editorText("txtName"), m.pending->name);
            QCOMPARE(priceOf(editorText("txtPrice")), m.pending->price);
        } else if (!m.committed.isEmpty()) {
            // With no edit and some records, the editor shows a stored record with its stored
            // price. With an empty table the editor is not checked.
            QVERIFY(m.committed.contains(editorText("txtName")));
            QCOMPARE(priceOf(editorText("txtPrice")), m.committed.value(editorText("txtName")));
        }
    }

private slots:
    void init()
    {
        f = std::make_unique<MainFixture>();
        FieldDefs defs;
        BuildFieldDefs(defs);
        // Offset by 2 from the field's row: if Price is row 5, prices are read from column 7.
        m_priceColumn = 2 + defs.rowOf(QStringLiteral("Price"));
        // Reset before the seed records, so they take Loan 1 to Loan 3 at prices 1000, 2000 and
        // 3000, and the walk starts at Loan 4.
        m = Model();
        QList<QByteArray> lines;
        for (int i = 0; i < 3; ++i) {
            const QString name = m.newName();
            m.committed.insert(name, 1000 * (i + 1));
            // The key field is the lower-cased name, the same key the list sorts by.
            lines << MainFixture::loanLine(QStringLiteral("0x0000000%1").arg(i + 1), QStringLiteral("0x0000"),
                                           name.toLower(), name,
                                           {{"Price", QString::number(1000 * (i + 1))}});
        }
        f->writeLoans(lines);
        QVERIFY(f->start());
        m_steps.clear();
    }
    void cleanup()
    {
        // The seed and the step list let the same walk be run again.
        if (QTest::currentTestFailed())
            qWarning("The walk with seed %u failed after these steps:\n%s", m_seed,
                     qPrintable(m_steps.join(QLatin1Char('\n'))));
        f->finish();
        f.reset();
        // Every window the walk opened must be closed by then.
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void randomWalk()
    {
        const QByteArray seedText = qgetenv("QZ_SEQUENCE_SEED");
        // Without the variable, a new seed each run; text that isn't a number gives seed 0.
        m_seed = seedText.isEmpty() ? QRandomGenerator::global()->generate() : seedText.toUInt();
        const QByteArray stepsText = qgetenv("QZ_SEQUENCE_STEPS");
        // 250 by default; text that isn't a number gives 0, so no steps run.
        const int steps = stepsText.isEmpty() ? 250 : stepsText.toInt();
        m_random.seed(m_seed);
        qInfo("seed %u, %d steps (QZ_SEQUENCE_SEED, QZ_SEQUENCE_STEPS)", m_seed, steps);

        struct Command
        {
            const char *name;
            void (tst_MainSequence::*run)();
            // Relative chance of the command being drawn.
            int weight;
        };
        const Command commands[] = {
            {"New", &tst_MainSequence::stepNew, 6},
            {"Type", &tst_MainSequence::stepType, 14},
            {"Save", &tst_MainSequence::stepSave, 8},
            {"Cancel", &tst_MainSequence::stepCancel, 3},
            {"Delete", &tst_MainSequence::stepDelete, 4},
            {"Copy", &tst_MainSequence::stepCopy, 3},
            {"Save All", &tst_MainSequence::stepSaveAll, 3},
            {"Import", &tst_MainSequence::stepImport, 3},
            {"Export", &tst_MainSequence::stepExport, 2},
            {"Print preview", &tst_MainSequence::stepPrintPreview, 1},
            {"Backup", &tst_MainSequence::stepBackup, 2},
            {"Restore", &tst_MainSequence::stepRestore, 2},
            {"HotSync", &tst_MainSequence::stepHotsync, 2},
            {"SIGTERM", &tst_MainSequence::stepTerminate, 2},
            {"Kill and restart", &tst_MainSequence::stepKill, 2},
        };
        int total = 0;
        for (const Command &command : commands)
            total += command.weight;
        for (int step = 1; step <= steps; ++step) {
            int drawn = pick(total);
            const Command *command = commands;
            // Walks down the table subtracting weights. A draw of 22 passes New (16 left) and Type
            // (2 left) and stops at Save, since 2 < 8.
            while (drawn >= command->weight)
                drawn -= (command++)->weight;
            // Logged before the step runs, so a failing step is the last one printed.
            m_steps << QStringLiteral("%1. %2").arg(step).arg(QLatin1String(command->name));
            (this->*command->run)();
            // Stops at the first failure so later checks do not pile on.
            if (QTest::currentTestFailed())
                return;
            QString why;
            // Every scripted message must have been shown; why gets the reason when one was not.
            QVERIFY2(f->ui.allConsumed(&why), qPrintable(why));
            // The files are checked, then the window.
            checkFiles();
            if (QTest::currentTestFailed())
                return;
            checkWindow();
            if (QTest::currentTestFailed())
                return;
        }
    }
};

QTEST_MAIN(tst_MainSequence)
#include "tst_mainsequence.moc"
