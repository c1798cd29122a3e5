#pragma once

// What the window benchmarks share: a person who answers every question with yes and counts the other
// messages, and a main that runs the benchmarks on the offscreen platform.

#include "UserServices.h"

#include <QApplication>

#include <benchmark/benchmark.h>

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
