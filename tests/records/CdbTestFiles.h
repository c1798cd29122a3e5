#pragma once

// Helpers shared by the table tests: fixture files, file contents, and (FileSizeLimit) a write that really
// fails.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>

#include "FileSizeLimit.h"

inline QString fixturePath(const QString &name)
{
    return qEnvironmentVariable("QZ_FIXTURES") + QStringLiteral("/records/") + name;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
