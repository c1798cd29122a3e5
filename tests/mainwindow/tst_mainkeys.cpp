// The keyboard of the real main window: Alt combinations are mnemonics or nothing, never typing.
#include "MainFixture.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>

class tst_MainKeys : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<MainFixture> f;

    // Closes an open menu as the person would, with Escape until the menu bar lets go too.
    void closeMenus()
    {
        for (int i = 0; i < 3 && QApplication::activePopupWidget(); ++i)
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

private slots:
    void init()
    {
        f = std::make_unique<MainFixture>();
        f->writeLoans(
            {MainFixture::loanLine("0x00000001", "0x0000", "barn", "Barn", {{"Price", "1000.00"}})});
        QVERIFY(f->start());
    }
    void cleanup()
    {
        closeMenus();
        f->finish();
        f.reset();
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // Alt with a letter that nothing is bound to types nothing into the focused box and starts no edit.
    void unboundAltTypesNothing_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("key");
        QTest::newRow("name, Alt+Q") << "txtName" << int(Qt::Key_Q);
        QTest::newRow("price, Alt+5") << "txtPrice" << int(Qt::Key_5);
        QTest::newRow("note, Alt+J") << "txtNote" << int(Qt::Key_J);
        QTest::newRow("name, Alt+4") << "txtName" << int(Qt::Key_4);
    }
    void unboundAltTypesNothing()
    {
        QFETCH(QString, box);
        QFETCH(int, key);
        QWidget *target = f->control(box.toLatin1().constData());
        target->setFocus();
        const auto textOf = [target] {
            if (auto *edit = qobject_cast<QLineEdit *>(target))
                return edit->text();
            return static_cast<QPlainTextEdit *>(target)->toPlainText();
        };
        const QString before = textOf();
        QTest::keyClick(target, Qt::Key(key), Qt::AltModifier);
        QCOMPARE(textOf(), before);
        QVERIFY(!f->main->isEditing());
        QCOMPARE(f->main->statusPanelText(2), QString());
        // Without Alt the same key types as usual.
        QTest::keyClick(target, Qt::Key(key));
        QVERIFY(textOf() != before);
        QVERIFY(f->main->isEditing());
    }

    // Alt+E opens the Edit menu and Alt+H the Help menu, from a text box too, without typing.
    void editAndHelpMenusHaveMnemonics_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("menu");
        QTest::newRow("Alt+E") << int(Qt::Key_E) << "mnuEdit";
        QTest::newRow("Alt+H") << int(Qt::Key_H) << "mnuHelp";
        QTest::newRow("Alt+F") << int(Qt::Key_F) << "mnuFile";
    }
    void editAndHelpMenusHaveMnemonics()
    {
        QFETCH(int, key);
        QFETCH(QString, menu);
        auto *name = f->control<QLineEdit>("txtName");
        name->setFocus();
        QTest::keyClick(name, Qt::Key(key), Qt::AltModifier);
        auto *opened = f->main->findChild<QMenu *>(menu);
        QTRY_VERIFY(opened->isVisible());
        QCOMPARE(QApplication::activePopupWidget(), opened);
        closeMenus();
        QCOMPARE(name->text(), QStringLiteral("Barn"));
        QVERIFY(!f->main->isEditing());
    }

    // In edit mode the Edit menu is off and Alt+E is "Canc&el"'s alone: it cancels the edit.
    void altEInEditModeCancels()
    {
        f->type("txtPrice", "2000");
        QVERIFY(f->main->isEditing());
        QCoreApplication::processEvents(); // the window's own work after the keys, as between two presses
        QTest::keyClick(f->control("txtPrice"), Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(!f->main->isEditing()); // a mnemonic presses its button visibly, a moment later
        QVERIFY(!QApplication::activePopupWidget());
        QCOMPARE(f->control<QLineEdit>("txtPrice")->text(), QStringLiteral("1000.00"));
        // Back in the browse state Alt+E opens the menu again.
        QTest::keyClick(f->control("txtPrice"), Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(f->main->findChild<QMenu *>("mnuEdit")->isVisible());
    }
};

QTEST_MAIN(tst_MainKeys)
#include "tst_mainkeys.moc"
