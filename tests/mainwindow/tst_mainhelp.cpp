// The Help menu: the help window over the program folder's help pages, and the two web links opened in the
// browser the desktop names (a stand-in registered in a desktop configuration of the test's own).
#include "DesktopConfig.h"
#include "MainFixture.h"
#include "StandInTool.h"

#include "frmHelp.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>

using namespace platform;

namespace {

// Lists every regular and hidden file under folder, including subfolders, as full paths. The list
// is sorted, so a listing taken before an action and one taken after it compare equal only when no
// file was added or removed.
QStringList filesIn(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// Copies only the files that sit directly in from, after creating to and any missing parents.
// Subfolders are not copied, so a caller that needs images makes a second call for that folder. A
// failed copy fails the test through QVERIFY and ends this helper at once.
void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files))
        QVERIFY(QFile::copy(from + u'/' + name, to + u'/' + name));
}

} // namespace

class tst_MainHelp : public QObject
{
    Q_OBJECT
private:
    // The main-window fixture is built fresh by init for each test function and finished and
    // dropped in cleanup.
    std::unique_ptr<MainFixture> f;
    // The test's own desktop configuration decides which browser the program finds. It is reset
    // only after the fixture in cleanup, so it stays in place while the program runs and finishes.
    std::unique_ptr<DesktopConfig> desktop;

    // Finds the main window's action by object name and triggers it as the menu would; a name that
    // matches no action gives a null pointer here.
    void trigger(const char *action) { f->main->findChild<QAction *>(action)->trigger(); }

    // Returns null once the help window has been closed and deleted, which is how tests tell that
    // closing really destroyed it and did not just hide it.
    frmHelp *helpWindow() const { return f->main->findChild<frmHelp *>(); }

private slots:
    void init()
    {
        // The desktop configuration is made before the fixture so it already exists when start
        // runs the program.
        desktop = std::make_unique<DesktopConfig>();
        f = std::make_unique<MainFixture>();
        QVERIFY(f->start());
    }
    void cleanup()
    {
        f->finish();
        f.reset();
        desktop.reset();
        // The help window and every other window must be gone after finish, so a test that leaves
        // one open fails here.
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void webLinks_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("address");
        QTest::newRow("website") << "mnuWebsite"
                                 << "https://www.orlenquist.example/quandrivol/";
        QTest::newRow("update") << "mnuDownloadUpdate"
                                << "https://www.orlenquist.example/quandrivol/download.html";
    }
    // The address gets its scheme, the browser starts in the data folder, and no page is left behind.
    void webLinks()
    {
        QFETCH(QString, action);
        QFETCH(QString, address);
        QDir().mkpath(desktop->path("tools"));
        StandInTool browser(desktop->path("tools/"), "browser");
        desktop->addEntry("web.desktop", "Exec=" + QFile::encodeName(browser.path) + " %u\n");
        desktop->setMimeApps("[Default Applications]\nx-scheme-handler/https=web.desktop\n");
        const QStringList before = filesIn(f->dataPath);
        trigger(action.toLatin1().constData());
        // QTRY_COMPARE polls because the browser runs as a separate process. The recorded list
        // must be the data folder's canonical path, where it started, followed by the address it
        // was given.
        QTRY_COMPARE(browser.recorded(), (QStringList {QDir(f->dataPath).canonicalPath(), address}));
        // The sorted listing, unchanged from before, shows the link left no page behind in the
        // data folder.
        QCOMPARE(filesIn(f->dataPath), before);
    }

    void noBrowser()
    {
        const QStringList before = filesIn(f->dataPath);
        // No https handler is set in this test's desktop configuration, so the program must report
        // that no browser was found.
        f->ui.expectMessage("Could not find a browser", "Quandrivol Zuza", MsgButtons::OK, MsgIcon::None);
        trigger("mnuWebsite");
        QCOMPARE(filesIn(f->dataPath), before); // no temporary page left
    }

    void browserDoesNotStart()
    {
        // The entry names a program path that does not exist, so a handler is found but fails to
        // start, which must give a different message from noBrowser.
        desktop->addEntry("gone.desktop", "Exec=/nonexistent/browser %u\n");
        desktop->setMimeApps("[Default Applications]\nx-scheme-handler/https=gone.desktop\n");
        f->ui.expectMessage("Web Page not Opened", "Quandrivol Zuza", MsgButtons::OK, MsgIcon::None);
        trigger("mnuDownloadUpdate");
    }

    void helpNotInstalled()
    {
        // The help folder was never copied into AppPath, so the message names AppPath followed by
        // help/index.html, with its CR LF pairs as part of the expected text.
        f->ui.expectMessage(
            "The help file " + f->program.AppPath
                + "help/index.html was not found.\r\n\r\nInstall the program again to restore it.",
            "Quandrivol Zuza", MsgButtons::OK, MsgIcon::Exclamation);
        trigger("mnuHelpFile");
        // A missing help file must not leave a half-made help window behind.
        QVERIFY(!helpWindow());
    }

