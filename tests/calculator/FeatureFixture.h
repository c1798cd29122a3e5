#pragma once

// A feature's side of the main window for tests without it: a data folder with the two data files, the
// loan book loaded from them, a scripted person, the fake editor, a record selection of given keys, and the
// FeatureContext that a menu command of a feature takes.
#include "AmortSchedule.h"
#include "FakeLoanFields.h"
#include "FeatureContext.h"
#include "LoanBook.h"
#include "ProgramValues.h"
#include "ScriptedUserServices.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class FakeSelection : public RecordSelection
{
public:
    QStringList keys;
    QStringList selectedKeys() const override { return keys; }
    QString currentKey() const override { return keys.value(0); }
    QString currentEntry() const override { return keys.value(0); }
    void selectEntry(const QString &) override { }
    void showRecords() override { }
};

struct FeatureFixture
{
    QTemporaryDir dir;
    ScriptedUserServices ui;
    ProgramValues program;
    std::unique_ptr<LoanBook> book;
    FakeLoanFields fields;
    FakeTracking tracking;
    std::unique_ptr<EditorFields> editor;
    FakeSelection selection;
    LoanTerms terms;
    AmortRow row;
    std::unique_ptr<FeatureContext> context;

    FeatureFixture() { program.ui = &ui; }

    // Writes the data files (the preferences' lines after a header; an empty loan file) and loads them.
    // CurrentPassword is the stored "password", as the start-up reads it.
    void load(const QByteArray &prefsLines = {})
    {
        program.DataPath = dir.path() + QLatin1Char('/');
        program.IniPath = program.DataPath + QStringLiteral("quandrivolplus.ini");
        program.ui = &ui;
        QFile loans(program.DataPath + QStringLiteral("QuandrivolDB.cdb"));
        QVERIFY(loans.open(QIODevice::WriteOnly));
        loans.close();
        QFile prefs(program.DataPath + QStringLiteral("QuandrivolPrefs.cdb"));
        QVERIFY(prefs.open(QIODevice::WriteOnly));
        if (!prefsLines.isEmpty()) {
            QByteArray header = "#CDBID: ZELK\r\n#MAJREV: 2\r\n#MINREV: 0\r\n#FLDCNT: 7\r\n#RECCNT: "
                                "0\r\n#SYNCMODE: MERGE\r\n";
            for (int i = 1; i <= 7; ++i)
                header
                    += "#FLDNUM:" + QByteArray::number(i) + (i <= 4 ? " TYPE:S" : " TYPE:N") + " SIZE:0\r\n";
            prefs.write(header + prefsLines);
        }
        prefs.close();
        book = std::make_unique<LoanBook>(program);
        book->load();
        program.CurrentPassword = book->pref(QStringLiteral("password"));
        editor = tracking.editor(fields);
        context = std::make_unique<FeatureContext>(
            FeatureContext {program, *book, *editor, selection, terms, row, nullptr});
    }
};
