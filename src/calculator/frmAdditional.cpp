#include "frmAdditional.h"

#include "KeyFilter.h"
#include "LoanInputs.h"
#include "NumberRules.h"
#include "TypingLimit.h"
#include "ui_frmAdditional.h"

#include <QKeyEvent>

namespace {

bool isPercent(const QComboBox *unit)
{
    return unit->currentText() == QLatin1String("%");
}

void showEquivalent(QLabel *label, bool shown, double amount)
{
    label->setVisible(shown);
    if (shown)
        label->setText(QStringLiteral("($") + FixedDecimals(amount, 2) + QLatin1Char(')'));
}

} // namespace

frmAdditional::frmAdditional(LoanFields &fields, QWidget *parent, const FieldSize &fieldSize)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmAdditional>())
    , m_fields(fields)
{
    ui->setupUi(this);
    // A hidden equivalent keeps its room, so the rows stay where they are.
    for (QLabel *label : {ui->lblTax, ui->lblIns, ui->lblPMI, ui->lblClosing}) {
        QSizePolicy policy = label->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        label->setSizePolicy(policy);
    }
    Form_Load(fieldSize);

    for (QLineEdit *box : {ui->txtTax, ui->txtIns, ui->txtPMI, ui->txtPoints, ui->txtClosing}) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, &frmAdditional::update_vals);
    }
    for (QComboBox *unit : {ui->cboTax, ui->cboIns, ui->cboPMI, ui->cboClosing})
        connect(unit, &QComboBox::currentIndexChanged, this, &frmAdditional::update_vals);
    // The dialog has no default button: the Enter chain of the amount boxes ends on OK without pressing it,
    // and Enter in a list does nothing. Qt would make the first button that had the focus the default for
    // good, so Enter on a button is handled here (keyPressEvent).
    for (QPushButton *button : {ui->cmdSave, ui->cmdCancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(ui->cmdSave, &QPushButton::clicked, this, &frmAdditional::cmdSave_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmAdditional::cmdCancel_Click);
}

frmAdditional::~frmAdditional() = default;

void frmAdditional::Form_Load(const FieldSize &fieldSize)
{
    auto selectUnit = [this](QComboBox *unit, const char *typeBox) {
        unit->setCurrentIndex(m_fields.text(QString::fromLatin1(typeBox)) == QLatin1String("%") ? 1 : 0);
    };
    selectUnit(ui->cboClosing, "txtClosingType");
    selectUnit(ui->cboTax, "txtTaxType");
    selectUnit(ui->cboIns, "txtInsType");
    selectUnit(ui->cboPMI, "txtPMIType");

    const std::pair<QLineEdit *, const char *> boxes[] = {{ui->txtTax, "Tax"},
                                                          {ui->txtIns, "Ins"},
                                                          {ui->txtPMI, "PMI"},
                                                          {ui->txtPoints, "Points"},
                                                          {ui->txtClosing, "Closing"}};
    // Stored amounts are shown whole, even beyond the size of their field: only typing is limited, so
    // opening the dialog and pressing OK never changes them.
    for (const auto &[box, loanField] : boxes) {
        limitTyping(box, fieldSize ? fieldSize(QString::fromLatin1(loanField)) : 11);
        box->setText(m_fields.text(box->objectName()));
    }
    update_vals();
}

void frmAdditional::update_vals()
{
    const double price = ReadNumber(m_fields.text(QStringLiteral("txtPrice")));
    // The loan amount as the price and the amount down give it, not as txtPrin's text may show it.
    const double loanAmount = loanAmountOf(m_fields).Prin;
    // Taxes and insurance are a percentage of the sales price, PMI, points and closing costs of the loan.
    showEquivalent(ui->lblTax, isPercent(ui->cboTax), ReadNumber(ui->txtTax->text()) * price / 100);
    showEquivalent(ui->lblIns, isPercent(ui->cboIns), ReadNumber(ui->txtIns->text()) * price / 100);
    showEquivalent(ui->lblPMI, isPercent(ui->cboPMI), ReadNumber(ui->txtPMI->text()) * loanAmount / 100);
    showEquivalent(ui->lblClosing, isPercent(ui->cboClosing),
                   ReadNumber(ui->txtClosing->text()) * loanAmount / 100);
    showEquivalent(ui->lblPoints, true, ReadNumber(ui->txtPoints->text()) * loanAmount / 100);
}

bool frmAdditional::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const KeyDecision decision = additionalKeyPress(watched->objectName(), key->key(), key->text());
        if (!decision.focusTo.isEmpty()) {
            if (auto *next = findChild<QWidget *>(decision.focusTo))
                next->setFocus(Qt::TabFocusReason);
        }
        if (!decision.accept)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmAdditional::keyPressEvent(QKeyEvent *event)
{
    const bool enter = (event->key() == Qt::Key_Return && event->modifiers() == Qt::NoModifier)
        || (event->key() == Qt::Key_Enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier);
    if (enter) {
        // Enter presses the focused button, as on Windows; anywhere else it does nothing.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()))
            button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmAdditional::cmdSave_Click()
{
    // Copied as typed: a calculation formats them when it validates them.
    m_fields.setText(QStringLiteral("txtTax"), ui->txtTax->text());
    m_fields.setText(QStringLiteral("txtIns"), ui->txtIns->text());
    m_fields.setText(QStringLiteral("txtPMI"), ui->txtPMI->text());
    m_fields.setText(QStringLiteral("txtTaxType"), ui->cboTax->currentText());
    m_fields.setText(QStringLiteral("txtInsType"), ui->cboIns->currentText());
    m_fields.setText(QStringLiteral("txtPMIType"), ui->cboPMI->currentText());
    m_fields.setText(QStringLiteral("txtClosing"), ui->txtClosing->text());
    m_fields.setText(QStringLiteral("txtPoints"), ui->txtPoints->text());
    m_fields.setText(QStringLiteral("txtClosingType"), ui->cboClosing->currentText());
    accept();
}

void frmAdditional::cmdCancel_Click()
{
    reject();
}

void showAdditionalInputs(QWidget *parent, EditorFields &editor, const frmAdditional::FieldSize &fieldSize)
{
    frmAdditional dialog(editor, parent, fieldSize);
    dialog.exec();
    editCheckAfterAdditional(editor);
}
