#include "LoanInputs.h"

#include "NumberRules.h"
#include "ProgramValues.h"
#include "UserServices.h"

#include <cmath>

namespace {

bool isPercent(const LoanFields &fields, const QString &unitField)
{
    return fields.text(unitField) == QLatin1String("%");
}

bool refuse(LoanFields &fields, platform::UserServices &ui, const QString &field, const QString &message)
{
    showCalcMessage(ui, message);
    fields.setFocus(field);
    return false;
}

// A value that is not a finite number (an overflowing text or product) cannot be calculated with.
bool refuseNonFinite(LoanFields &fields, platform::UserServices &ui, const QString &field, double value)
{
    if (std::isfinite(value))
        return true;
    showNumericFault(ui);
    fields.setFocus(field);
    return false;
}

// The shared rule of getTax, getIns and getPMI: an amount per year, or a percentage of baseField.
bool getYearlyCost(LoanFields &fields, platform::UserServices &ui, const QString &amountField,
                   const QString &typeField, const QString &baseField, const QString &message, double &member)
{
    double amount = ReadNumber(fields.text(amountField));
    if (isPercent(fields, typeField)) {
        amount = amount * ReadNumber(fields.text(baseField)) / 100;
    } else if (std::isfinite(amount)) {
        fields.setText(amountField, FormatAmount(amount));
    }
    member = amount;
    if (!refuseNonFinite(fields, ui, amountField, amount))
        return false;
    if (amount < 0)
        return refuse(fields, ui, amountField, message);
    return true;
}

} // namespace

void showCalcMessage(platform::UserServices &ui, const QString &text)
{
    ui.messageBox(text, Product::AppTitle, platform::MsgButtons::OK, platform::MsgIcon::None);
}

void showNumericFault(platform::UserServices &ui)
{
    showCalcMessage(
        ui,
        QStringLiteral("The calculation cannot be done with these values: it would divide by zero or "
                       "give a number too large to show (for example an interest only loan with a "
                       "rate of 0, or a loan amount of 0). Please check the loan terms."));
}

double paymentsPerYear(const QString &cboPmtText)
{
    if (cboPmtText == QLatin1String("weekly"))
        return 52;
    if (cboPmtText == QLatin1String("bi-weekly"))
        return 26;
    if (cboPmtText == QLatin1String("2/month"))
        return 24;
    if (cboPmtText == QLatin1String("quarterly"))
        return 4;
    if (cboPmtText == QLatin1String("2/year"))
        return 2;
    if (cboPmtText == QLatin1String("yearly"))
        return 1;
    return 12;
}

double lengthUnitsPerYear(const QString &cboLengthText)
{
    if (cboLengthText == QLatin1String("weeks"))
        return 52;
    if (cboLengthText == QLatin1String("months"))
        return 12;
    return 1;
}

void updatePrin(LoanFields &fields, LoanTerms &terms)
{
    terms.Price = ReadNumber(fields.text(QStringLiteral("txtPrice")));
    terms.Down = ReadNumber(fields.text(QStringLiteral("txtDown")));
    if (isPercent(fields, QStringLiteral("cboDown")))
        terms.Down = terms.Down * terms.Price / 100;
    terms.Prin = terms.Price - terms.Down;
    fields.setText(QStringLiteral("txtPrin"), FormatAmount(terms.Prin));
}

bool getPrice(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui)
{
    const QString field = QStringLiteral("txtPrice");
    terms.Price = ReadNumber(fields.text(field));
    if (!refuseNonFinite(fields, ui, field, terms.Price))
        return false;
    fields.setText(field, FormatAmount(terms.Price));
    if (terms.Price <= 0)
        return refuse(fields, ui, field, QStringLiteral("Price must be greater than 0."));
    return true;
}

bool getDown(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui)
{
    const QString field = QStringLiteral("txtDown");
    terms.Down = ReadNumber(fields.text(field));
    if (!refuseNonFinite(fields, ui, field, terms.Down))
        return false;
    // Read back from the shown text, so that Down carries at most two decimals.
    const QString shown = FormatAmount(terms.Down);
    fields.setText(field, shown);
    terms.Down = ReadNumber(shown);
    if (terms.Down < 0)
        return refuse(fields, ui, field, QStringLiteral("Down payment must be greater than 0."));
    if (!isPercent(fields, QStringLiteral("cboDown")))
        return true;
    const bool ok = terms.Down < 100;
    terms.Down = terms.Price * terms.Down / 100;
    if (!ok)
        return refuse(fields, ui, field, QStringLiteral("Down payment must be less than 100%"));
    return true;
}

