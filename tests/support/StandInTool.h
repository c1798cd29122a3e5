#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>

// A stand-in for a handheld tool: a script with the run bit under the tool's name that records the
// folder it was started in and each argument it received (NUL-separated, so that any character shows)
// in <name>.run beside itself, then runs body (shell commands; "$1", "$2" ... are its arguments).
struct StandInTool
{
    QString path;

    StandInTool(const QString &folder, const QString &name, const QByteArray &body = QByteArray())
        : path(folder + name)
    {
        QFile script(path);
        if (!script.open(QIODevice::WriteOnly))
            qFatal("cannot write the stand-in %s", qPrintable(path));
        script.write(
            "#!/bin/sh\n"
            "{ pwd -P | tr -d '\\n'; printf '\\0'; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } "
            "> \"$0.run\"\n"
            + body + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    bool ran() const { return QFile::exists(path + QStringLiteral(".run")); }

    // The working folder, then the arguments.
    QStringList recorded() const
    {
        QFile run(path + QStringLiteral(".run"));
        if (!run.open(QIODevice::ReadOnly))
            return {};
        QStringList items;
        const QList<QByteArray> parts = run.readAll().split('\0');
        for (qsizetype i = 0; i + 1 < parts.size(); ++i)
            items << QFile::decodeName(parts.at(i));
        return items;
    }
};
