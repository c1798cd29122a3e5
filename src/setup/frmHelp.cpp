/*
 * Shows the HTML pages in the help/ folder of the program folder in a QTextBrowser, with buttons
 * and keys for back, forward, contents and close. followLink sends web links to OpenWebPage and
 * follows a local link only when its file lies inside the help folder. showTitle copies the page's
 * title into the window title. fitPictures narrows wide pictures each time a page loads and each
 * time the viewport is resized, and m_fitting stops it from running again while it is still
 * working. mnuHelpFile_Click keeps a single window per parent, and the window deletes itself when
 * closed.
 */
#include "frmHelp.h"
#include "ui_frmHelp.h"

#include "AppError.h"
#include "ErrorReport.h"
#include "FormPosition.h"
#include "ProgramValues.h"
#include "UserServices.h"
#include "WebLinks.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeySequence>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

frmHelp::frmHelp(ProgramValues &program, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , ui(std::make_unique<Ui::frmHelp>())
    , m_program(program)
{
    ui->setupUi(this);
    // Because the window is deleted on close, findChild in mnuHelpFile_Click stops finding it, and
    // the next call builds a new window.
    setAttribute(Qt::WA_DeleteOnClose);
    QTextBrowser *pages = ui->txtHelp;
    connect(pages, &QTextBrowser::anchorClicked, this, &frmHelp::followLink);
    connect(pages, &QTextBrowser::sourceChanged, this, &frmHelp::showTitle);
    // Each button follows the browser's history and is enabled only while there is a page to go
    // back or forward to.
    connect(pages, &QTextBrowser::backwardAvailable, ui->cmdBack, &QWidget::setEnabled);
    connect(pages, &QTextBrowser::forwardAvailable, ui->cmdForward, &QWidget::setEnabled);
    connect(ui->cmdBack, &QPushButton::clicked, pages, &QTextBrowser::backward);
    connect(ui->cmdForward, &QPushButton::clicked, pages, &QTextBrowser::forward);
    // home() returns to the first source set on the browser, which is the contents page.
    connect(ui->cmdContents, &QPushButton::clicked, pages, &QTextBrowser::home);
    connect(ui->cmdClose, &QPushButton::clicked, this, &QWidget::close);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    // Back and forward from anywhere in the window, not only from the page.
    auto *backKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    connect(backKey, &QShortcut::activated, pages, &QTextBrowser::backward);
    auto *forwardKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Right), this);
    connect(forwardKey, &QShortcut::activated, pages, &QTextBrowser::forward);
    // Pictures are fitted after every page change, and eventFilter fits them again on each resize.
    connect(pages, &QTextBrowser::sourceChanged, this, &frmHelp::fitPictures);
    // The viewport's resize events pass through eventFilter, so a narrower window fits the
    // pictures again.
    pages->viewport()->installEventFilter(this);
    // Both buttons start disabled because the first page has no history yet.
    ui->cmdBack->setEnabled(false);
    ui->cmdForward->setEnabled(false);
    pages->setSource(QUrl::fromLocalFile(contentsFile(program)));
    pages->setFocus();
}

frmHelp::~frmHelp() = default;

QString frmHelp::contentsFile(const ProgramValues &program)
{
    // On Windows, an AppPath such as "C:\Prog\" becomes "C:/Prog/help/index.html", the same form
    // that QUrl::fromLocalFile and the prefix test in followLink work with.
    return QDir::fromNativeSeparators(program.AppPath) + QStringLiteral("help/index.html");
}

void frmHelp::followLink(const QUrl &link)
{
    // The scheme is lowercased, so "HTTPS:" links are handled like "https:" links.
    const QString scheme = link.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        // The whole link, scheme included, is passed on, and withScheme leaves it unchanged; the
        // help window's native handle is given as the owner.
        OpenWebPage(m_program, window()->winId(), link.toString());
        return;
    }
    // Our own pages only: a link elsewhere (another scheme, a file outside the help) is not followed.
    const QUrl target = ui->txtHelp->source().resolved(link);
    const QString helpFolder = QFileInfo(contentsFile(m_program)).absolutePath() + u'/';
    // The "/" at the end of helpFolder keeps a sibling folder such as "help2/" from matching the
    // prefix. A link that fails the test is ignored, and the current page stays.
    if (target.isLocalFile() && QFileInfo(target.toLocalFile()).absoluteFilePath().startsWith(helpFolder))
        ui->txtHelp->setSource(target);
}

