#include "QtUserServices.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QRegularExpression>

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
    // A message answers the dialog open at the time, else the program's window; one that is not shown (the
    // main window while the start-up asks for the password) has no place to centre on: the screen is used.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = m_parent ? m_parent.data() : QApplication::activeWindow();
    return owner && owner->isVisible() ? owner : nullptr;
}

namespace {

// A box whose Escape key and close box can be turned off: Windows gives a question without Cancel no
// answer for them, where Qt would take No (or Abort).
class MessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;
    bool escapeAnswers = true;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!escapeAnswers && event->matches(QKeySequence::Cancel))
            return;
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent *event) override
    {
        if (!escapeAnswers) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

} // namespace

MsgAnswer QtUserServices::messageBox(const QString &text, const QString &title, MsgButtons buttons,
                                     MsgIcon icon, MsgDefault defaultButton)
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
    // The buttons in the order of their names, and the one that Escape and the close box stand for.
    QList<QMessageBox::StandardButton> order;
    QMessageBox::StandardButton escape = QMessageBox::NoButton;
    switch (buttons) {
    case MsgButtons::OK:
        order = {QMessageBox::Ok};
        escape = QMessageBox::Ok;
        break;
    case MsgButtons::OKCancel:
        order = {QMessageBox::Ok, QMessageBox::Cancel};
        escape = QMessageBox::Cancel;
        break;
    case MsgButtons::YesNo:
        order = {QMessageBox::Yes, QMessageBox::No};
        break;
    case MsgButtons::YesNoCancel:
        order = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
        escape = QMessageBox::Cancel;
        break;
    case MsgButtons::RetryCancel:
        order = {QMessageBox::Retry, QMessageBox::Cancel};
        escape = QMessageBox::Cancel;
        break;
    case MsgButtons::AbortRetryIgnore:
        order = {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
        break;
    }
    QMessageBox::StandardButtons qtButtons;
    for (const QMessageBox::StandardButton button : std::as_const(order))
        qtButtons |= button;
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    MessageBox box(qtIcon, title, shown, qtButtons, parent());
    box.setTextFormat(Qt::PlainText);
    const qsizetype number = qsizetype(defaultButton);
    box.setDefaultButton(order.at(number < order.size() ? number : 0));
    if (escape != QMessageBox::NoButton) {
        box.setEscapeButton(escape);
    } else {
        box.escapeAnswers = false;
        box.setWindowFlag(Qt::WindowCloseButtonHint, false);
    }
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
    // Qt reads the patterns from the parentheses that end each filter, separated by blanks; Windows reads
    // them from the part after "|", separated by ";". So the patterns are taken from that part and written
    // into the description's own parentheses, which may hold anything ("*.txt,*.csv").
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    static const QRegularExpression patternsInParentheses(QStringLiteral("\\s*\\([^()]*[*?][^()]*\\)\\s*$"));
    const QStringList parts = windowsFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts.at(i + 1).split(separators, Qt::SkipEmptyParts);
        // To Windows "*.*" is every file, with or without a dot in its name.
        for (QString &pattern : patterns) {
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        patterns.removeDuplicates();
        if (patterns.isEmpty())
            continue;
        QString description = parts.at(i).trimmed();
        description.remove(patternsInParentheses);
        if (description.isEmpty())
            description = patterns.join(QLatin1Char(' '));
        filters << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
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
