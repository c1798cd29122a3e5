/*
 * Builds the product's web addresses from SupportWebSite and opens an address in the user's
 * browser. OpenWebPage asks the platform helpers for a browser; where the desktop needs a page
 * file for that, it first writes a small HTML file to the data folder and removes it afterwards. A
 * missing browser or a browser that does not start gives a message box, and any exception goes to
 * ShowError.
 */
#include "WebLinks.h"

#include "AppError.h"
#include "AtomicFile.h"
#include "ErrorReport.h"
#include "FileSystem.h"
#include "ProgramValues.h"
#include "UserServices.h"
#include "WebBrowser.h"

#include <QFile>

namespace {

QString productPage(const ProgramValues &program, const QString &page)
{
    QString site = program.SupportWebSite;
    // Every trailing slash is removed, so "site//" and "site" both give "site/quandrivol/page",
    // and an empty page gives an address ending in "/".
    while (site.endsWith(u'/'))
        site.chop(1);
    return site + QStringLiteral("/quandrivol/") + page;
}

// A desktop opener would take a bare host name for a file: web addresses are given a scheme.
QString withScheme(const QString &address)
{
    if (address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        || address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        return address;
    return QStringLiteral("https://") + address;
}

} // namespace

QString WebsiteAddress(const ProgramValues &program)
{
    return productPage(program, QString());
}

QString DownloadUpdateAddress(const ProgramValues &program)
{
    return productPage(program, QStringLiteral("download.html"));
}

void OpenWebPage(ProgramValues &program, quintptr ownerWindow, const QString &address)
{
    try {
        // An empty DataPath gives an empty folder, so the page file is then named relative to the
        // current working folder.
        const QString folder
            = program.DataPath.isEmpty() ? QString() : platform::withSeparator(program.DataPath);
        // Only where the desktop finds the browser through a page's type is a page needed on disk.
        QString page;
        if (platform::browserFoundThroughPageFile()) {
            page = folder + QStringLiteral("temphtml.html");
            QString why;
            // A failed write throws into the catch, so no browser is looked for.
            if (!platform::writeFileAtomically(page, QByteArrayLiteral("<html></html>\r\n"), &why))
                throw AppError(ErrorNumber::PathFileAccessError, why);
        }
        const QString browser = platform::FindWebBrowser(page);
        if (browser.isEmpty()) {
            program.ui->messageBox(QStringLiteral("Could not find a browser"), Product::AppTitle,
                                   platform::MsgButtons::OK, platform::MsgIcon::None);
        } else {
            QString why;
            if (!platform::StartWebBrowser(browser, withScheme(address), folder, ownerWindow, &why))
                program.ui->messageBox(QStringLiteral("Web Page not Opened"), Product::AppTitle,
                                       platform::MsgButtons::OK, platform::MsgIcon::None);
        }
        // The file is removed whether or not the browser started, and the result of the removal is
        // not checked.
        if (!page.isEmpty())
            QFile::remove(page);
    } catch (...) {
        ShowError(program, QStringLiteral("opening web page"), AppError::current());
    }
}
