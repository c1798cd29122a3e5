/*
 * Finds and starts the browser the freedesktop.org way. Search folders come from the XDG variables
 * with their standard fallbacks. handlerFor reads the Default Applications, then the Added
 * Associations, of every mimeapps.list candidate, then each data folder's mimeinfo.cache, and
 * returns the first desktop entry that entryFile accepts. FindWebBrowser asks for an https handler
 * before text/html. StartWebBrowser rereads the chosen entry, turns its Exec line into a command
 * and starts it detached. Every lookup reads the files again, so nothing is kept between calls.
 */
#include "WebBrowser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

// The freedesktop.org way: the desktop entry that mimeapps.list (or the installed entries' cache) names for
// https addresses, else for HTML pages; its Exec line started without a shell.

namespace platform {

namespace {

QStringList dirList(const char *variable, const QString &fallback)
{
    QStringList dirs;
    const QString value = qEnvironmentVariable(variable);
    // An unset or empty variable uses the fallback; relative entries are dropped, e.g.
    // "a::/opt/x/" gives only "/opt/x".
    for (const QString &dir : (value.isEmpty() ? fallback : value).split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            dirs << QDir::cleanPath(dir);
    return dirs;
}

QString homeDir(const char *variable, const QString &underHome)
{
    const QString value = qEnvironmentVariable(variable);
    // An unset or relative value falls back under the home folder, e.g. an unset XDG_CONFIG_HOME
    // gives the home folder plus "/.config".
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QDir::homePath() + underHome;
}

QStringList configDirs()
{
    // The user's own folder comes first, so its files are searched before the system-wide ones.
    return QStringList {homeDir("XDG_CONFIG_HOME", QStringLiteral("/.config"))}
    + dirList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
}

QStringList dataDirs()
{
    return QStringList {homeDir("XDG_DATA_HOME", QStringLiteral("/.local/share"))}
    + dirList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
}

// The groups of a desktop-style key file: group -> key -> value (first occurrence wins).
using KeyFile = QHash<QString, QHash<QString, QString>>;

// An unreadable file gives an empty map. Lines before any group header and lines with nothing
// before '=' are skipped, and keys are matched exactly as written.
KeyFile readKeyFile(const QString &path)
{
    KeyFile groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return groups;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    QString group;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // A repeated group header continues the same map, and values read earlier still win.
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || group.isEmpty())
            continue;
        QHash<QString, QString> &keys = groups[group];
        const QString key = line.left(eq).trimmed();
        if (!keys.contains(key))
            keys.insert(key, line.mid(eq + 1).trimmed());
    }
    return groups;
}

QStringList mimeAppsLists()
{
    // For each config folder, then each data folder's applications folder: the desktop-specific
    // lists, named by the lower-cased XDG_CURRENT_DESKTOP entries in order, before the plain
    // mimeapps.list. E.g. GNOME gives gnome-mimeapps.list and then mimeapps.list in each folder.
    // Files that do not exist simply read as empty.
    QStringList desktops;
    for (const QString &d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        desktops << d.toLower();
    QStringList lists;
    const auto add = [&](const QString &dir) {
        for (const QString &d : desktops)
            lists << dir + u'/' + d + QStringLiteral("-mimeapps.list");
        lists << dir + QStringLiteral("/mimeapps.list");
    };
    for (const QString &dir : configDirs())
        add(dir);
    for (const QString &dir : dataDirs())
        add(dir + QStringLiteral("/applications"));
    return lists;
}

// The installed desktop entry of an id, when it may be used.
QString entryFile(const QString &id)
{
    // An id holding a slash is refused, so it cannot name a file outside the applications folders.
    if (id.isEmpty() || id.contains(u'/'))
        return {};
    // The first data folder holding the file decides; a copy in a later folder is never consulted,
    // even when this one is hidden or unusable.
    for (const QString &dir : dataDirs()) {
        const QString path = dir + QStringLiteral("/applications/") + id;
        if (!QFileInfo(path).isFile())
            continue;
        const QHash<QString, QString> entry = readKeyFile(path).value(QStringLiteral("Desktop Entry"));
        if (entry.value(QStringLiteral("Hidden")) == QLatin1String("true"))
            return {}; // the user's copy hides the system's one
        const QString tryExec = entry.value(QStringLiteral("TryExec"));
        // TryExec is looked up on PATH, or else taken as an absolute path to an executable file;
        // when neither finds it, the entry is refused.
        if (!tryExec.isEmpty() && QStandardPaths::findExecutable(tryExec).isEmpty()
            && !(QDir::isAbsolutePath(tryExec) && QFileInfo(tryExec).isExecutable()))
            return {};
        // An entry without an Exec line cannot be started, so it does not count as found.
        return entry.value(QStringLiteral("Exec")).isEmpty() ? QString() : path;
    }
    return {};
}

QString firstUsable(const QString &ids)
{
    // ids is a semicolon list in order of preference, e.g. "a.desktop;;b.desktop" tries a and then
    // b.
    for (const QString &id : ids.split(u';', Qt::SkipEmptyParts)) {
        const QString path = entryFile(id.trimmed());
        if (!path.isEmpty())
            return path;
    }
    return {};
}

QString handlerFor(const QString &mimeType)
{
    const QStringList lists = mimeAppsLists();
    // Every list's Default Applications come before any Added Associations, so a default in a
    // system list beats an association in the user's own list.
    for (const char *group : {"Default Applications", "Added Associations"}) {
        for (const QString &list : lists) {
            const QString ids = readKeyFile(list).value(QLatin1String(group)).value(mimeType);
            const QString path = firstUsable(ids);
            if (!path.isEmpty())
                return path;
        }
    }
    // The installed entries' cache is only a fallback, used when no list names a usable entry.
    for (const QString &dir : dataDirs()) {
        const QString ids = readKeyFile(dir + QStringLiteral("/applications/mimeinfo.cache"))
                                .value(QStringLiteral("MIME Cache"))
                                .value(mimeType);
        const QString path = firstUsable(ids);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

} // namespace

bool browserFoundThroughPageFile()
{
    // Here the browser is found through its registered MIME handlers, so the caller writes no page
    // file.
    return false;
}

// The page file plays no part in this search.
QString FindWebBrowser(const QString &)
{
    for (const QString &type : {QStringLiteral("x-scheme-handler/https"), QStringLiteral("text/html")}) {
        const QString path = handlerFor(type);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

// The owner window has no role here.
bool StartWebBrowser(const QString &browser, const QString &address, const QString &workingFolder, quintptr,
                     QString *why)
{
    // browser is a desktop entry's path; an unreadable file gives no Exec line and so the error
    // below.
    const QHash<QString, QString> entry = readKeyFile(browser).value(QStringLiteral("Desktop Entry"));
    QStringList command = desktopExecCommand(entry.value(QStringLiteral("Exec")), address,
                                             entry.value(QStringLiteral("Name")),
                                             entry.value(QStringLiteral("Icon")), browser);
    if (command.isEmpty()) {
        if (why)
            *why = QStringLiteral("The desktop entry %1 has no usable Exec line.").arg(browser);
        return false;
    }
    // The first word is the program, and the rest are its arguments.
    const QString program = command.takeFirst();
    QProcess process;
    process.setProgram(program);
    process.setArguments(command);
    process.setWorkingDirectory(workingFolder);
    // The browser outlives us and reads nothing from us.
    process.setStandardInputFile(QProcess::nullDevice());
    // The detached process gets the program, arguments, working folder and standard input set
    // above, and keeps running after this QProcess object is gone.
    if (!process.startDetached()) {
        if (why)
            *why = QStringLiteral("Cannot start \"%1\": %2").arg(program, process.errorString());
        return false;
    }
    return true;
}

} // namespace platform
