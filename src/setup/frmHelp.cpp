#include "frmHelp.h"
#include "ui_frmHelp.h"

#include "AppError.h"
#include "ErrorReport.h"
#include "ProgramValues.h"
#include "UserServices.h"
#include "WebLinks.h"

#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>
#include <QUrl>

frmHelp::frmHelp(ProgramValues &program, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , ui(std::make_unique<Ui::frmHelp>())
    , m_program(program)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    QTextBrowser *pages = ui->txtHelp;
    connect(pages, &QTextBrowser::anchorClicked, this, &frmHelp::followLink);
    connect(pages, &QTextBrowser::sourceChanged, this, &frmHelp::showTitle);
    connect(pages, &QTextBrowser::backwardAvailable, ui->cmdBack, &QWidget::setEnabled);
    connect(pages, &QTextBrowser::forwardAvailable, ui->cmdForward, &QWidget::setEnabled);
    connect(ui->cmdBack, &QPushButton::clicked, pages, &QTextBrowser::backward);
    connect(ui->cmdForward, &QPushButton::clicked, pages, &QTextBrowser::forward);
    connect(ui->cmdContents, &QPushButton::clicked, pages, &QTextBrowser::home);
    connect(ui->cmdClose, &QPushButton::clicked, this, &QWidget::close);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    ui->cmdBack->setEnabled(false);
    ui->cmdForward->setEnabled(false);
    pages->setSource(QUrl::fromLocalFile(contentsFile(program)));
    pages->setFocus();
}

frmHelp::~frmHelp() = default;

QString frmHelp::contentsFile(const ProgramValues &program)
{
    return QDir::fromNativeSeparators(program.AppPath) + QStringLiteral("help/index.html");
}

void frmHelp::followLink(const QUrl &link)
{
    const QString scheme = link.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        OpenWebPage(m_program, window()->winId(), link.toString());
        return;
    }
    // Our own pages only: a link elsewhere (another scheme, a file outside the help) is not followed.
    const QUrl target = ui->txtHelp->source().resolved(link);
    const QString helpFolder = QFileInfo(contentsFile(m_program)).absolutePath() + u'/';
    if (target.isLocalFile() && QFileInfo(target.toLocalFile()).absoluteFilePath().startsWith(helpFolder))
        ui->txtHelp->setSource(target);
}

void frmHelp::showTitle()
{
    const QString page = ui->txtHelp->documentTitle();
    setWindowTitle(page.isEmpty() ? Product::AppTitle + QStringLiteral(" Help")
                                  : Product::AppTitle + QStringLiteral(" Help - ") + page);
}

void mnuHelpFile_Click(ProgramValues &program, QWidget *parent)
{
    try {
        if (parent) {
            if (auto *open = parent->findChild<frmHelp *>(QString(), Qt::FindDirectChildrenOnly)) {
                open->showNormal();
                open->raise();
                open->activateWindow();
                return;
            }
        }
        const QString contents = frmHelp::contentsFile(program);
        if (!QFileInfo(contents).isFile()) {
            program.ui->messageBox(
                QStringLiteral("The help file ") + contents
                    + QStringLiteral(" was not found.\r\n\r\nInstall the program again to restore it."),
                Product::AppTitle, platform::MsgButtons::OK, platform::MsgIcon::Exclamation);
            return;
        }
        auto *help = new frmHelp(program, parent);
        help->show();
    } catch (...) {
        ShowError(program, QStringLiteral("opening the help file"), AppError::current());
    }
}
