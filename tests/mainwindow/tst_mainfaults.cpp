// Faults found by using the main window as a person would, each through the real window: what a refused or
// failed save keeps, what the HotSync close says, the keyboard, the empty list and files the program cannot
// read.
#include "MainFixture.h"

#include "FileSizeLimit.h"
#include "Recordset.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace platform;

namespace {

const QString kKeepChanges = QStringLiteral(
    "You have made changes that have not been saved.\r\n\r\nDo you want to go back and save changes?");
const QString kCouldNotSave = QStringLiteral("The data files could not be saved.\r\n\r\n");
const QString kCloseAnyway
    = QStringLiteral("\r\n\r\nClose anyway? The changes since the last save will be lost.");

} // namespace

class tst_MainFaults : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<MainFixture> f;

    QListWidget *list() const { return f->control<QListWidget>("lstAll"); }
    bool saveVisible() const { return !f->control("cmdNewSave")->isHidden(); }
    void startWithHouse()
    {
        f->writeLoans({MainFixture::loanLine("0x00000001", "0x0000", "house", "House",
                                             {{"Price", "200000.00"}, {"Tax", "%1.25"}, {"PMI", "%0.50"}})});
        QVERIFY(f->start());
    }
    QString column(const QString &key, const QString &name)
    {
        bool found = false;
        const QString text = f->main->book().loans().lookup(QStringLiteral("Key"), key, name, &found);
        return found ? text : QStringLiteral("(no record)");
    }
    // The close question when the loan file cannot be written under the file-size limit.
    QString closeAnyway() const
    {
        return kCouldNotSave + f->dataPath + QStringLiteral("QuandrivolDB.cdb was not saved: File too large")
            + kCloseAnyway;
    }

