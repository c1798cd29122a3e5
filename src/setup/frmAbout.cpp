/*
 * Fills the About dialog with the product title, the legal notice, the support address, the logo
 * and the diagnostic text, then shows it modally from the menu. The diagnostic text comes from
 * AboutInfoText, given the operating system's name. Any exception thrown while building or showing
 * the dialog goes to ShowError instead of leaving the menu handler.
 */
#include "frmAbout.h"
#include "ui_frmAbout.h"

#include "AboutInfo.h"
#include "AppError.h"
#include "ErrorReport.h"
#include "ProgramValues.h"

#include <QPixmap>

const QString LegalNotice = QStringLiteral("Copyright \u00A9 2026 Orlenquist. All rights reserved.");
const QString LegalNoticeSecondLine = QStringLiteral("This program is protected by copyright law. Copying or "
                                                     "distributing it without permission is not allowed.");

frmAbout::frmAbout(ProgramValues &program, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmAbout>())
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("About ") + Product::AppTitle);
    ui->lblTitle->setText(Product::AppTitle);
    ui->lblLegal->setText(LegalNotice);
    ui->Label3->setText(program.SupportWebSite);
    ui->Label2->setText(LegalNoticeSecondLine);
    const QPixmap logo(program.AppPath + QStringLiteral("graphics/logo.png"));
    // A logo that is missing or cannot be read leaves Image1 as the form set it; a logo that loads
    // is scaled to fit 96 by 96 and keeps its proportions.
    if (!logo.isNull())
        ui->Image1->setPixmap(logo.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The text keeps the program's CR LF line ends; the box shows lines.
    ui->txtInfo->setPlainText(
        AboutInfoText(program, GetOSName()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // OK is the only button wired here, and accept ends the exec in mnuAbout_Click.
    connect(ui->cmdOK, &QPushButton::clicked, this, &QDialog::accept);
}

frmAbout::~frmAbout() = default;

void mnuAbout_Click(ProgramValues &program, QWidget *parent)
{
    try {
        frmAbout about(program, parent);
        // exec blocks until the dialog closes, and the dialog, created on the stack, is destroyed
        // when the try block ends.
        about.exec();
    } catch (...) {
        ShowError(program, QStringLiteral("showing the About box"), AppError::current());
    }
}
