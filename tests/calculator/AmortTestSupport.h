#pragma once

// What the amortization window tests share: a loan typed into the main window's fields, the preferences
// table, the program values, and a way to act on a modal window once it is open.

#include "AmortSchedule.h"
#include "DataSourcePrefs1.h"
#include "FakeLoanFields.h"
#include "LoanBook.h"
#include "ProgramValues.h"
#include "ScriptedUserServices.h"
#include "WhenModal.h"
#include "frmAmort.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

// "key=value;key=value" as pairs, in order.
inline QList<std::pair<QString, QString>> pairsOf(const QString &given)
{
    QList<std::pair<QString, QString>> pairs;
    for (const QString &item : given.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        pairs.append({item.left(eq), item.mid(eq + 1)});
    }
    return pairs;
}

// The main window's side of the amortization window: its fields (a new scenario's lists), LoanTerms,
// AmortRow, the program values with a scripted person, a data folder and, when asked for, the preferences.
struct AmortSetup
{
    QTemporaryDir dir;
    ScriptedUserServices ui;
    ProgramValues program;
    CalculatorArea area;
    AmortRow row;
    std::unique_ptr<LoanBook> book;
    std::optional<QString> scenarioKey; // the saved scenario whose extra payments the window shows

    AmortSetup()
    {
        program.DataPath = dir.path() + QLatin1Char('/');
        program.AppPath = dir.path() + QLatin1Char('/');
        program.IniPath = program.DataPath + QStringLiteral("quandrivolplus.ini");
        program.InstallType = QStringLiteral("Win");
        program.ui = &ui;
    }

    // Types "field=text;..." into the main window's fields.
    void typeLoan(const QString &given)
    {
        for (const auto &[field, text] : pairsOf(given))
            area.type(field, text);
    }

    // A preferences table holding "key=value;..." (an empty text: a loaded table without records).
    void setPrefs(const QString &given)
    {
        QFile file(program.DataPath + DataSourcePrefs1::FileName);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the preferences file");
        file.write(
            "#CDBID: ZELK\r\n#MAJREV: 2\r\n#MINREV: 0\r\n#FLDCNT: 7\r\n#RECCNT: 0\r\n#SYNCMODE: MERGE\r\n");
        file.close();
        QFile loans(program.DataPath + QStringLiteral("QuandrivolDB.cdb"));
        if (!loans.open(QIODevice::WriteOnly))
            qFatal("cannot write the loan file");
        loans.close();
        book = std::make_unique<LoanBook>(program);
        book->load(); // a failure ends the test with the exception
        for (const auto &[key, value] : pairsOf(given))
            book->SetPref(key, QString(), value);
    }

    // A scenario of that name saved to the data files (after setPrefs): the one whose extra payments the
    // window shows.
    void saveScenario(const QString &name)
    {
        RecordEdit edit;
        edit.columns = {{QStringLiteral("REC_ID"), QStringLiteral("0x00000000")},
                        {QStringLiteral("STATUS"), QStringLiteral("0x0008")},
                        {QStringLiteral("Name"), name}};
        edit.adding = true;
        const SaveOutcome saved = book->saveRecord(edit);
        if (!saved.refusal.isEmpty() || !book->SaveDBs())
            qFatal("the scenario could not be saved");
        scenarioKey = saved.key;
    }

    // The "&Amortize..." button, with act run on the amortization window while it is open.
    void amortize(const std::function<void(frmAmort *)> &act, const frmAmort::OpenReport &openReport = {})
    {
        whenModalThenClose<frmAmort>(act);
        cmdAmort_Click(nullptr, area.fields, area.terms, row, program, book.get(), openReport, scenarioKey);
    }

    // The message box of ShowError for context and the error line "ErrorCode = ...".
    QString errorReport(const QString &context, const QString &codeLine) const
    {
        const QString crlf = QStringLiteral("\r\n");
        return QStringLiteral("An error occurred while ") + context + QLatin1Char('.') + crlf + crlf
            + codeLine + crlf + crlf + QStringLiteral("If you continue to get this error,") + crlf
            + QStringLiteral("check ") + program.SupportWebSite
            + QStringLiteral(" for support on this product.") + crlf + crlf
            + QStringLiteral("If a solution cannot be found online,") + crlf
            + QStringLiteral("then e-mail tech support at ") + program.SupportEmail + QLatin1Char('.');
    }
};

// The loan of the amortization examples: 160000 at 6 % "US", 30 "years", "monthly", payment 959.28 (the
// payment solver's result for it), starting 3/15/2011.
inline const QString ExampleLoan
    = QStringLiteral("txtPrice=160000;txtAPR=6;txtLength=30;txtPmt=959.28;dtDate0=03/15/2011");