bool frmHelp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->txtHelp->viewport() && event->type() == QEvent::Resize)
        fitPictures();
    // The filter only watches the events and passes each one on, never consuming it.
    return QWidget::eventFilter(watched, event);
}

void frmHelp::fitPictures()
{
    // Setting character formats changes the document, and that can call this method again through
    // a resize or a signal; the flag ends such a call at once.
    if (m_fitting)
        return;
    m_fitting = true;
    QTextDocument *page = ui->txtHelp->document();
    // The page's own width, less its margins and a pixel for rounding.
    const qreal room = std::max<qreal>(16, ui->txtHelp->viewport()->width() - 2 * page->documentMargin() - 1);
    // The size a picture was given (or has): kept in its format the first time it is fitted.
    constexpr int NaturalSize = QTextFormat::UserProperty + 1;
    struct Picture
    {
        int position;
        int length;
        QTextImageFormat format;
    };
    // The pictures are collected first and changed afterwards, because setting a format while
    // walking the blocks would change the fragments being walked.
    QList<Picture> pictures;
    for (QTextBlock block = page->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextImageFormat format = fragment.charFormat().toImageFormat();
            if (format.isValid())
                pictures.append({fragment.position(), fragment.length(), format});
        }
    }
    for (Picture &picture : pictures) {
        QTextImageFormat &format = picture.format;
        QSizeF natural = format.property(NaturalSize).toSizeF();
        // The first time a picture is fitted, its size comes from its width and height attributes,
        // or failing those from the loaded image. A picture whose size cannot be found is left as
        // it is.
        if (natural.isEmpty()) {
            natural = QSizeF(format.width(), format.height());
            if (natural.isEmpty())
                natural = page->resource(QTextDocument::ImageResource, QUrl(format.name()))
                              .value<QImage>()
                              .size();
            if (natural.isEmpty())
                continue;
            // The stored natural size keeps a later fit from taking the shrunk width as the
            // natural one, so a wider window lets the picture grow back to its real size.
            format.setProperty(NaturalSize, natural);
        }
        // For example, a natural size of 800 by 600 in a room of 391 gives a width of 391 and a
        // height of 600 * 391 / 800 = 293.25. A picture narrower than the room keeps its natural
        // width.
        const qreal width = std::min(natural.width(), room);
        // A picture already at the target width is skipped, so the document is not changed for
        // nothing.
        if (qFuzzyCompare(format.width(), width))
            continue;
        format.setWidth(width);
        format.setHeight(natural.height() * width / natural.width());
        // The selection covers exactly the picture's fragment, so only that fragment gets the new
        // size.
        QTextCursor cursor(page);
        cursor.setPosition(picture.position);
        cursor.setPosition(picture.position + picture.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
    m_fitting = false;
}

void frmHelp::showTitle()
{
    const QString page = ui->txtHelp->documentTitle();
    // A page without a title shows only the program's name followed by "Help".
    setWindowTitle(page.isEmpty() ? Product::AppTitle + QStringLiteral(" Help")
                                  : Product::AppTitle + QStringLiteral(" Help - ") + page);
}

void mnuHelpFile_Click(ProgramValues &program, QWidget *parent)
{
    try {
        if (parent) {
            // Help windows are created as direct children of parent, so searching only the direct
            // children finds the window that an earlier call made.
            if (auto *open = parent->findChild<frmHelp *>(QString(), Qt::FindDirectChildrenOnly)) {
                // showNormal brings a minimized window back before it is raised.
                open->showNormal();
                open->raise();
                open->activateWindow();
                return;
            }
        }
        const QString contents = frmHelp::contentsFile(program);
        // The check comes before the window is created, so a missing help file gives a message
        // instead of an empty window.
        if (!QFileInfo(contents).isFile()) {
            program.ui->messageBox(
                QStringLiteral("The help file ") + contents
                    + QStringLiteral(" was not found.\r\n\r\nInstall the program again to restore it."),
                Product::AppTitle, platform::MsgButtons::OK, platform::MsgIcon::Exclamation);
            return;
        }
        // With a parent, Qt's parent and child ownership also holds the window; without one, only
        // WA_DeleteOnClose frees it.
        auto *help = new frmHelp(program, parent);
        fitOnScreen(help); // its designed size may be more than a small or magnified screen holds
        help->show();
    } catch (...) {
        ShowError(program, QStringLiteral("opening the help file"), AppError::current());
    }
}
