/*
 * Drives the two-list field chooser through its own buttons and lists, as a person would. Each
 * test builds a chooser on a ProgramValues whose ui points at scripted user services, fills the
 * available or chosen list, and selects rows through the select helper. It then clicks a named
 * button or double-clicks an entry, and checks the chosen list that results. After each test,
 * cleanup checks that every scripted answer was used and that no window was left open.
 */
#include "FieldChooser.h"
#include "ProgramValues.h"
#include "ScriptedUserServices.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

// The two-list field chooser through its real buttons and lists.
class tst_FieldChooser : public QObject
{
    Q_OBJECT
private:
    // Scripted answers for any message the chooser might show; cleanup fails if one goes unused.
    ScriptedUserServices m_ui;
    ProgramValues m_program;

    // Selects the given rows and makes the first of them current, as a person selecting them
    // would.
    static void select(QListWidget *list, const QList<int> &rows)
    {
        // Clearing first means the rows given are the only ones selected, whatever an earlier step
        // left.
        list->clearSelection();
        for (int row : rows)
            list->item(row)->setSelected(true);
        // The Select flag keeps the rows already selected; with no rows, no current row is set, so
        // tests can check the no-current-entry case.
        if (!rows.isEmpty())
            list->setCurrentRow(rows.first(), QItemSelectionModel::Select);
    }
    static void click(FieldChooser &chooser, const char *name)
    {
        QTest::mouseClick(chooser.findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton);
    }

private slots:
    // Every test's ProgramValues reaches the scripted services rather than real dialogs.
    void init() { m_program.ui = &m_ui; }
    void cleanup()
    {
        QString why;
        QVERIFY2(m_ui.allConsumed(&why), qPrintable(why));
        // The stack-allocated chooser is gone by now, so any top-level widget left means a window
        // escaped.
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void addAppendsInListOrderEvenTwice()
    {
        FieldChooser chooser(m_program, false, FieldChooser::DoubleClick::AddFromEither);
        chooser.setAvailable({"Name", "Sales Price", "Payment", "Note"});
        click(chooser, "cmdAdd0"); // no current entry: nothing
        QCOMPARE(chooser.chosen(), QStringList());
        // Selected as rows 2 then 0, the fields are still added in list order: Name before
        // Payment.
        select(chooser.list(0), {2, 0});
        click(chooser, "cmdAdd0");
        QCOMPARE(chooser.chosen(), QStringList({"Name", "Payment"}));
        select(chooser.list(0), {0});
        click(chooser, "cmdAdd0");
        QCOMPARE(chooser.chosen(), QStringList({"Name", "Payment", "Name"}));
        // Adding copies entries: the available list keeps all 4.
        QCOMPARE(chooser.available().size(), 4);
        // This chooser, built with false as its second argument, has no cmdAdd2 button.
        QVERIFY(!chooser.findChild<QPushButton *>("cmdAdd2"));
    }

    void removeTakesEverySelectedEntry()
    {
        FieldChooser chooser(m_program, true, FieldChooser::DoubleClick::AddOrRemove);
        chooser.setChosen({"A", "B", "C", "D", "E"});
        // On the chosen list cmdAdd1 removes: rows 1, 2 and 4 (B, C, E) go, leaving A and D.
        select(chooser.list(1), {1, 2, 4});
        click(chooser, "cmdAdd1");
        QCOMPARE(chooser.chosen(), QStringList({"A", "D"}));
        // After removing, some entry is still current, so a second click would act again.
        QCOMPARE(chooser.list(1)->currentRow() >= 0, true);
        chooser.list(1)->setCurrentRow(-1);
        chooser.list(1)->clearSelection();
        click(chooser, "cmdAdd1"); // no current entry: nothing
        QCOMPARE(chooser.chosen(), QStringList({"A", "D"}));
    }

    void allAndNone()
    {
        FieldChooser chooser(m_program, true, FieldChooser::DoubleClick::AddOrRemove);
        chooser.setAvailable({"Name", "Price"});
        chooser.setChosen({"Note"});
        click(chooser, "cmdAdd2");
        QCOMPARE(chooser.chosen(), QStringList({"Name", "Price"}));
        QCOMPARE(chooser.findChild<QPushButton *>("cmdAdd2")->text(), QStringLiteral("&All >>"));
        click(chooser, "cmdAdd3");
        QCOMPARE(chooser.chosen(), QStringList());
    }

    void moveSwapsWithTheNeighbourWithinTheList()
    {
        FieldChooser chooser(m_program, false, FieldChooser::DoubleClick::AddFromEither);
        chooser.setChosen({"A", "B", "C"});
        chooser.list(1)->setCurrentRow(0);
        // cmdScroll0 moves the current entry up and cmdScroll1 down; at either end the list stays
        // as it is.
        click(chooser, "cmdScroll0"); // already first
        QCOMPARE(chooser.chosen(), QStringList({"A", "B", "C"}));
        click(chooser, "cmdScroll1");
        QCOMPARE(chooser.chosen(), QStringList({"B", "A", "C"}));
        // The current row follows the moved entry, so repeated clicks keep moving the same one.
        QCOMPARE(chooser.list(1)->currentRow(), 1);
        click(chooser, "cmdScroll1");
        click(chooser, "cmdScroll1"); // already last
        QCOMPARE(chooser.chosen(), QStringList({"B", "C", "A"}));
        click(chooser, "cmdScroll0");
        QCOMPARE(chooser.chosen(), QStringList({"B", "A", "C"}));
        QCOMPARE(chooser.list(1)->currentRow(), 1);
    }

    void doubleClicks_data()
    {
        QTest::addColumn<bool>("removeFromChosen");
        QTest::newRow("column dialog: both lists add") << false;
        QTest::newRow("export and import: the chosen list removes") << true;
    }
    void doubleClicks()
    {
        QFETCH(bool, removeFromChosen);
        // The data column picks both the constructor's flag and the double-click mode.
        FieldChooser chooser(m_program, removeFromChosen,
                             removeFromChosen ? FieldChooser::DoubleClick::AddOrRemove
                                              : FieldChooser::DoubleClick::AddFromEither);
        chooser.setAvailable({"Name", "Price"});
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        select(chooser.list(0), {1});
        QListWidget *available = chooser.list(0);
        const QPoint at = available->visualItemRect(available->item(1)).center();
        // A double click is a click and then a second press in quick succession.
        QTest::mouseClick(available->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(available->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(chooser.chosen(), QStringList({"Price"}));
        QListWidget *chosen = chooser.list(1);
        select(chosen, {0});
        QTest::qWait(QApplication::doubleClickInterval() + 100); // a new gesture; the list lays out its entry
        const QPoint first = chosen->visualItemRect(chosen->item(0)).center();
        QTest::mouseClick(chosen->viewport(), Qt::LeftButton, {}, first);
        QTest::mouseDClick(chosen->viewport(), Qt::LeftButton, {}, first);
        // With AddFromEither, a double-click on the chosen "Price" adds it again; with AddOrRemove
        // it removes it.
        QCOMPARE(chooser.chosen(), removeFromChosen ? QStringList() : QStringList({"Price", "Price"}));
    }
};

QTEST_MAIN(tst_FieldChooser)
#include "tst_fieldchooser.moc"