bool getTax(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui)
{
    return getYearlyCost(fields, ui, QStringLiteral("txtTax"), QStringLiteral("txtTaxType"),
                         QStringLiteral("txtPrice"), QStringLiteral("Tax cannot be negative."), terms.Tax);
}

bool getIns(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui)
{
    return getYearlyCost(fields, ui, QStringLiteral("txtIns"), QStringLiteral("txtInsType"),
                         QStringLiteral("txtPrice"), QStringLiteral("Insurance cannot be negative."),
                         terms.Ins);
}

bool getPMI(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui)
{
    return getYearlyCost(fields, ui, QStringLiteral("txtPMI"), QStringLiteral("txtPMIType"),
                         QStringLiteral("txtPrin"), QStringLiteral("PMI cannot be negative."), terms.PMI);
}

bool getBalloon(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui)
{
    const QString field = QStringLiteral("txtBalloon");
    terms.Balloon = ReadNumber(fields.text(field));
    if (!refuseNonFinite(fields, ui, field, terms.Balloon))
        return false;
    fields.setText(field, FormatAmount(terms.Balloon));
    if (terms.Balloon < 0)
        return refuse(fields, ui, field, QStringLiteral("Balloon cannot be negative."));
    return true;
}

void getPrin(LoanFields &fields, LoanTerms &terms)
{
    terms.Prin = terms.Price - terms.Down;
    fields.setText(QStringLiteral("txtPrin"), FormatAmount(terms.Prin));
}

void getLratio(const LoanFields &fields, LoanTerms &terms)
{
    terms.Lratio = lengthUnitsPerYear(fields.text(QStringLiteral("cboLength")));
}

bool getLength(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui)
{
    const QString field = QStringLiteral("txtLength");
    getLratio(fields, terms);
    terms.Length = ReadNumber(fields.text(field));
    if (!refuseNonFinite(fields, ui, field, terms.Length))
        return false;
    fields.setText(field, FormatAmount(terms.Length)); // still in the user's unit
    terms.Length = terms.Length / terms.Lratio;
    if (terms.Length < 0)
        return refuse(fields, ui, field, QStringLiteral("Length must be positive."));
    return true;
}

void getPratio(const LoanFields &fields, LoanTerms &terms)
{
    terms.Pratio = paymentsPerYear(fields.text(QStringLiteral("cboPmt")));
}

bool getAPR(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui)
{
    const QString field = QStringLiteral("txtAPR");
    const bool canadian = fields.text(QStringLiteral("cboAPR")) == QLatin1String("CAN");
    getPratio(fields, terms);
    terms.PmtCount = terms.Pratio * terms.Length;
    double percent = ReadNumber(fields.text(field));
    if (canadian)
        percent = Can2Us(percent);
    terms.APR = percent / 100;
    terms.PeriodRate = terms.APR / terms.Pratio;

    // A Canadian rate is shown after the conversion back; a rate that the conversions turn into no number
    // keeps its text and is refused below.
    const double shown = canadian ? Us2Can(terms.APR * 100) : terms.APR * 100;
    if (std::isfinite(shown))
        fields.setText(field, FormatRate(shown));
    const double checked = terms.APR * 100;
    if (!(checked >= 0 && checked <= 100))
        return refuse(fields, ui, field, QStringLiteral("Yearly interest rate (APR) must be from 0 to 100."));
    return true;
}

bool getPmt(LoanFields &fields, LoanTerms &terms, platform::UserServices &ui)
{
    const QString field = QStringLiteral("txtPmt");
    getPratio(fields, terms);
    terms.Pmt = ReadNumber(fields.text(field));
    if (!refuseNonFinite(fields, ui, field, terms.Pmt))
        return false;
    fields.setText(field, FormatAmount(terms.Pmt));
    // The entered payment includes taxes and insurance; PMI is not taken off.
    terms.Pmt = terms.Pmt - (terms.Ins + terms.Tax) / terms.Pratio;
    if (!(terms.Pmt > 0))
        return refuse(fields, ui, field, QStringLiteral("Payment must be greater than 0."));
    return true;
}

double Can2Us(double percent)
{
    return (std::pow(1 + percent / 200, 1.0 / 6) - 1) * 1200;
}

double Us2Can(double percent)
{
    return (std::pow(1 + percent / 1200, 6) - 1) * 200;
}
