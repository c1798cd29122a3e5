// The user's web browser: the desktop entry registered for web pages, its Exec line, and its start.
#include "DesktopConfig.h"
#include "StandInTool.h"
#include "WebBrowser.h"

#include <QTest>

using namespace platform;

class tst_WebBrowser : public QObject
{
    Q_OBJECT

private slots:
    void execLine_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("command");
        // This address is substituted wherever the Exec line has a field code for it.
        const QString a = "https://www.example.test/quandrivol/";
        QTest::newRow("url code") << "browser %u" << QStringList {"browser", a};
        QTest::newRow("list code, options")
            << "/opt/b/browser --new-window %U" << QStringList {"/opt/b/browser", "--new-window", a};
        QTest::newRow("no code: address last") << "browser" << QStringList {"browser", a};
        QTest::newRow("file code") << "viewer %f" << QStringList {"viewer", a};
        // Only the first address code receives the address; the second is dropped.
        QTest::newRow("two codes, one address") << "b %u %U" << QStringList {"b", a};
        QTest::newRow("code inside a word") << "b --url=%u" << QStringList {"b", "--url=" + a};
        // %i becomes "--icon" followed by the icon, %c becomes the name, and %k becomes the
        // entry's path, all taken from the arguments execLine passes.
        QTest::newRow("icon, name, entry")
            << "b %i %c %k %u" << QStringList {"b", "--icon", "web", "Web", "/e/web.desktop", a};
        QTest::newRow("deprecated codes dropped") << "b %d %D %n %N %v %m %u" << QStringList {"b", a};
        // %% stands for a single literal percent sign.
        QTest::newRow("percent") << "b --x=100%% %u" << QStringList {"b", "--x=100%", a};
        QTest::newRow("quoted program with blank")
            << "\"/opt/my browser/run\" %u" << QStringList {"/opt/my browser/run", a};
        // The C++ string holds four backslashes. Reading the value escapes turns them into two,
        // and the quoting escape inside double quotes turns those into one, just as it turns \",
        // \` and \$ into plain characters.
        QTest::newRow("quoted escapes")
            << "b \"a\\\"b\\`c\\$d\\\\\\\\e\" %u" << QStringList {"b", "a\"b`c$d\\e", a};
        // \s is the value escape for a blank, so the quoted word keeps the blank inside it.
        QTest::newRow("value escape blank") << "\"my\\sbrowser\" %u" << QStringList {"my browser", a};
        // The value escape is undone before the line is split, so an unquoted \s splits the word
        // in two.
        QTest::newRow("value escape, unquoted") << "b\\sx %u" << QStringList {"b", "x", a};
        QTest::newRow("empty quoted argument kept") << "b \"\" %u" << QStringList {"b", "", a};
        // No shell is involved: ";", "rm" and "$HOME" stay literal arguments.
        QTest::newRow("shell characters stay words")
            << "b ; rm -rf $HOME %u" << QStringList {"b", ";", "rm", "-rf", "$HOME", a};
        // A malformed line gives an empty list, meaning there is no command to run.
        QTest::newRow("unclosed quote") << "b \"x %u" << QStringList();
        // A line that is only a field code has no program to run.
        QTest::newRow("no program") << "%u" << QStringList();
        QTest::newRow("empty") << "" << QStringList();
    }
    void execLine()
    {
        QFETCH(QString, exec);
        QFETCH(QStringList, command);
        QCOMPARE(
            desktopExecCommand(exec, "https://www.example.test/quandrivol/", "Web", "web", "/e/web.desktop"),
            command);
    }

    // Which entry opens web pages: the user's default for https, the added associations, the installed
    // entries' cache, HTML pages when nothing is named for https; hidden or unusable entries are passed over.
    void findsTheRegisteredBrowser()
    {
        DesktopConfig desktop;
        // With nothing registered, no entry is found.
        QVERIFY(FindWebBrowser(QString()).isEmpty());

        const QString cached = desktop.addEntry("cached.desktop", "Exec=cached %u\n", true);
        // The cache names an entry that does not exist first; it is passed over for the next one
        // in the list.
        desktop.setMimeCache("text/html=missing.desktop;cached.desktop;\n");
        QCOMPARE(FindWebBrowser(QString()), cached);

        const QString added = desktop.addEntry("added.desktop", "Exec=added %u\n");
        desktop.setMimeApps("[Added Associations]\nx-scheme-handler/https=added.desktop;\n");
        // An added association for https is preferred to the text/html cache.
        QCOMPARE(FindWebBrowser(QString()), added);

        const QString chosen = desktop.addEntry("chosen.desktop", "Name=Chosen\nExec=chosen %u\n");
        desktop.addEntry("hidden.desktop", "Exec=hidden %u\nHidden=true\n");
        desktop.addEntry("absent.desktop", "Exec=absent %u\nTryExec=/nonexistent/absent\n");
        desktop.setMimeApps("[Default Applications]\n"
                            "x-scheme-handler/https=hidden.desktop;absent.desktop;chosen.desktop\n"
                            "[Added Associations]\nx-scheme-handler/https=added.desktop;\n");
        // The hidden entry and the one whose TryExec program does not exist are skipped for the
        // third default.
        QCOMPARE(FindWebBrowser(QString()), chosen);
    }

    // The browser starts without a shell, on the address, in the given folder, and outlives the call.
    void startsTheBrowser()
    {
        DesktopConfig desktop;
        QDir().mkpath(desktop.path("tools"));
        // A folder name with a blank, "$" and ";" would be expanded or split by a shell, so
        // reaching the browser unchanged shows that none was used.
        QDir().mkpath(desktop.path("work $HOME;x"));
        StandInTool browser(desktop.path("tools/"), "browser");
        const QString entry = desktop.addEntry(
            "web.desktop", "Exec=\"" + QFile::encodeName(browser.path) + "\" --new-window %u\n");
        desktop.setMimeApps("[Default Applications]\nx-scheme-handler/https=web.desktop\n");
        QCOMPARE(FindWebBrowser(QString()), entry);

        // The address carries a blank, backticks and "$HOME", all of which must arrive as one
        // unchanged argument.
        const QString address = "https://www.example.test/a b?x=`id`&y=$HOME";
        QString why;
        QVERIFY2(StartWebBrowser(entry, address, desktop.path("work $HOME;x"), 0, &why), qPrintable(why));
        // The expected list starts with the canonical working folder, then the arguments. QTRY
        // waits because the browser runs on its own after StartWebBrowser returns.
        QTRY_COMPARE(
            browser.recorded(),
            (QStringList {QDir(desktop.path("work $HOME;x")).canonicalPath(), "--new-window", address}));
    }

    void missingProgramDoesNotStart()
    {
        DesktopConfig desktop;
        const QString entry = desktop.addEntry("gone.desktop", "Exec=/nonexistent/browser %u\n");
        QString why;
        QVERIFY(!StartWebBrowser(entry, "https://x.test/", desktop.path("."), 0, &why));
        // When starting fails, the reason names the program that could not be started.
        QVERIFY2(why.contains("/nonexistent/browser"), qPrintable(why));
    }
};

QTEST_GUILESS_MAIN(tst_WebBrowser)
#include "tst_webbrowser.moc"
