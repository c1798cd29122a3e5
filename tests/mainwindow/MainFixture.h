#pragma once

#include "ConfigRegistry.h"
#include "EditorFields.h"
#include "FieldDefs.h"
#include "FileRegistry.h"
#include "Main.h"
#include "RegistryValues.h"
#include "ScriptedUserServices.h"
#include "SingleInstance.h"
#include "WindowFinder.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A data folder, a registry and a person for one run of the main window.
class MainFixture
{
public:
    MainFixture()
    {
        dataPath = dir.path() + QStringLiteral("/data/");
        QDir().mkpath(dataPath);
        registry = std::make_unique<platform::FileRegistry>(dir.path() + QStringLiteral("/registry"));
        program.ui = &ui;
        program.registry = registry.get();
        program.SplashTime = 0; // the splash's own tests keep it up for its time
        program.AppPath = dir.path() + QStringLiteral("/app/");
        QDir().mkpath(program.AppPath);
        CreateRegistryKey(program, platform::RegRoot::CurrentUser, ProductRegistryKey);
        WriteRegistryValue(program, platform::RegRoot::CurrentUser, ProductRegistryKey,
                           QStringLiteral("data_path"), dataPath);
        WriteRegistryValue(program, platform::RegRoot::CurrentUser, ProductRegistryKey,
                           QStringLiteral("install_type"), QStringLiteral("Win"));
        writeLoans({});
        writeFile(QStringLiteral("QuandrivolPrefs.cdb"), header(QStringLiteral("SSSSNNN"), 0));
    }

    // One loan record line: 25 values, the twenty fields after REC_ID, STATUS and Key given by name.
    static QByteArray loanLine(const QString &id, const QString &status, const QString &key,
                               const QString &name, const QMap<QString, QString> &fields = {})
    {
        FieldDefs defs;
        BuildFieldDefs(defs);
        QStringList quoted {key};
        for (int row = 1; row <= defs.count(); ++row)
            quoted << (defs.name(row) == QLatin1String("Name") ? name : fields.value(defs.name(row)));
        quoted << QString() << QString();
        for (QString &v : quoted)
            v.replace(QLatin1Char('"'), QStringLiteral("\"\""))
                .replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
        return (id + QLatin1Char(',') + status + QStringLiteral(",\"") + quoted.join(QStringLiteral("\",\""))
                + QStringLiteral("\"\r\n"))
            .toLatin1();
    }

    static QByteArray header(const QString &types, int count)
    {
        QByteArray h
            = "#CDBID: ZELK\r\n#MAJREV: 2\r\n#MINREV: 0\r\n#FLDCNT: " + QByteArray::number(types.size())
            + "\r\n#RECCNT: " + QByteArray::number(count) + "\r\n#SYNCMODE: MERGE\r\n";
        for (int i = 0; i < types.size(); ++i)
            h += "#FLDNUM:" + QByteArray::number(i + 1) + " TYPE:" + types.at(i).toLatin1() + " SIZE:0\r\n";
        return h;
    }

    void writeLoans(const QList<QByteArray> &lines)
    {
        QByteArray file = header(QString(23, QLatin1Char('S')), int(lines.size()));
        for (const QByteArray &line : lines)
            file += line;
        writeFile(QStringLiteral("QuandrivolDB.cdb"), file);
    }

    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(dataPath + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray readFile(const QString &name) const
    {
        QFile f(dataPath + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The record lines of the loan file on disk.
    QList<QByteArray> loanLines() const
    {
        QList<QByteArray> lines;
        for (const QByteArray &line : readFile(QStringLiteral("QuandrivolDB.cdb")).split('\n')) {
            if (line.size() >= 4 && !line.startsWith('#'))
                lines << line.trimmed();
        }
        return lines;
    }

    // A folder in the loan file's place: the configuration sees the data folder as set up (a missing loan
    // file would make this a first run), the loader cannot read it and says so.
    void makeLoanFileUnreadable()
    {
        QFile::remove(dataPath + QStringLiteral("QuandrivolDB.cdb"));
        QVERIFY(QDir().mkdir(dataPath + QStringLiteral("QuandrivolDB.cdb")));
        ui.expectMessage(
            QStringLiteral("An error occurred while loading data source 1.\r\n\r\nErrorCode =  75 (Path/File "
                           "access error: the file is not a regular file (a folder, a pipe or a device))"
                           "\r\n\r\nIf this is a new install, try synchronizing your handheld "
                           "again. Also, you may need the MDAC update from our support page.\r\n\r\n"
                           "Filename = ")
                + dataPath
                + QStringLiteral("QuandrivolDB.cdb\r\n\r\nIf you continue to get this error,\r\n"
                                 "check www.orlenquist.example for support on this product.\r\n\r\n"
                                 "If a solution cannot be found online,\r\nthen e-mail tech support at "
                                 "support@orlenquist.example."),
            QStringLiteral("Error"), platform::MsgButtons::OK, platform::MsgIcon::None);
    }

    // Starts the main window; false when start-up ended the program.
    bool start()
    {
        main = std::make_unique<Main>(program, windowFinder, nullptr);
        if (!main->Form_Load())
            return false;
        main->show();
        return QTest::qWaitForWindowExposed(main.get());
    }

    template<typename T = QWidget> T *control(const char *name) const
    {
        return main->findChild<T *>(QLatin1String(name));
    }

    void type(const char *field, const QString &text)
    {
        auto *edit = control<QLineEdit>(field);
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    void click(const char *button) { QTest::mouseClick(control<QAbstractButton>(button), Qt::LeftButton); }

    // The two questions of "Restore Records...", both answered Yes (restore from BackupPath).
    void expectRestoreQuestions()
    {
        ui.expectMessage(
            QStringLiteral("Do you wish to OVERWRITE your existing data with data from a previous "
                           "backup?\r\n\r\nAll data on the PC and the handheld device will be "
                           "replaced with data from the selected backup. "),
            QStringLiteral("Restore Previous Backup"), platform::MsgButtons::YesNo, platform::MsgIcon::None,
            platform::MsgAnswer::Yes);
        ui.expectMessage(QStringLiteral("Do you want to restore from this location:\r\n\r\n")
                             + program.BackupPath,
                         QStringLiteral("Restore Data Files"), platform::MsgButtons::YesNo,
                         platform::MsgIcon::None, platform::MsgAnswer::Yes);
    }

    // Closes the window as the person would; true when it closed.
    bool close() { return main->close(); }

    // The end of a test: closes the window when it is open, answering No to the question about unsaved
    // changes, and checks that every scripted message was shown.
    void finish()
    {
        if (main && main->isVisible()) {
            if (main->isEditing())
                ui.expectMessage(QStringLiteral("You have made changes that have not been saved.\r\n\r\n"
                                                "Do you want to go back and save changes?"),
                                 QStringLiteral("Changes Not Saved"), platform::MsgButtons::YesNo,
                                 platform::MsgIcon::None, platform::MsgAnswer::No);
            QVERIFY(close());
        }
        QString why;
        QVERIFY2(ui.allConsumed(&why), qPrintable(why));
    }

    QTemporaryDir dir;
    QString dataPath;
    ScriptedUserServices ui;
    platform::FakeWindowFinder windowFinder;
    std::unique_ptr<platform::FileRegistry> registry;
    ProgramValues program;
    std::unique_ptr<Main> main;
};