    // Contents, a link followed by keyboard, back and forward, a web link to the browser, a link out of the
    // help refused, Escape closes; the menu entry brings an open window forward instead of a second one.
    void helpWindowNavigates()
    {
        copyFolder(QString::fromLocal8Bit(qgetenv("QZ_FIXTURES")) + "/help", f->program.AppPath + "help");
        // A real page beside the help folder, so the refusal of the second link is checked against
        // a file that exists rather than a missing one.
        QFile outside(f->program.AppPath + "outside.html");
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.write("<html><head><title>Outside</title></head><body>not help</body></html>");
        outside.close();
        QDir().mkpath(desktop->path("tools"));
        StandInTool browser(desktop->path("tools/"), "browser");
        desktop->addEntry("web.desktop", "Exec=" + QFile::encodeName(browser.path) + " %u\n");
        desktop->setMimeApps("[Default Applications]\nx-scheme-handler/https=web.desktop\n");

        QVERIFY(f->main->findChild<QAction *>("mnuHelpFile")->shortcut() == QKeySequence("Ctrl+H"));
        trigger("mnuHelpFile");
        frmHelp *help = helpWindow();
        QVERIFY(help);
        QVERIFY(QTest::qWaitForWindowExposed(help));
        auto *pages = help->findChild<QTextBrowser *>("txtHelp");
        auto *back = help->findChild<QPushButton *>("cmdBack");
        auto *forward = help->findChild<QPushButton *>("cmdForward");
        QCOMPARE(help->windowTitle(), QStringLiteral("Quandrivol Zuza Help - Contents"));
        // Back starts disabled because no page has been left yet.
        QVERIFY(!back->isEnabled());

        // First link by keyboard: the topic.
        pages->setFocus();
        // Tab focuses the first link of the contents and Return follows it, which is the keyboard
        // path the window must support.
        QTest::keyClick(pages, Qt::Key_Tab);
        QTest::keyClick(pages, Qt::Key_Return);
        QCOMPARE(help->windowTitle(), QStringLiteral("Quandrivol Zuza Help - A topic"));
        QVERIFY(back->isEnabled());
        back->click();
        QCOMPARE(help->windowTitle(), QStringLiteral("Quandrivol Zuza Help - Contents"));
        QVERIFY(forward->isEnabled());
        forward->click();
        QCOMPARE(help->windowTitle(), QStringLiteral("Quandrivol Zuza Help - A topic"));
        help->findChild<QPushButton *>("cmdContents")->click();
        QCOMPARE(help->windowTitle(), QStringLiteral("Quandrivol Zuza Help - Contents"));

        // Second link: outside the help folder, not followed.
        pages->setFocus();
        // Ctrl+Home moves the cursor back to the start of the document, so two Tabs reach the
        // second link whichever link was focused before.
        QTest::keyClick(pages, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(pages, Qt::Key_Tab);
        QTest::keyClick(pages, Qt::Key_Tab);
        QTest::keyClick(pages, Qt::Key_Return);
        // The unchanged title is the proof that the link outside the help folder was refused.
        QCOMPARE(help->windowTitle(), QStringLiteral("Quandrivol Zuza Help - Contents"));
        // Third: a web page, to the browser.
        QTest::keyClick(pages, Qt::Key_Tab);
        QTest::keyClick(pages, Qt::Key_Return);
        // value(1) is the address after the recorded folder; value() gives an empty string until
        // the browser has run, so the poll simply waits.
        QTRY_COMPARE(browser.recorded().value(1), QStringLiteral("https://www.example.test/page"));
        QCOMPARE(help->windowTitle(), QStringLiteral("Quandrivol Zuza Help - Contents"));

        trigger("mnuHelpFile");
        // A second trigger while the window is open must bring that window forward, not create
        // another child.
        QCOMPARE(f->main->findChildren<frmHelp *>().size(), 1);
        QTest::keyClick(help, Qt::Key_Escape);
        QTRY_VERIFY(!helpWindow()); // closed and gone
    }

    // Alt+Left and Alt+Right go back and forward from anywhere in the window, one page each; the shipped
    // pictures wider than the page are drawn to its width, without a horizontal scroll bar.
    void keysAndPicturesInTheWholeWindow()
    {
        // QZ_PROGRAM_DIR holds the help the program ships. Its images folder needs its own copy
        // because copyFolder does not descend into subfolders.
        const QString shipped = qEnvironmentVariable("QZ_PROGRAM_DIR") + "/help";
        copyFolder(shipped, f->program.AppPath + "help");
        copyFolder(shipped + "/images", f->program.AppPath + "help/images");
        trigger("mnuHelpFile");
        frmHelp *help = helpWindow();
        QVERIFY(help);
        QVERIFY(QTest::qWaitForWindowExposed(help));
        auto *pages = help->findChild<QTextBrowser *>("txtHelp");
        const QString contents = QStringLiteral("Quandrivol Zuza Help - Contents");
        for (const char *page : {"amortization.html", "reports.html"}) {
            // setSource loads each page directly. Loading amortization and then reports builds the
            // history that the Alt steps below walk back and forward through.
            pages->setSource(QUrl::fromLocalFile(f->program.AppPath + "help/" + page));
            // Delivers the layout work queued by setSource before the scroll bar is read;
            // QTRY_COMPARE then keeps polling until layout settles.
            QCoreApplication::sendPostedEvents();
            // A horizontal maximum of 0 means nothing on the page is wider than the viewport.
            QTRY_COMPARE(pages->horizontalScrollBar()->maximum(), 0);
            int pictures = 0;
            // Walks every fragment of every block. Fragments without an image format are skipped,
            // and each picture found must fit within the viewport's width.
            for (QTextBlock block = pages->document()->begin(); block.isValid(); block = block.next()) {
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QTextImageFormat picture = it.fragment().charFormat().toImageFormat();
                    if (!picture.isValid())
                        continue;
                    ++pictures;
                    QVERIFY2(picture.width() <= pages->viewport()->width(), qPrintable(picture.name()));
                }
            }
            // Each of the two pages must hold exactly one picture, so a picture that failed to
            // load or was doubled shows up here.
            QCOMPARE(pictures, 1);
        }
        const QString reports = QStringLiteral("Quandrivol Zuza Help - Reports and printing");
        const QString amortization = QStringLiteral("Quandrivol Zuza Help - The Amortization window");
        QCOMPARE(help->windowTitle(), reports);
        QVERIFY(QTest::qWaitForWindowActive(help));
        // Each step focuses a different widget and presses Alt with an arrow. Starting on Reports,
        // the titles go Amortization, Contents, Amortization, Contents, Amortization. A key
        // handled twice would skip a page or run off the history, so every title would then
        // differ.
        const struct
        {
            QWidget *focus;
            Qt::Key key;
            QString title;
        } steps[] = {
            {help->findChild<QPushButton *>("cmdClose"), Qt::Key_Left, amortization},
            {help->findChild<QPushButton *>("cmdContents"), Qt::Key_Left, contents},
            {pages, Qt::Key_Right, amortization},
            {pages, Qt::Key_Left, contents},
            {help->findChild<QPushButton *>("cmdForward"), Qt::Key_Right, amortization},
        };
        for (const auto &step : steps) {
            step.focus->setFocus();
            QTest::keyClick(step.focus, step.key, Qt::AltModifier);
            QCOMPARE(help->windowTitle(), step.title);
        }
        help->close();
        QTRY_VERIFY(!helpWindow());
    }

