#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A desktop configuration of its own for a test: the XDG config and data folders point into a temporary
// folder (nothing of the machine's own desktop is seen), restored afterwards. Registers desktop entries and
// the programs that open a type of content, as the user's mimeapps.list and the installed entries do.
class DesktopConfig
{
public:
    DesktopConfig()
    {
        for (const char *folder : {"config", "config-dirs", "data/applications", "data-dirs/applications"})
            QDir().mkpath(m_dir.filePath(QLatin1String(folder)));
        set("XDG_CONFIG_HOME", m_dir.filePath("config"));
        set("XDG_CONFIG_DIRS", m_dir.filePath("config-dirs"));
        set("XDG_DATA_HOME", m_dir.filePath("data"));
        set("XDG_DATA_DIRS", m_dir.filePath("data-dirs"));
        set("XDG_CURRENT_DESKTOP", QString());
    }
    ~DesktopConfig()
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value().isNull())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
        }
    }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // A desktop entry in the user's applications folder (or the system's one).
    QString addEntry(const QString &id, const QByteArray &keys, bool system = false) const
    {
        const QString file = path((system ? "data-dirs/applications/" : "data/applications/") + id);
        write(file, "[Desktop Entry]\nType=Application\n" + keys);
        return file;
    }
    // The user's mimeapps.list.
    void setMimeApps(const QByteArray &contents) const { write(path("config/mimeapps.list"), contents); }
    // The installed entries' cache of the system's applications folder.
    void setMimeCache(const QByteArray &contents) const
    {
        write(path("data-dirs/applications/mimeinfo.cache"), "[MIME Cache]\n" + contents);
    }

private:
    void set(const char *name, const QString &value)
    {
        m_saved.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    }
    static void write(const QString &file, const QByteArray &contents)
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(contents) != contents.size())
            qFatal("cannot write %s", qPrintable(file));
    }

    QTemporaryDir m_dir;
    QHash<QByteArray, QByteArray> m_saved;
};
