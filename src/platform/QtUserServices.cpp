#include "QtUserServices.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace platform {

QtUserServices::QtUserServices(QWidget *parentWindow)
    : m_parent(parentWindow)
{
}

void QtUserServices::setParentWindow(QWidget *parentWindow)
{
    m_parent = parentWindow;
}

QWidget *QtUserServices::parent() const
{
    return m_parent ? m_parent.data() : QApplication::activeWindow();
}

MsgAnswer QtUserServices::messageBox(const QString &text, const QString &title, MsgButtons buttons,
                                     MsgIcon icon)
{
    QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
    switch (icon) {
    case MsgIcon::None:
        break;
    case MsgIcon::Critical:
        qtIcon = QMessageBox::Critical;
        break;
    case MsgIcon::Question:
        qtIcon = QMessageBox::Question;
        break;
    case MsgIcon::Exclamation:
        qtIcon = QMessageBox::Warning;
        break;
    case MsgIcon::Information:
        qtIcon = QMessageBox::Information;
        break;
    }
    QMessageBox::StandardButtons qtButtons;
    QMessageBox::StandardButton first = QMessageBox::Ok;
    QMessageBox::StandardButton escape = QMessageBox::NoButton;
    switch (buttons) {
    case MsgButtons::OK:
        qtButtons = QMessageBox::Ok;
        escape = QMessageBox::Ok;
        break;
    case MsgButtons::OKCancel:
        qtButtons = QMessageBox::Ok | QMessageBox::Cancel;
        escape = QMessageBox::Cancel;
        break;
    case MsgButtons::YesNo:
        qtButtons = QMessageBox::Yes | QMessageBox::No;
        first = QMessageBox::Yes;
        break;
    case MsgButtons::YesNoCancel:
        qtButtons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        first = QMessageBox::Yes;
        escape = QMessageBox::Cancel;
        break;
    case MsgButtons::RetryCancel:
        qtButtons = QMessageBox::Retry | QMessageBox::Cancel;
        first = QMessageBox::Retry;
        escape = QMessageBox::Cancel;
        break;
    case MsgButtons::AbortRetryIgnore:
        qtButtons = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
        first = QMessageBox::Abort;
        break;
    }
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(qtIcon, title, shown, qtButtons, parent());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(first);
    if (escape != QMessageBox::NoButton)
        box.setEscapeButton(escape);
    // The busy pointer must not hide that the program waits for an answer.
    const bool busy = m_busy > 0;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int result = box.exec();
    if (busy)
        QApplication::restoreOverrideCursor();
    switch (result) {
    case QMessageBox::Ok:
        return MsgAnswer::OK;
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    case QMessageBox::Retry:
        return MsgAnswer::Retry;
    case QMessageBox::Abort:
        return MsgAnswer::Abort;
    case QMessageBox::Ignore:
        return MsgAnswer::Ignore;
    default:
        return buttons == MsgButtons::OK ? MsgAnswer::OK : MsgAnswer::Cancel;
    }
}

QString QtUserServices::qtFilter(const QString &windowsFilter)
{
    const QStringList parts = windowsFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (description.contains(QLatin1Char('(')))
            filters << description;
        else
            filters << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

QString QtUserServices::getOpenFileName(const QString &title, const QString &initialPath,
                                        const QString &filter)
{
    return QDir::toNativeSeparators(QFileDialog::getOpenFileName(
        parent(), title, QDir::fromNativeSeparators(initialPath), qtFilter(filter)));
}

QString QtUserServices::getSaveFileName(const QString &title, const QString &initialPath,
                                        const QString &filter)
{
    // The callers ask about replacing an existing file themselves, with their own words.
    return QDir::toNativeSeparators(
        QFileDialog::getSaveFileName(parent(), title, QDir::fromNativeSeparators(initialPath),
                                     qtFilter(filter), nullptr, QFileDialog::DontConfirmOverwrite));
}

QString QtUserServices::getExistingDirectory(const QString &title, const QString &initialPath)
{
    return QDir::toNativeSeparators(
        QFileDialog::getExistingDirectory(parent(), title, QDir::fromNativeSeparators(initialPath)));
}

void QtUserServices::setClipboardText(const QString &text)
{
    QApplication::clipboard()->setText(text);
}

QString QtUserServices::clipboardText()
{
    return QApplication::clipboard()->text();
}

void QtUserServices::setBusy(bool busy)
{
    if (busy) {
        if (m_busy++ == 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_busy > 0) {
        if (--m_busy == 0)
            QApplication::restoreOverrideCursor();
    }
}

} // namespace platform
