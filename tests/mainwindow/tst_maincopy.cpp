// "Copy &Record to Clipboard" through the real window.
#include "MainFixture.h"

#include "LoanBook.h"
#include "RecordText.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>

using namespace platform;

namespace {

const QString kCopied = QStringLiteral(
    ") has been copied to the clipboard.\r\n\r\nYou can now open your word processor or email software and "
    "paste the record.");

} // namespace

class tst_MainCopy : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<MainFixture> f;

    void copy() { f->main->findChild<QAction *>("mnuCopy")->trigger(); }

private slots:
    void init()
    {
        f = std::make_unique<MainFixture>();
        f->writeLoans({MainFixture::loanLine("0x00000001", "0x0000", "barn", "Barn", {{"Price", "1000.00"}}),
                       MainFixture::loanLine("0x00000002", "0x0000", "house", "House",
                                             {{"Price", "200000.00"}, {"Note", "two\r\nlines"}})});
        QVERIFY(f->start());
    }
    void cleanup()
    {
        f->finish();
        f.reset();
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // Ctrl+R puts the record shown on the clipboard, replacing what was there, and says so.
    void copiesTheRecordShown()
    {
        f->ui.clipboard = QStringLiteral("older text");
        f->ui.expectMessage("The record (Barn" + kCopied, "Copy Complete", MsgButtons::OK, MsgIcon::None);
        QTest::keyClick(f->main.get(), Qt::Key_R, Qt::ControlModifier);
        QVERIFY(
            f->ui.clipboard.startsWith(QStringLiteral("Quandrivol: Barn\r\n\r\nSales Price: 1000.00\r\n")));

        // After a save, which writes the files and walks the table, the record shown is still the one copied.
        f->main->findChild<QListWidget *>("lstAll")->setCurrentRow(1);
        f->type("txtPrice", "250000.00");
        f->click("cmdNewSave");
        f->ui.expectMessage("The record (House" + kCopied, "Copy Complete", MsgButtons::OK, MsgIcon::None);
        copy();
        QVERIFY(f->ui.clipboard.startsWith(
            QStringLiteral("Quandrivol: House\r\n\r\nSales Price: 250000.00\r\n")));
        QVERIFY(f->ui.clipboard.endsWith(QStringLiteral("Notes: two\r\nlines\r\n\r\n")));
    }

    // With an unsaved name, the message names what the editor shows; the clipboard holds the stored record.
    void unsavedNameInTheMessageOnly()
    {
        f->type("txtName", "Barn renamed");
        f->ui.expectMessage("The record (Barn renamed" + kCopied, "Copy Complete", MsgButtons::OK,
                            MsgIcon::None);
        copy();
        QVERIFY(f->ui.clipboard.startsWith(QStringLiteral("Quandrivol: Barn\r\n")));
    }

    // A saved record named "**" has the empty key; it is copied like any other.
    void recordWithTheEmptyKey()
    {
        f->finish();
        f = std::make_unique<MainFixture>();
        f->writeLoans(
            {MainFixture::loanLine("0x00000001", "0x0000", "", "**", {{"Price", "5000.00"}}),
             MainFixture::loanLine("0x00000002", "0x0000", "barn", "Barn", {{"Price", "1000.00"}})});
        QVERIFY(f->start());
        auto *list = f->main->findChild<QListWidget *>("lstAll");
        list->setCurrentRow(list->row(list->findItems("**", Qt::MatchExactly).value(0)));
        QCOMPARE(f->control<QLineEdit>("txtName")->text(), QStringLiteral("**"));
        f->ui.expectMessage("The record (**" + kCopied, "Copy Complete", MsgButtons::OK, MsgIcon::None);
        copy();
        QVERIFY2(f->ui.clipboard.startsWith(QStringLiteral("Quandrivol: **\r\n\r\nSales Price: 5000.00\r\n")),
                 qPrintable(f->ui.clipboard));
    }

    // No record at all: Ctrl+R says so, also while a first record is being typed, and leaves the clipboard.
    void noRecordToCopy()
    {
        f->finish();
        f = std::make_unique<MainFixture>();
        QVERIFY(f->start());
        f->ui.clipboard = QStringLiteral("older text");
        const QString text = QStringLiteral(
            "There is no record to copy.\r\n\r\nSave a loan scenario first, then copy it to the clipboard.");
        f->ui.expectMessage(text, "No Record", MsgButtons::OK, MsgIcon::Exclamation);
        QTest::keyClick(f->main.get(), Qt::Key_R, Qt::ControlModifier);
        f->type("txtName", "First");
        f->ui.expectMessage(text, "No Record", MsgButtons::OK, MsgIcon::Exclamation);
        copy();
        QCOMPARE(f->ui.clipboard, QStringLiteral("older text"));
    }

    // A record being added is not in the table: the failure is reported, no "Copy Complete".
    void newRecordIsReported()
    {
        f->click("cmdNew");
        f->type("txtName", "Unsaved");
        const QString crlf = QStringLiteral("\r\n");
        f->ui.expectMessage(
            QStringLiteral("An error occurred while copying a record to the clipboard.") + crlf + crlf
                + QStringLiteral("ErrorCode =  3021 (No current record: the record shown has not been saved)")
                + crlf + crlf + QStringLiteral("If you continue to get this error,") + crlf
                + QStringLiteral("check ") + f->program.SupportWebSite
                + QStringLiteral(" for support on this product.") + crlf + crlf
                + QStringLiteral("If a solution cannot be found online,") + crlf
                + QStringLiteral("then e-mail tech support at ") + f->program.SupportEmail + QLatin1Char('.'),
            "Error", MsgButtons::OK, MsgIcon::None);
        copy();
    }
};

QTEST_MAIN(tst_MainCopy)
#include "tst_maincopy.moc"