private slots:
    void init() { f = std::make_unique<MainFixture>(); }
    void cleanup()
    {
        f->finish();
        f.reset();
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // A refused save keeps everything typed in the edit state; Save All and Copy stop there, writing and
    // copying nothing.
    void refusedSaveKeepsTheEdit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("refusal");
        const QString blank = QStringLiteral("The Name cannot be blank.\r\n\r\nPlease enter a Name.");
        const QString tooLong = QStringLiteral(
            "The Name cannot be longer than 50 characters.\r\n\r\nPlease enter a shorter Name.");
        QTest::newRow("Save All, blank name") << ""
                                              << "mnuSaveAll" << blank;
        QTest::newRow("Save All, 51 characters") << QString(51, QLatin1Char('n')) << "mnuSaveAll" << tooLong;
        QTest::newRow("Duplicate, 51 characters")
            << QString(51, QLatin1Char('n')) << "mnuDuplicate" << tooLong;
    }
    void refusedSaveKeepsTheEdit()
    {
        QFETCH(QString, name);
        QFETCH(QString, command);
        QFETCH(QString, refusal);
        startWithHouse();
        const QByteArray before = f->readFile("QuandrivolDB.cdb");
        f->type("txtPrice", "123.00");
        f->type("txtName", name);
        f->ui.expectMessage(refusal, "Quandrivol Zuza", MsgButtons::OK, MsgIcon::None);
        f->main->findChild<QAction *>(command)->trigger();
        QVERIFY(saveVisible());
        QCOMPARE(f->main->statusPanelText(2), QStringLiteral("EDIT MODE"));
        QCOMPARE(f->control<QLineEdit>("txtName")->text(), name);
        QCOMPARE(f->control<QLineEdit>("txtPrice")->text(), QStringLiteral("123.00"));
        QCOMPARE(f->readFile("QuandrivolDB.cdb"), before);
    }

    // An amount not given is stored empty, whatever unit the record shown before left in its type box.
    void emptyAmountIsStoredEmpty()
    {
        startWithHouse();
        QCOMPARE(f->main->editor().text("txtTaxType"), QStringLiteral("%"));
        f->click("cmdNew");
        f->type("txtName", "Plain");
        f->click("cmdNewSave");
        QCOMPARE(column("plain", "Tax"), QString());
        QCOMPARE(column("plain", "Ins"), QString());
        QCOMPARE(column("plain", "PMI"), QString());
        QCOMPARE(column("house", "Tax"), QStringLiteral("%1.25"));
    }

    // Every committed record operation reaches the files at once.
    void recordOperationsWriteTheFiles()
    {
        startWithHouse();
        f->type("txtPrice", "321.00");
        f->click("cmdNewSave");
        QVERIFY(f->loanLines().first().startsWith("0x00000001,0x0004,\"house\",\"House\",\"321.00\""));
        f->ui.expectMessage("Do you really want to delete this record?", "Confirm Delete", MsgButtons::YesNo,
                            MsgIcon::Question, MsgAnswer::Yes);
        f->click("cmdDelete");
        QVERIFY(f->ui.shown.last().defaultButton == MsgDefault::Second); // Enter keeps the record
        QVERIFY(f->loanLines().first().startsWith("0x00000001,0x0002,\"house\""));
    }

    // A close that cannot save asks with No as its default, and No keeps the window.
    void closeAnywayDefaultsToNo()
    {
        startWithHouse();
        f->type("txtPrice", "321.00");
        f->click("cmdNewSave"); // written: the limit below is what fails
        f->type("txtPrice", "400.00");
        f->click("cmdNewSave");
        {
            FileSizeLimit limit(300);
            QVERIFY(limit.isActive());
            f->ui.expectMessage(closeAnyway(), "Quandrivol Zuza", MsgButtons::YesNo, MsgIcon::Exclamation,
                                MsgAnswer::No);
            QVERIFY(!f->close());
        }
        QVERIFY(f->main->isVisible());
        QVERIFY(f->ui.shown.last().defaultButton == MsgDefault::Second);
    }

    // A settings file that cannot take the window's position is told once, and the close still reaches the
    // data files' own question.
    void closeReachesTheDataQuestionAfterASettingsError()
    {
        startWithHouse();
        f->type("txtPrice", "400.00");
        f->click("cmdNewSave");
        f->program.IniPath = f->dir.path() + QStringLiteral("/missing folder/quandrivolplus.ini");
        FileSizeLimit limit(300);
        QVERIFY(limit.isActive());
        f->ui.expectMessage("An error occurred while writing to the ini file.\r\n\r\n" + f->program.IniPath
                                + ": No such file or directory.",
                            "Quandrivol Zuza", MsgButtons::OK, MsgIcon::None);
        f->ui.expectMessage(closeAnyway(), "Quandrivol Zuza", MsgButtons::YesNo, MsgIcon::Exclamation,
                            MsgAnswer::No);
        QVERIFY(!f->close());
        QVERIFY(f->main->isVisible());
        f->ui.expectMessage("An error occurred while writing to the ini file.\r\n\r\n" + f->program.IniPath
                                + ": No such file or directory.",
                            "Quandrivol Zuza", MsgButtons::OK, MsgIcon::None);
        f->ui.expectMessage(closeAnyway(), "Quandrivol Zuza", MsgButtons::YesNo, MsgIcon::Exclamation,
                            MsgAnswer::Yes);
        QVERIFY(f->close());
    }

    // A HotSync close that cannot save: No keeps the program open, says so, and is not asked again while
    // that synchronization runs; Yes closes without claiming the data was saved.
    void hotsyncCloseTellsTheTruth()
    {
        startWithHouse();
        FileSizeLimit limit(300);
        QVERIFY(limit.isActive());
        f->windowFinder.titles << QStringLiteral("Hotsync Progress");
        f->ui.expectMessage(closeAnyway(), "Quandrivol Zuza", MsgButtons::YesNo, MsgIcon::Exclamation,
                            MsgAnswer::No);
        f->ui.expectMessage(
            "Quandrivol Zuza stays open.\r\n\r\nThe hotsync operation will not see the changes "
            "since the last save, because the data files could not be saved.",
            "Hotsync Detected", MsgButtons::OK, MsgIcon::Exclamation);
        f->main->Timer1_Timer();
        QVERIFY(f->main->isVisible());
        f->main->Timer1_Timer();
        f->main->Timer1_Timer();
        QVERIFY(f->main->isVisible());
        QCOMPARE(f->ui.shown.size(), 2);

        // The next synchronization is a new one.
        f->windowFinder.titles.clear();
        f->main->Timer1_Timer();
        f->windowFinder.titles << QStringLiteral("Hotsync Progress");
        f->ui.expectMessage(closeAnyway(), "Quandrivol Zuza", MsgButtons::YesNo, MsgIcon::Exclamation,
                            MsgAnswer::Yes);
        f->ui.expectMessage(
            "Quandrivol Zuza on the PC must be closed during the hotsync operation.\r\n\r\n"
            "A hotsync operation has been detected. Your data could not be saved: the changes "
            "since the last save are lost.\r\n\r\n"
            "You may restart the software when the hotsync operation is complete.",
            "Hotsync Detected", MsgButtons::OK, MsgIcon::None);
        f->main->Timer1_Timer();
        QVERIFY(!f->main->isVisible());
    }

    // Enter presses the focused button of the main window.
    void enterPressesTheFocusedButton()
    {
        startWithHouse();
        auto *button = f->control<QPushButton>("cmdNew");
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(f->main->EditMode(), QStringLiteral("Add"));
        QVERIFY(saveVisible());
    }

    // Ctrl+A selects every record from any field; after Delete and Save All the list has the focus again.
    void selectAllAndFocusReachTheList()
    {
        f->writeLoans({MainFixture::loanLine("0x00000001", "0x0000", "a", "A"),
                       MainFixture::loanLine("0x00000002", "0x0000", "b", "B"),
                       MainFixture::loanLine("0x00000003", "0x0000", "c", "C")});
        QVERIFY(f->start());
        f->main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f->main.get()));
        for (const char *field : {"txtPrice", "txtName"}) {
            list()->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
            f->control(field)->setFocus();
            QTest::keyClick(f->control(field), Qt::Key_A, Qt::ControlModifier);
            QCOMPARE(list()->selectedItems().size(), 3);
            QVERIFY(!saveVisible());
        }

        list()->setFocus();
        list()->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
        f->ui.expectMessage("Do you really want to delete this record?", "Confirm Delete", MsgButtons::YesNo,
                            MsgIcon::Question, MsgAnswer::Yes);
        f->main->cmdDelete_Click();
        QCOMPARE(QApplication::focusWidget(), list());
        f->main->findChild<QAction *>("mnuSaveAll")->trigger();
        QCOMPARE(QApplication::focusWidget(), list());
        QTest::keyClick(list(), Qt::Key_Down);
        QCOMPARE(f->control<QLineEdit>("txtName")->text(), QStringLiteral("C"));
    }

    // Cancel with no records goes back to a blank record with New's units.
    void cancelOnAnEmptyListKeepsNewsUnits()
    {
        QVERIFY(f->start());
        f->type("txtName", "First");
        f->control<QComboBox>("cboPmt")->setCurrentIndex(0);
        f->click("cmdNewCancel");
        QVERIFY(!saveVisible());
        QCOMPARE(f->control<QLineEdit>("txtName")->text(), QString());
        QCOMPARE(f->control<QComboBox>("cboAPR")->currentText(), QStringLiteral("US"));
        QCOMPARE(f->control<QComboBox>("cboLength")->currentText(), QStringLiteral("years"));
        QCOMPARE(f->control<QComboBox>("cboPmt")->currentText(), QStringLiteral("monthly"));
        f->type("txtName", "Second");
        QCOMPARE(f->main->EditMode(), QStringLiteral("Add"));
        f->click("cmdNewSave");
        QCOMPARE(column("second", "PmtType"), QStringLiteral("(monthly)"));
    }

    // The note stops at its 1,000 characters as stored, a line break counting as CR LF.
    void noteStopsAtItsSize()
    {
        startWithHouse();
        auto *note = f->control<QPlainTextEdit>("txtNote");
        note->setFocus();
        QTest::keyClicks(note, QString(998, QLatin1Char('x')));
        QTest::keyClick(note, Qt::Key_Return);
        QCOMPARE(f->main->editor().text("txtNote").size(), 1000);
        QTest::keyClicks(note, QStringLiteral("yz"));
        QCOMPARE(f->main->editor().text("txtNote"), QString(998, QLatin1Char('x')) + QStringLiteral("\r\n"));
        f->click("cmdNewSave");
        QCOMPARE(column("house", "Note").size(), 1000);
    }

    // A data file that is no data file is kept beside itself before anything rewrites it, and the person
    // is told where.
    void unreadableFileIsKept()
    {
        const QByteArray garbage(
            "\x7f"
            "ELF\x02\x01\x01\0\0\0 binary \xff\xfe garbage\0 no header\n\x01\x02\x03\x04",
            42);
        f->writeFile("QuandrivolDB.cdb", garbage);
        const QString file = f->dataPath + QStringLiteral("QuandrivolDB.cdb");
        f->ui.expectMessage(
            QStringLiteral("The data file ") + file
                + QStringLiteral(" is damaged: it has no header line.\r\n\r\nThe file was kept as ") + file
                + QStringLiteral(
                    ".unreadable before anything rewrites it. The records that could be read "
                    "from it (0) are loaded; the lines that are not records are not written back."),
            "Quandrivol Zuza", MsgButtons::OK, MsgIcon::Exclamation);
        QVERIFY(f->start());
        QCOMPARE(f->readFile("QuandrivolDB.cdb.unreadable"), garbage);
        if (saveVisible())
            f->ui.expectMessage(kKeepChanges, "Changes Not Saved", MsgButtons::YesNo, MsgIcon::None,
                                MsgAnswer::No);
        QVERIFY(f->close());
        QCOMPARE(f->readFile("QuandrivolDB.cdb.unreadable"), garbage);
    }

    // A registry store that cannot be read leaves the data folder unknown: the start-up ends with a clear
    // message, and nothing is read or written in the working folder.
    void unknownDataFolderEndsTheStartUp()
    {
        QTemporaryDir work;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        f->registry.reset();
        QFile store(f->dir.path() + QStringLiteral("/registry/HKEY_CURRENT_USER.reg"));
        QVERIFY(store.open(QIODevice::WriteOnly));
        store.write("not a registry file\r\n[broken\r\n");
        store.close();
        f->registry = std::make_unique<platform::FileRegistry>(f->dir.path() + QStringLiteral("/registry"));
        f->program.registry = f->registry.get();
        const QString storePath = f->dir.path() + QStringLiteral("/registry/HKEY_CURRENT_USER.reg");
        f->ui.expectMessage(
            QStringLiteral("Unable to locate the data folder.\r\n\r\nCannot read the registry file \"")
                + storePath
                + QStringLiteral("\", line 1: the first line is not \"Windows Registry Editor Version "
                                 "5.00\".\r\n\r\nRun the full installer again.\r\n\r\nContact "
                                 "technical support if the problem persists."),
            "Initialization Error", MsgButtons::OK, MsgIcon::Critical);
        const bool started = f->start();
        QDir::setCurrent(previous);
        QVERIFY(!started);
        QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
        f->main.reset();
    }

    // A first run whose data folder cannot be made (the documents folder is a file, or not writable): the
    // true cause is the only message; no loader failure about missing data files follows it.
    void unmakeableDataFolderShowsOnlyItsOwnError()
    {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
        QFile documents(home.filePath("Documents"));
        QVERIFY(documents.open(QIODevice::WriteOnly));
        documents.close();
        QCOMPARE(f->registry->deleteValue(platform::RegRoot::CurrentUser, ProductRegistryKey, "data_path"),
                 platform::RegResult::Success);
        const QString crlf = QStringLiteral("\r\n");
        f->ui.expectMessage(
            QStringLiteral("It appears this is the first time this program has been run.\r\n\r\n"
                           "Please wait while program settings are configured..."),
            QStringLiteral("Quandrivol Zuza - Configuration"), MsgButtons::OK, MsgIcon::None);
        f->ui.expectMessage(
            QStringLiteral("An error occurred while in config_registry.") + crlf + crlf
                + QStringLiteral("ErrorCode =  76 (Cannot create the folder ") + home.filePath("Documents")
                + QStringLiteral("/Quandrivol/)") + crlf + crlf
                + QStringLiteral("If you continue to get this error,") + crlf + QStringLiteral("check ")
                + f->program.SupportWebSite + QStringLiteral(" for support on this product.") + crlf + crlf
                + QStringLiteral("If a solution cannot be found online,") + crlf
                + QStringLiteral("then e-mail tech support at ") + f->program.SupportEmail + QLatin1Char('.'),
            "Error", MsgButtons::OK, MsgIcon::None);
        const bool started = f->start();
        qputenv("HOME", oldHome);
        if (oldConfig.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
        QVERIFY(!started);
        f->main.reset();
    }

    // No control slides over another at any size the layout allows.
    void enlargingOverlapsNothing()
    {
        startWithHouse();
        const QSize design = f->main->designSize();
        const QSize frame = f->main->size() - f->main->centralWidget()->size();
        const QList<QSizeF> factors = {{1, 1}, {1.5, 1.5}, {2, 2}, {3, 1}, {1, 2.5}, {2.7, 1.3}};
        for (const QSizeF &factor : factors) {
            f->main->resize(
                QSize(int(design.width() * factor.width()), int(design.height() * factor.height())) + frame);
            QList<QWidget *> shown;
            for (QWidget *w :
                 f->main->centralWidget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                if (w->isVisible())
                    shown << w;
            }
            for (int i = 0; i < shown.size(); ++i) {
                for (int j = i + 1; j < shown.size(); ++j) {
                    QVERIFY2(!shown[i]->geometry().intersects(shown[j]->geometry()),
                             qPrintable(QStringLiteral("%1 and %2 overlap at %3 x %4")
                                            .arg(shown[i]->objectName(), shown[j]->objectName())
                                            .arg(factor.width())
                                            .arg(factor.height())));
                }
            }
        }
    }
};

QTEST_MAIN(tst_MainFaults)
#include "tst_mainfaults.moc"
