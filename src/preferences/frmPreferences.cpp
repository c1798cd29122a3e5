/*
 * Builds the preferences dialog, in which each Setting pairs a preferences key with the box that
 * shows it. The constructor fills the amortization lists with defaults and shows the escrow months
 * as computed. It then overlays any stored values for the other keys and records each box's text
 * as previous. cmdSave_Click passes the key, previous and current text of every setting, in order,
 * to SetPref.
 */
#include "frmPreferences.h"
#include "ui_frmPreferences.h"

#include "AmortOverview.h"
#include "AmortSchedule.h"
#include "AppError.h"
#include "ErrorReport.h"
#include "FeatureContext.h"
#include "LoanBook.h"
#include "Recordset.h"

frmPreferences::frmPreferences(FeatureContext &context, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmPreferences>())
    , m_context(context)
{
    ui->setupUi(this);
    ui->cboAmort0->addItems(Amort::DateItems);
    QComboBox *const columns[] = {ui->cboAmort1, ui->cboAmort2, ui->cboAmort3, ui->cboAmort4};
    for (int index = 0; index < 4; ++index) {
        columns[index]->addItems(Amort::ColumnItems);
        // Column box n starts at list item n until a stored value replaces it.
        columns[index]->setCurrentIndex(index); // Prin, Int, Tot Prin, Tot Int
    }

    m_settings = {
        {QStringLiteral("escrow_tax"), ui->cboEscrow0, {}},
        {QStringLiteral("escrow_ins"), ui->cboEscrow1, {}},
        {QStringLiteral("escrow_pmi"), ui->cboEscrow2, {}},
        {QStringLiteral("currency_symbol"), ui->txtCurrency, {}},
    };
    QComboBox *const amort[] = {ui->cboAmort0, ui->cboAmort1, ui->cboAmort2, ui->cboAmort3, ui->cboAmort4};
    // This adds keys amort_col0 to amort_col4, where amort_col0 is the box filled with the date
    // items.
    for (int index = 0; index < 5; ++index)
        m_settings.push_back({QStringLiteral("amort_col") + QString::number(index), amort[index], {}});

    LoanBook &book = context.book;
    // The escrow months as the closing estimate counts them, stored or not, so that what is shown is what
    // is used and OK without a change changes no figure.
    const EscrowMonths months = readEscrowMonths(&book);
    ui->cboEscrow0->setEditText(QString::number(months.tax));
    ui->cboEscrow1->setEditText(QString::number(months.ins));
    ui->cboEscrow2->setEditText(QString::number(months.pmi));
    // An empty preferences table means nothing is stored, so every box keeps its default and no
    // key is looked up.
    const bool stored = book.prefs().recordCount() > 0;
    for (Setting &setting : m_settings) {
        bool found = false;
        const bool escrow = setting.key.startsWith(QLatin1String("escrow_"));
        // Escrow keys are never looked up here, so their boxes keep the months from
        // readEscrowMonths even when a value is stored.
        const QString value = stored && !escrow ? book.pref(setting.key, QString(), &found) : QString();
        if (found)
            show(setting, value);
        // previous is read back from the box after show, so an added item or edit text compares
        // equal to what OK reads when nothing was changed.
        setting.previous = textOf(setting);
    }
    connect(ui->cmdSave, &QPushButton::clicked, this, &frmPreferences::cmdSave_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

frmPreferences::~frmPreferences() = default;

QString frmPreferences::textOf(const Setting &setting) const
{
    if (auto *box = qobject_cast<QComboBox *>(setting.control))
        return box->currentText();
    // Every control in m_settings is either a combo box or a QLineEdit, and txtCurrency is the
    // only line edit.
    return qobject_cast<QLineEdit *>(setting.control)->text();
}

void frmPreferences::show(Setting &setting, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(setting.control)) {
        edit->setText(text);
        return;
    }
    auto *box = qobject_cast<QComboBox *>(setting.control);
    if (box->isEditable()) {
        box->setEditText(text);
        return;
    }
    // A value the list does not hold (written elsewhere, e.g. on the handheld) is shown as it is and kept
    // unless the person picks another.
    int index = box->findText(text);
    if (index < 0) {
        // For example, a stored amort_col1 that is not in Amort::ColumnItems becomes a new last
        // item and is selected.
        box->addItem(text);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

void frmPreferences::cmdSave_Click()
{
    try {
        // If SetPref throws part way, the settings before it have already been handed over; the
        // error is shown and the dialog stays open.
        for (const Setting &setting : m_settings)
            m_context.book.SetPref(setting.key, setting.previous, textOf(setting));
    } catch (...) {
        ShowError(m_context.program, QStringLiteral("saving the preferences"), AppError::current());
        return;
    }
    accept();
}

void mnuPreferences_Click(FeatureContext &context)
{
    std::unique_ptr<frmPreferences> dialog;
    try {
        // The constructor reads the preferences and can throw, so a failure shows the error and no
        // dialog opens.
        dialog = std::make_unique<frmPreferences>(context, context.window);
    } catch (...) {
        ShowError(context.program, QStringLiteral("loading the preferences dialog"), AppError::current());
        return;
    }
    dialog->exec();
}
