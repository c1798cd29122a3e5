// The editor's state through the real window: what New keeps and what it resets, what belongs to the
// record shown, which record a save shows, the empty table and the note's backslashes.
#include "MainFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace platform;

namespace {

QByteArray record(int id, const QString &name, const QMap<QString, QString> &fields = {})
{
    return MainFixture::loanLine(QStringLiteral("0x%1").arg(id, 8, 16, QLatin1Char('0')),
                                 QStringLiteral("0x0000"), name.toLower(), name, fields);
}

} // namespace

class tst_MainState : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<MainFixture> f;

    QString text(const char *field) const { return f->main->editor().text(QLatin1String(field)); }
    QListWidget *list() const { return f->control<QListWidget>("lstAll"); }
    // The four unit lists, as New leaves them and as a blank record shows them.
    QStringList units() const { return {text("cboDown"), text("cboAPR"), text("cboLength"), text("cboPmt")}; }

private slots:
    void init() { f = std::make_unique<MainFixture>(); }
    void cleanup()
    {
        f->finish();
        f.reset();
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // New after a Canadian 7.25 % with taxes in percent: the rate stays with its basis (the same figure
    // under US compounding is another rate), every other unit is New's.
    void newKeepsTheRateWithItsBasis()
    {
        f->writeLoans({record(1, "Cabin",
                              {{"APR", "7.25"},
                               {"USCAN", "CAN"},
                               {"Tax", "%1.5"},
                               {"ClosingType", "(%)"},
                               {"DownType", "(%)"},
                               {"PmtType", "(weekly)"}})});
        QVERIFY(f->start());
        QCOMPARE(text("cboAPR"), QStringLiteral("CAN"));
        QCOMPARE(text("txtTaxType"), QStringLiteral("%"));
        f->click("cmdNew");
        QCOMPARE(text("txtAPR"), QStringLiteral("7.25"));
        QCOMPARE(units(), (QStringList {"$", "CAN", "years", "monthly"}));
        QCOMPARE(text("txtTaxType"), QString());
        QCOMPARE(text("txtClosingType"), QString());
    }

    // "Interest Only Loan" belongs to the record shown: Cancel and another record untick it.
    void interestOnlyBelongsToTheRecordShown()
    {
        f->writeLoans(
            {record(1, "Barn", {{"Price", "1000.00"}}), record(2, "House", {{"Price", "2000.00"}})});
        QVERIFY(f->start());
        auto *check = f->control<QCheckBox>("chkIntOnly");
        auto *lengthButton = f->control<QPushButton>("cmdLengthCalc");
        check->click();
        QVERIFY(lengthButton->isHidden());
        f->type("txtPrice", "1500");
        f->click("cmdNewCancel");
        QVERIFY(!check->isChecked());
        QVERIFY(!lengthButton->isHidden());
        check->click();
        list()->setCurrentRow(1);
        QCOMPARE(text("txtName"), QStringLiteral("House"));
        QVERIFY(!check->isChecked());
        QVERIFY(!lengthButton->isHidden());
    }

    // A new record named like an existing one is saved under a key of its own; the editor and the list show
    // that record, and the next edit changes it, not the older one.
    void saveShowsTheSavedRecordByItsKey()
    {
        f->writeLoans({record(1, "Option 1", {{"Price", "1000"}})});
        QVERIFY(f->start());
        f->click("cmdNew");
        f->type("txtName", "Option 1");
        f->type("txtPrice", "2000");
        f->click("cmdNewSave");
        QCOMPARE(text("txtPrice"), QStringLiteral("2000"));
        QVERIFY(text("txtKey") != QStringLiteral("option 1"));
        QCOMPARE(list()->selectedItems().size(), 1);
        QCOMPARE(list()->currentRow(), 1);
        f->type("txtPrice", "3000");
        f->click("cmdNewSave");
        const QList<QByteArray> lines = f->loanLines();
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.at(0).contains("\"1000\"") && lines.at(1).contains("\"3000\""),
                 qPrintable(lines.join('\n')));
    }

    // The empty table shows New's units and no rate, on every path: start-up, Delete of the last record,
    // Cancel; "Records Listed: 0".
    void emptyTableShowsNewsUnits()
    {
        f->writeLoans({record(1, "Cabin", {{"APR", "7.25"}, {"USCAN", "CAN"}, {"LengthType", "(months)"}})});
        QVERIFY(f->start());
        f->ui.expectMessage(QStringLiteral("Do you really want to delete this record?"),
                            QStringLiteral("Confirm Delete"), MsgButtons::YesNo, MsgIcon::Question,
                            MsgAnswer::Yes);
        f->click("cmdDelete");
        QCOMPARE(units(), (QStringList {"$", "US", "years", "monthly"}));
        QCOMPARE(text("txtAPR"), QString());
        QCOMPARE(f->main->statusPanelText(1), QStringLiteral("Records Listed: 0"));
        f->type("txtName", "Typed");
        f->click("cmdNewCancel");
        QCOMPARE(units(), (QStringList {"$", "US", "years", "monthly"}));

        f->main.reset();
        QVERIFY(f->start());
        QCOMPARE(units(), (QStringList {"$", "US", "years", "monthly"}));
        QCOMPARE(f->main->statusPanelText(1), QStringLiteral("Records Listed: 0"));
    }

    // A note that would read back otherwise is refused, naming the field and the characters; the edit
    // stays. Other backslashes are kept as typed.
    void noteWithBackslashN()
    {
        f->writeLoans({record(1, "Barn")});
        QVERIFY(f->start());
        auto *note = f->control<QPlainTextEdit>("txtNote");
        note->setFocus();
        QTest::keyClicks(note, "C:\\new folder");
        f->ui.expectMessage(
            QStringLiteral("The Note cannot be saved because it contains a backslash followed by \"n\" "
                           "(\\n), which the data files read back as a line break."),
            QStringLiteral("Quandrivol Zuza"), MsgButtons::OK, MsgIcon::None);
        f->click("cmdNewSave");
        QVERIFY(f->main->isEditing());
        note->clear();
        QTest::keyClicks(note, "C:\\Loans\\2026");
        f->click("cmdNewSave");
        QVERIFY(!f->main->isEditing());
        f->main.reset();
        QVERIFY(f->start());
        QCOMPARE(text("txtNote"), QStringLiteral("C:\\Loans\\2026"));
    }
};

QTEST_MAIN(tst_MainState)
#include "tst_mainstate.moc"
