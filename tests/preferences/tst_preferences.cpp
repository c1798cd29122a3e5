// "Preferences..." through the real window: the designed defaults, the stored values, and OK writing only
// what changed.
#include "../calculator/FeatureFixture.h"
#include "AmortOverview.h"
#include "LoanBook.h"
#include "Recordset.h"
#include "WhenModal.h"
#include "frmPreferences.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace {

const char *const kControls[] = {"cboEscrow0", "cboEscrow1", "cboEscrow2", "txtCurrency", "cboAmort0",
                                 "cboAmort1",  "cboAmort2",  "cboAmort3",  "cboAmort4"};

QString shown(QWidget *window, const char *name)
{
    QWidget *control = window->findChild<QWidget *>(QLatin1String(name));
    if (auto *box = qobject_cast<QComboBox *>(control))
        return box->currentText();
    return qobject_cast<QLineEdit *>(control)->text();
}

} // namespace

class tst_Preferences : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<FeatureFixture> f;

    // The preferences table's keys and values, in its order.
    QStringList stored()
    {
        QStringList pairs;
        Recordset &prefs = f->book->prefs();
        if (prefs.recordCount() == 0)
            return pairs;
        for (prefs.moveFirst(); !prefs.eof(); prefs.moveNext())
            pairs << prefs.text("PrefsKey") + "=" + prefs.text("PrefsStr1");
        return pairs;
    }

    void open(const std::function<void(frmPreferences *)> &act)
    {
        whenModal<frmPreferences>(act);
        mnuPreferences_Click(*f->context);
    }

private slots:
    void init() { f = std::make_unique<FeatureFixture>(); }
    void cleanup()
    {
        QString why;
        QVERIFY2(f->ui.allConsumed(&why), qPrintable(why));
    }

    // An empty table: the designed defaults; OK without a change writes nothing.
    void emptyTableShowsDefaults()
    {
        f->load({});
        QStringList texts;
        open([&](frmPreferences *window) {
            QCOMPARE(window->windowTitle(), QStringLiteral("Preferences"));
            for (const char *name : kControls)
                texts << shown(window, name);
            window->findChild<QPushButton *>("cmdSave")->click();
        });
        QCOMPARE(texts, QStringList({"2", "14", "14", "", "M.YY", "Prin", "Int", "Tot Prin", "Tot Int"}));
        QVERIFY(stored().isEmpty());
    }

    // Stored values are shown; changing only the currency symbol writes only it; a third character cannot
    // be typed; a list value the list lacks is shown and kept.
    void onlyWhatChangedIsWritten()
    {
        f->load("0x00000001,0x0000,\"escrow_tax\",\"3\",\"\",\"\",0,0,0\r\n"
                "0x00000002,0x0000,\"amort_col2\",\"End Bal\",\"\",\"\",0,0,0\r\n"
                "0x00000003,0x0000,\"amort_col4\",\"Balance\",\"\",\"\",0,0,0\r\n");
        open([](frmPreferences *window) {
            QCOMPARE(shown(window, "cboEscrow0"), QStringLiteral("3"));
            QCOMPARE(shown(window, "cboAmort2"), QStringLiteral("End Bal"));
            QCOMPARE(shown(window, "cboAmort4"), QStringLiteral("Balance"));
            auto *currency = window->findChild<QLineEdit *>("txtCurrency");
            QTest::keyClicks(currency, "EUR");
            QCOMPARE(currency->text(), QStringLiteral("EU"));
            window->findChild<QPushButton *>("cmdSave")->click();
        });
        QCOMPARE(
            stored(),
            QStringList({"amort_col2=End Bal", "amort_col4=Balance", "currency_symbol=EU", "escrow_tax=3"}));
    }

    // The escrow boxes show the months the closing estimate uses (AmortOverview's reading of the same
    // table): the offered months when none is stored, a stored value rounded as the estimate rounds it.
    // OK without a change writes nothing, so no figure of the estimate changes.
    void escrowShownIsEscrowUsed_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QStringList>("months"); // tax, insurance, PMI as shown and used
        QTest::newRow("nothing stored") << QByteArray() << QStringList {"2", "14", "14"};
        QTest::newRow("another preference stored")
            << QByteArray("0x00000001,0x0000,\"currency_symbol\",\"$\",\"\",\"\",0,0,0\r\n")
            << QStringList {"2", "14", "14"};
        QTest::newRow("stored, one of them not whole")
            << QByteArray("0x00000001,0x0000,\"escrow_ins\",\"2.6\",\"\",\"\",0,0,0\r\n"
                          "0x00000002,0x0000,\"escrow_tax\",\"0\",\"\",\"\",0,0,0\r\n")
            << QStringList {"0", "3", "14"};
    }
    void escrowShownIsEscrowUsed()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QStringList, months);
        f->load(lines);
        const QStringList before = stored();
        const EscrowMonths used = readEscrowMonths(f->book.get());
        QCOMPARE(
            QStringList({QString::number(used.tax), QString::number(used.ins), QString::number(used.pmi)}),
            months);
        QStringList texts;
        open([&](frmPreferences *window) {
            for (const char *name : {"cboEscrow0", "cboEscrow1", "cboEscrow2"})
                texts << shown(window, name);
            window->findChild<QPushButton *>("cmdSave")->click();
        });
        QCOMPARE(texts, months);
        QCOMPARE(stored(), before);
        const EscrowMonths after = readEscrowMonths(f->book.get());
        QCOMPARE(
            QStringList({QString::number(after.tax), QString::number(after.ins), QString::number(after.pmi)}),
            months);
    }

    // Cancel writes nothing; the escrow boxes take any typed text.
    void cancelWritesNothing()
    {
        f->load({});
        open([](frmPreferences *window) {
            auto *tax = window->findChild<QComboBox *>("cboEscrow0");
            QVERIFY(tax->isEditable());
            QCOMPARE(tax->count(), 0);
            tax->setEditText("6");
            window->findChild<QComboBox *>("cboAmort1")->setCurrentText("Beg Bal");
            window->findChild<QPushButton *>("cmdCancel")->click();
        });
        QVERIFY(stored().isEmpty());
        open([](frmPreferences *window) {
            window->findChild<QComboBox *>("cboEscrow0")->setEditText("6");
            window->findChild<QComboBox *>("cboAmort1")->setCurrentText("Beg Bal");
            window->findChild<QPushButton *>("cmdSave")->click();
        });
        QCOMPARE(stored(), QStringList({"amort_col1=Beg Bal", "escrow_tax=6"}));
    }
};

QTEST_MAIN(tst_Preferences)
#include "tst_preferences.moc"