    // The help the program ships: every page has a title, every link and picture of ours resolves, and every
    // page can be reached from the contents.
    void shippedHelpHolds()
    {
        const QString folder = qEnvironmentVariable("QZ_PROGRAM_DIR") + "/help/";
        const QStringList pages = QDir(folder).entryList({"*.html"}, QDir::Files);
        QVERIFY(pages.contains("index.html"));
        // The title must hold at least one non-space character, so an empty or blank title does
        // not count.
        const QRegularExpression title("<title>\\s*\\S[^<]*</title>",
                                       QRegularExpression::CaseInsensitiveOption);
        // Captures the double-quoted value of every href and src attribute; single-quoted or
        // unquoted values are not matched.
        const QRegularExpression reference("(?:href|src)\\s*=\\s*\"([^\"]*)\"",
                                           QRegularExpression::CaseInsensitiveOption);
        QHash<QString, QStringList> links;
        for (const QString &page : pages) {
            QFile file(folder + page);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(file.readAll());
            QVERIFY2(title.match(html).hasMatch(), qPrintable(page + " has no title"));
            for (auto it = reference.globalMatch(html); it.hasNext();) {
                const QString target = it.next().captured(1);
                // Web, mail and in-page anchor links are skipped, so only files of the help itself
                // are checked.
                if (target.startsWith("https://") || target.startsWith("http://") || target.startsWith('#')
                    || target.startsWith("mailto:"))
                    continue;
                // Drops any anchor, so "topic.html#part" is checked as "topic.html".
                const QString file = target.section('#', 0, 0);
                // Every local target must stay inside the help folder: no ".." and no absolute
                // path.
                QVERIFY2(!file.contains("..") && !file.startsWith('/'), qPrintable(page + ": " + target));
                QVERIFY2(QFileInfo::exists(folder + file), qPrintable(page + " links to missing " + target));
                // Pictures are recorded too, but the search below follows only .html targets.
                links[page] << file;
            }
        }
        // A breadth-first search from the contents. A page is marked reached before it is queued,
        // so each page is queued once and link cycles end.
        QSet<QString> reached {"index.html"};
        QStringList queue {"index.html"};
        while (!queue.isEmpty())
            for (const QString &next : links.value(queue.takeFirst()))
                if (next.endsWith(".html") && !reached.contains(next)) {
                    reached.insert(next);
                    queue << next;
                }
        // Any HTML page the search did not reach fails with its name.
        for (const QString &page : pages)
            QVERIFY2(reached.contains(page), qPrintable(page + " cannot be reached from the contents"));
    }
};

QTEST_MAIN(tst_MainHelp)
#include "tst_mainhelp.moc"
