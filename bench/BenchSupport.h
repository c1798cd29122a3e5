#pragma once

// What the window benchmarks share: a full loan file, a person who answers every question with yes and counts
// the other messages, and a main that runs the benchmarks on the offscreen platform.

#include "UserServices.h"

#include <QApplication>
#include <QByteArray>

#include <benchmark/benchmark.h>

constexpr int kBenchRecords = 16000;

// A loan file at the synchronization limit: 16,000 records, every tenth with a 500-character note.
inline QByteArray fullLoanFile()
{
    QByteArray file = "#CDBID: ZELK\r\n#MAJREV: 2\r\n#MINREV: 0\r\n#FLDCNT: 23\r\n#RECCNT: 16000\r\n"
                      "#SYNCMODE: MERGE\r\n";
    for (int i = 1; i <= 23; ++i)
        file += "#FLDNUM:" + QByteArray::number(i) + " TYPE:S SIZE:0\r\n";
    for (int i = 0; i < kBenchRecords; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray note = i % 10 == 0 ? QByteArray(500, 'n') : QByteArray();
        file += "0x" + QByteArray::number(0x10000 + i, 16).rightJustified(8, '0') + ",0x0000,\"loan " + n
            + "\",\"Loan " + n
            + "\",\"250000.00\",\"10.00\",\"(%)\",\"225000.00\",\"6.5\",\"30.00\",\"(years)\","
            + "\"1422.15\",\"(monthly)\",\"\",\"03/15/2011\",\"3000.00\",\"($)\",\"%1.25\",\"1200.00\",\""
            + note + "\",\"1.00\",\"US\",\"\",\"\",\"\"\r\n";
    }
    return file;
}

class BenchUserServices : public platform::UserServices
{
public:
    int messages = 0; // every message that is not a yes/no question, each also printed

    platform::MsgAnswer messageBox(const QString &text, const QString &, platform::MsgButtons buttons,
                                   platform::MsgIcon, platform::MsgDefault) override
    {
        if (buttons == platform::MsgButtons::YesNo)
            return platform::MsgAnswer::Yes;
        ++messages;
        qWarning("%s", qPrintable(text));
        return platform::MsgAnswer::OK;
    }
    QString getOpenFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString getSaveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString getExistingDirectory(const QString &, const QString &) override { return {}; }
    void setClipboardText(const QString &) override { }
    QString clipboardText() override { return {}; }
    void setBusy(bool) override { }
};

inline int runWindowBenchmarks(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
