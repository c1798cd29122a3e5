// The two menu commands through the main window: Ctrl+E exports from any field and shows the record that
// was current again; Ctrl+I imports and lists the new records.
#include "../mainwindow/MainFixture.h"
#include "FieldChooser.h"
#include "WhenModal.h"
#include "frmExport.h"
#include "frmImport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace platform;

namespace {

// A text box as a Linux desktop's key bindings make it: Ctrl+E is its own "end of line", claimed before any
// shortcut. The offscreen platform binds keys as Windows does, without it.
class ClaimsCtrlE : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride
            || static_cast<QKeyEvent *>(event)->keyCombination()
                != QKeyCombination(Qt::ControlModifier, Qt::Key_E))
            return false;
        event->accept();
        return true;
    }
};

} // namespace

class tst_MainTransfer : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<MainFixture> f;

    QListWidget *list() const { return f->control<QListWidget>("lstAll"); }

private slots:
    void init()
    {
        f = std::make_unique<MainFixture>();
        f->writeLoans(
            {MainFixture::loanLine("0x00000001", "0x0000", "barn", "Barn", {{"Price", "1000.00"}}),
             MainFixture::loanLine("0x00000002", "0x0000", "house", "House", {{"Price", "2000.00"}})});
        QVERIFY(f->start());
    }
    void cleanup()
    {
        f->finish();
        f.reset();
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void shortcuts()
    {
        QCOMPARE(f->control<QAction>("mnuExport")->shortcut(), QKeySequence("Ctrl+E"));
        QCOMPARE(f->control<QAction>("mnuImport")->shortcut(), QKeySequence("Ctrl+I"));
        QCOMPARE(f->control<QAction>("mnuExport")->text(), QStringLiteral("&Export Data..."));
        QCOMPARE(f->control<QAction>("mnuImport")->text(), QStringLiteral("&Import Data..."));
    }

    // Ctrl+E opens the export from every field, as Ctrl+A reaches "Select All Records", even where the field
    // would keep it for itself.
    void ctrlEFromEveryField_data()
    {
        QTest::addColumn<QString>("field");
        for (const char *field : {"txtName", "txtPrice", "txtAPR", "txtNote", "cboDown", "dtDate0", "lstAll"})
            QTest::newRow(field) << QString::fromLatin1(field);
    }
    void ctrlEFromEveryField()
    {
        QFETCH(QString, field);
        f->main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f->main.get()));
        QWidget *control = f->control(qPrintable(field));
        control->setFocus();
        QWidget *focused = QApplication::focusWidget();
        QCOMPARE(focused->window(), f->main.get());
        ClaimsCtrlE claims(focused);
        focused->installEventFilter(&claims);
        bool opened = false;
        whenModal<frmExport>([&opened](frmExport *dialog) {
            opened = true;
            dialog->reject();
        });
        QTest::keyClick(focused, Qt::Key_E, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(opened, 6000);
    }

    // Both records selected, House current: the export walks the table, and afterwards House is shown
    // again, in the browse state, with both entries still selected.
    void exportShowsTheCurrentRecordAgain()
    {
        list()->setCurrentRow(1);
        list()->item(0)->setSelected(true);
        QCOMPARE(f->main->editor().text("txtName"), QStringLiteral("House"));
        const QString target = f->dataPath + QStringLiteral("out.csv");
        whenModal<frmExport>([&](frmExport *dialog) {
            dialog->chooser()->setChosen({"Name", "Sales Price"});
            f->ui.answerFileDialog(target);
            QTest::mouseClick(dialog->findChild<QPushButton *>("cmdGetDir"), Qt::LeftButton);
            f->ui.expectMessage("Export Complete", "Export", MsgButtons::OK, MsgIcon::Information);
            QTest::mouseClick(dialog->findChild<QPushButton *>("cmdExport"), Qt::LeftButton);
        });
        QTest::keyClick(f->main.get(), Qt::Key_E, Qt::ControlModifier);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("Name,Sales Price,\r\nBarn,1000.00,\r\nHouse,2000.00,\r\n"));
        QCOMPARE(list()->currentItem()->text(), QStringLiteral("House"));
        QCOMPARE(list()->selectedItems().size(), 2);
        QCOMPARE(f->main->editor().text("txtName"), QStringLiteral("House"));
        QVERIFY(!f->main->isEditing());
        QVERIFY(f->main->TrackChanges());
    }

    // Unsaved changes survive an export: the file holds what is stored, the editor keeps the changes in edit
    // mode, to be saved or asked about.
    void exportKeepsUnsavedChanges()
    {
        list()->setCurrentRow(1);
        f->type("txtName", "House renamed");
        QVERIFY(f->main->isEditing());
        const QString target = f->dataPath + QStringLiteral("out.csv");
        whenModal<frmExport>([&](frmExport *dialog) {
            dialog->chooser()->setChosen({"Name"});
            f->ui.answerFileDialog(target);
            QTest::mouseClick(dialog->findChild<QPushButton *>("cmdGetDir"), Qt::LeftButton);
            f->ui.expectMessage("Export Complete", "Export", MsgButtons::OK, MsgIcon::Information);
            QTest::mouseClick(dialog->findChild<QPushButton *>("cmdExport"), Qt::LeftButton);
        });
        f->control<QAction>("mnuExport")->trigger();
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("Name,\r\nBarn,\r\nHouse,\r\n"));
        QVERIFY(f->main->isEditing());
        QVERIFY(f->main->TrackChanges());
        QCOMPARE(f->main->editor().text("txtName"), QStringLiteral("House renamed"));
    }

    // No entry selected: "Export ALL Records" still serves; only the selected records need a selection.
    void exportAllNeedsNoSelection()
    {
        list()->clearSelection();
        QVERIFY(list()->selectedItems().isEmpty());
        const QString target = f->dataPath + QStringLiteral("all.csv");
        whenModal<frmExport>([&](frmExport *dialog) {
            dialog->chooser()->setChosen({"Name"});
            f->ui.answerFileDialog(target);
            QTest::mouseClick(dialog->findChild<QPushButton *>("cmdGetDir"), Qt::LeftButton);
            dialog->findChild<QRadioButton *>("optRecords1")->click();
            f->ui.expectMessage("No records were selected.  Please select one or more records to export.",
                                "Unable to Export", MsgButtons::OK, MsgIcon::None);
            QTest::mouseClick(dialog->findChild<QPushButton *>("cmdExport"), Qt::LeftButton);
            QVERIFY(!QFile::exists(target));
            dialog->findChild<QRadioButton *>("optRecords0")->click();
            f->ui.expectMessage("Export Complete", "Export", MsgButtons::OK, MsgIcon::Information);
            QTest::mouseClick(dialog->findChild<QPushButton *>("cmdExport"), Qt::LeftButton);
        });
        f->control<QAction>("mnuExport")->trigger();
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("Name,\r\nBarn,\r\nHouse,\r\n"));
    }

    // The imported records join the list, a taken name numbered.
    void importListsTheNewRecords()
    {
        const QString source = f->dataPath + QStringLiteral("in.csv");
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Name,Sales Price\r\nAttic,5\r\nbarn,6\r\n");
        file.close();
        whenModal<frmImport>([&](frmImport *dialog) {
            dialog->chooser()->setChosen({"Name", "Sales Price"});
            dialog->findChild<QCheckBox *>("chkHeader")->setChecked(true);
            f->ui.answerFileDialog(source);
            QTest::mouseClick(dialog->findChild<QPushButton *>("cmdFileName"), Qt::LeftButton);
            f->ui.expectMessage("Import Complete\r\n\r\n2 records were imported.", "Import", MsgButtons::OK,
                                MsgIcon::Information);
            QTest::mouseClick(dialog->findChild<QPushButton *>("cmdImport"), Qt::LeftButton);
        });
        QTest::keyClick(f->main.get(), Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(f->main->listedNames(), QStringList({"Attic", "Barn", "barn #2", "House"}));
        QCOMPARE(f->main->editor().text("txtName"), QStringLiteral("Attic"));
    }

    // An import while the editor holds a change (EDIT MODE) or a new record being typed: the list gains the
    // records, the edit stays as it was, in edit mode, and saving it afterwards saves it.
    void importKeepsThePendingEdit_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("changed price") << false;
        QTest::newRow("new record being typed") << true;
    }
    void importKeepsThePendingEdit()
    {
        QFETCH(bool, adding);
        if (adding) {
            f->click("cmdNew");
            f->type("txtName", "Typed");
        } else {
            list()->setCurrentRow(1);
        }
        f->type("txtPrice", "2500");
        QVERIFY(f->main->isEditing());
        const QString source = f->dataPath + QStringLiteral("in.csv");
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Attic\r\n");
        file.close();
        whenModal<frmImport>([&](frmImport *dialog) {
            dialog->chooser()->setChosen({"Name"});
            f->ui.answerFileDialog(source);
            QTest::mouseClick(dialog->findChild<QPushButton *>("cmdFileName"), Qt::LeftButton);
            f->ui.expectMessage("Import Complete\r\n\r\n1 record was imported.", "Import", MsgButtons::OK,
                                MsgIcon::Information);
            QTest::mouseClick(dialog->findChild<QPushButton *>("cmdImport"), Qt::LeftButton);
        });
        f->control<QAction>("mnuImport")->trigger();
        QCOMPARE(f->main->listedNames(), QStringList({"Attic", "Barn", "House"}));
        QVERIFY(f->main->isEditing());
        QCOMPARE(f->main->editor().text("txtName"), QString::fromLatin1(adding ? "Typed" : "House"));
        QCOMPARE(f->main->editor().text("txtPrice"), QStringLiteral("2500"));
        QCOMPARE(f->main->EditMode(), QString(adding ? "Add" : ""));
        f->click("cmdNewSave");
        QVERIFY(!f->main->isEditing());
        const QList<QByteArray> lines = f->loanLines();
        const QByteArray saved = adding ? "\"Typed\"" : "\"House\"";
        QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [&saved](const QByteArray &line) {
            return line.contains(saved) && line.contains("2500");
        }));
        QCOMPARE(lines.size(), adding ? 4 : 3);
    }
};

QTEST_MAIN(tst_MainTransfer)
#include "tst_maintransfer.moc"
