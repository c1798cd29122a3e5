#pragma once

// Helpers shared by the table tests: fixture files, file contents, and a write that really fails.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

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

// While it lives, no file of this process may grow beyond limit bytes: a longer write fails part-way with
// EFBIG, even for root, as a full disk would.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 limit)
    {
#ifdef Q_OS_UNIX
        m_active = getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        if (m_active) {
            m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit lowered = m_old;
            lowered.rlim_cur = rlim_t(limit);
            m_active = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
        }
#else
        Q_UNUSED(limit);
#endif
    }
    ~FileSizeLimit()
    {
#ifdef Q_OS_UNIX
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
#endif
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool isActive() const
    {
        return m_active;
    }

private:
    bool m_active = false;
#ifdef Q_OS_UNIX
    rlimit m_old {};
    void (*m_oldHandler)(int) = SIG_DFL;
#endif
};
