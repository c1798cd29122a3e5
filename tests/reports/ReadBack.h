#pragma once

// Reading the report files back the way another program would: RTF through Debian's unrtf, PDF through
// poppler's pdftotext and pdftoppm, installed by scripts/bootstrap.sh.
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextDocument>

namespace readback {

// The text of an RTF file as Debian's unrtf reads it: "--text" writes the characters of the file's code page
// as they are (Windows-1252 bytes) and "?" for others; "--html" writes every character, as HTML.
inline QString unrtfText(const QByteArray &rtf, QString *failure, bool html = false)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unrtf")).isEmpty()) {
        *failure = QStringLiteral("unrtf is not installed (scripts/bootstrap.sh installs it)");
        return {};
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.rtf"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(rtf) != rtf.size()) {
        *failure = QStringLiteral("cannot write ") + path;
        return {};
    }
    f.close();
    QProcess p;
    p.start(QStringLiteral("unrtf"), {html ? QStringLiteral("--html") : QStringLiteral("--text"), path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        *failure = QStringLiteral("unrtf failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }
    const QByteArray out = p.readAllStandardOutput();
    if (html) {
        QTextDocument doc;
        doc.setHtml(QString::fromUtf8(out));
        return doc.toPlainText();
    }
    QStringDecoder cp1252("windows-1252");
    return cp1252.decode(out);
}

// The RTF's page header group as a document of its own: unrtf, like many readers of text, skips headers.
inline QByteArray headerAsDocument(const QByteArray &rtf)
{
    const qsizetype start = rtf.indexOf("{\\header");
    if (start < 0)
        return {};
    int depth = 0;
    qsizetype i = start;
    for (; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        if (rtf[i] == '{')
            ++depth;
        else if (rtf[i] == '}' && --depth == 0)
            break;
    }
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\froman Liberation Serif;}}"
        + rtf.mid(start + 8, i - start - 8) + "}";
}

inline int pdfPageCount(const QByteArray &pdf)
{
    static const QRegularExpression pageObject(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(QString::fromLatin1(pdf).count(pageObject));
}

// The text of a PDF file as pdftotext reads it, pages separated by form feeds.
inline QString pdfText(const QString &path, QString *failure)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        *failure = QStringLiteral("pdftotext is not installed (scripts/bootstrap.sh installs poppler-utils)");
        return {};
    }
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        *failure = QStringLiteral("pdftotext failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A page of a PDF file as poppler's pdftoppm renders it, at dpi dots to the inch.
inline QImage pdfPageImage(const QString &path, int page, int dpi, QString *failure)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) {
        *failure = QStringLiteral("pdftoppm is not installed (scripts/bootstrap.sh installs poppler-utils)");
        return {};
    }
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("page"));
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-r"),
             QString::number(dpi), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
             QString::number(page), path, out});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        *failure = QStringLiteral("pdftoppm failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }
    QImage image(out + QStringLiteral(".png"));
    if (image.isNull())
        *failure = QStringLiteral("pdftoppm wrote no page image");
    return image;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace readback
