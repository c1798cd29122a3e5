#include "frmPassword.h"
#include "ui_frmPassword.h"

#include "DataSourcePrefs1.h"
#include "ProgramValues.h"

#include <QGuiApplication>
#include <QProxyStyle>
#include <QScreen>

namespace {

class StarMask : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void maskWithStars(QLineEdit *box)
{
    auto *style = new StarMask;
    style->setParent(box);
    box->setStyle(style);
}

frmPassword::frmPassword(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmPassword>())
{
    ui->setupUi(this);
    ui->lblText->setText(
        Product::AppTitle
        + QStringLiteral(" has been password protected. Please enter the correct password:"));
    maskWithStars(ui->txtPassword);
    // Every password the preferences can hold can be typed, a longer one set on the handheld too.
    ui->txtPassword->setMaxLength(DataSourcePrefs1::ValueSize);
    // Enter in the box is OK's (the default button), and goes no further.
    connect(ui->cmdSave, &QPushButton::clicked, this, &QDialog::accept);
}

frmPassword::~frmPassword() = default;

std::optional<QString> askPassword(QWidget *parent)
{
    frmPassword prompt(parent);
    // At start-up the main window is not shown yet: the prompt goes to the middle of the screen, not over
    // the place the hidden window would take.
    if (!parent || !parent->isVisible()) {
        prompt.adjustSize();
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            prompt.move(screen->availableGeometry().center() - prompt.rect().center());
    }
    if (prompt.exec() != QDialog::Accepted)
        return std::nullopt;
    return prompt.ui->txtPassword->text();
}
