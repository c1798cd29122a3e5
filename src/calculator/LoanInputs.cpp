/*
 * Reads and validates the loan's input fields into LoanTerms, one getter per field. Each getter
 * parses the field's text, rewrites the field in its formatted form and converts the value into
 * yearly or per-period units. When the value is out of range or not finite, it returns a Refusal
 * naming the field and the message; accept turns that into a message box and refocuses the field.
 * Some getters read what others set: getDown needs Price, getAPR needs Length, and getPmt
 * subtracts the yearly costs already in terms.
 */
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

// A value that is not a finite number (an overflowing text or product) cannot be calculated with.
Check checkFinite(const QString &field, double value)
{
    if (std::isfinite(value))
        return std::nullopt;
    return Refusal {field, numericFaultMessage()};
}

// The shared rule of getTax, getIns and getPMI: an amount per year, or a percentage of base.
Check getYearlyCost(LoanFields &fields, const QString &amountField, const QString &typeField, double base,
                    const QString &message, double &member)
{
    // For example, txtTax 2 with type "%" and a base of 200000 gives 4000 a year; a percentage
    // leaves the box text as typed.
    double amount = ReadNumber(fields.text(amountField));
    if (isPercent(fields, typeField)) {
        amount = amount * base / 100;
    } else if (std::isfinite(amount)) {
        // Only a finite dollar amount is reformatted, so an overflowing text stays visible for the
        // user to correct.
        fields.setText(amountField, FormatAmount(amount));
    }
    // The member is set even when the value is then refused.
    member = amount;
    if (Check fault = checkFinite(amountField, amount))
        return fault;
    if (amount < 0)
        return Refusal {amountField, message};
    return std::nullopt;
}

} // namespace

void showCalcMessage(platform::UserServices &ui, const QString &text)
{
    ui.messageBox(text, Product::AppTitle, platform::MsgButtons::OK, platform::MsgIcon::None);
}

QString numericFaultMessage()
{
    return QStringLiteral("The calculation cannot be done with these values: it would divide by zero or "
                          "give a number too large to show (for example an interest only loan with a "
                          "rate of 0, or a loan amount of 0). Please check the loan terms.");
}

void showNumericFault(platform::UserServices &ui)
{
    showCalcMessage(ui, numericFaultMessage());
}

bool accept(LoanFields &fields, platform::UserServices &ui, const Check &check)
{
    if (!check)
        return true;
    showCalcMessage(ui, check->message);
    // A refusal with no field shows its message without moving the focus.
    if (!check->field.isEmpty())
        fields.setFocus(check->field);
    return false;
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
    // Any text not listed above counts as 12 payments a year.
    return 12;
}

double lengthUnitsPerYear(const QString &cboLengthText)
{
    if (cboLengthText == QLatin1String("weeks"))
        return 52;
    if (cboLengthText == QLatin1String("months"))
        return 12;
    // Any text but weeks or months is taken as years, one unit per year.
    return 1;
}

LoanAmount loanAmountOf(const LoanFields &fields)
{
    LoanAmount amount;
    amount.Price = ReadNumber(fields.text(QStringLiteral("txtPrice")));
    amount.Down = ReadNumber(fields.text(QStringLiteral("txtDown")));
    // A percentage down is taken of the price: 10% of 250000 is 25000, which leaves a Prin of
    // 225000.
    if (isPercent(fields, QStringLiteral("cboDown")))
        amount.Down = amount.Down * amount.Price / 100;
    amount.Prin = amount.Price - amount.Down;
    return amount;
}

// Unlike getPrin, this recomputes from the field texts rather than from validated terms.
void updatePrin(LoanFields &fields, LoanTerms &terms)
{
    const LoanAmount amount = loanAmountOf(fields);
    terms.Price = amount.Price;
    terms.Down = amount.Down;
    terms.Prin = amount.Prin;
    fields.setText(QStringLiteral("txtPrin"), FormatAmount(terms.Prin));
}

Check getPrice(LoanFields &fields, LoanTerms &terms)
{
    const QString field = QStringLiteral("txtPrice");
    terms.Price = ReadNumber(fields.text(field));
    // A non-finite price is refused before the field is rewritten, so its text stays as typed.
    if (Check fault = checkFinite(field, terms.Price))
        return fault;
    fields.setText(field, FormatAmount(terms.Price));
    if (terms.Price <= 0)
        return Refusal {field, QStringLiteral("Price must be greater than 0.")};
    return std::nullopt;
}

Check getDown(LoanFields &fields, LoanTerms &terms)
{
    const QString field = QStringLiteral("txtDown");
    terms.Down = ReadNumber(fields.text(field));
    if (Check fault = checkFinite(field, terms.Down))
        return fault;
    // Read back from the shown text, so that Down carries at most two decimals.
    const QString shown = FormatAmount(terms.Down);
    fields.setText(field, shown);
    terms.Down = ReadNumber(shown);
    if (terms.Down < 0)
        return Refusal {field, QStringLiteral("Down payment must be greater than 0.")};
    if (!isPercent(fields, QStringLiteral("cboDown")))
        return std::nullopt;
    // The percentage limit is judged before Down is turned into dollars: 20% of 300000 becomes
    // 60000.
    const bool ok = terms.Down < 100;
    terms.Down = terms.Price * terms.Down / 100;
    if (!ok)
        return Refusal {field, QStringLiteral("Down payment must be less than 100%")};
    return std::nullopt;
}

Check getTax(LoanFields &fields, LoanTerms &terms)
{
    return getYearlyCost(fields, QStringLiteral("txtTax"), QStringLiteral("txtTaxType"),
                         ReadNumber(fields.text(QStringLiteral("txtPrice"))),
                         QStringLiteral("Tax cannot be negative."), terms.Tax);
}

Check getIns(LoanFields &fields, LoanTerms &terms)
{
    return getYearlyCost(fields, QStringLiteral("txtIns"), QStringLiteral("txtInsType"),
                         ReadNumber(fields.text(QStringLiteral("txtPrice"))),
                         QStringLiteral("Insurance cannot be negative."), terms.Ins);
}

Check getPMI(LoanFields &fields, LoanTerms &terms)
{
    // A percentage of the loan amount the price and the amount down give, not of the text in txtPrin.
    return getYearlyCost(fields, QStringLiteral("txtPMI"), QStringLiteral("txtPMIType"),
                         loanAmountOf(fields).Prin, QStringLiteral("PMI cannot be negative."), terms.PMI);
}

Check getBalloon(LoanFields &fields, LoanTerms &terms)
{
    const QString field = QStringLiteral("txtBalloon");
    terms.Balloon = ReadNumber(fields.text(field));
    if (Check fault = checkFinite(field, terms.Balloon))
        return fault;
    fields.setText(field, FormatAmount(terms.Balloon));
    if (terms.Balloon < 0)
        return Refusal {field, QStringLiteral("Balloon cannot be negative.")};
    return std::nullopt;
}

void getPrin(LoanFields &fields, LoanTerms &terms)
{
    // Uses Price and Down as getPrice and getDown left them, so those must run first.
    terms.Prin = terms.Price - terms.Down;
    fields.setText(QStringLiteral("txtPrin"), FormatAmount(terms.Prin));
}

void getLratio(const LoanFields &fields, LoanTerms &terms)
{
    terms.Lratio = lengthUnitsPerYear(fields.text(QStringLiteral("cboLength")));
}

Check getLength(LoanFields &fields, LoanTerms &terms)
{
    const QString field = QStringLiteral("txtLength");
    getLratio(fields, terms);
    terms.Length = ReadNumber(fields.text(field));
    if (Check fault = checkFinite(field, terms.Length))
        return fault;
    fields.setText(field, FormatAmount(terms.Length)); // still in the user's unit
    // Length is kept in years: 360 months with an Lratio of 12 gives 30.
    terms.Length = terms.Length / terms.Lratio;
    if (terms.Length < 0)
        return Refusal {field, QStringLiteral("Length must be positive.")};
    return std::nullopt;
}

void getPratio(const LoanFields &fields, LoanTerms &terms)
{
    terms.Pratio = paymentsPerYear(fields.text(QStringLiteral("cboPmt")));
}

Check getAPR(LoanFields &fields, LoanTerms &terms)
{
    const QString field = QStringLiteral("txtAPR");
    const bool canadian = fields.text(QStringLiteral("cboAPR")) == QLatin1String("CAN");
    getPratio(fields, terms);
    // PmtCount uses terms.Length, so getLength must run first: 30 years paid monthly gives 360.
    terms.PmtCount = terms.Pratio * terms.Length;
    double percent = ReadNumber(fields.text(field));
    // A Canadian rate is turned into the equivalent US nominal rate before any use.
    if (canadian)
        percent = Can2Us(percent);
    terms.APR = percent / 100;
    // For example, 6% with 12 payments a year gives a period rate of 0.005.
    terms.PeriodRate = terms.APR / terms.Pratio;

    // A Canadian rate is shown after the conversion back; a rate that the conversions turn into no number
    // keeps its text and is refused below.
    const double shown = canadian ? Us2Can(terms.APR * 100) : terms.APR * 100;
    if (std::isfinite(shown))
        fields.setText(field, FormatRate(shown));
    const double checked = terms.APR * 100;
    // The range test is negated so that a NaN rate is refused as well.
    if (!(checked >= 0 && checked <= 100))
        return Refusal {field, QStringLiteral("Yearly interest rate (APR) must be from 0 to 100.")};
    return std::nullopt;
}

Check getPmt(LoanFields &fields, LoanTerms &terms)
{
    const QString field = QStringLiteral("txtPmt");
    getPratio(fields, terms);
    terms.Pmt = ReadNumber(fields.text(field));
    if (Check fault = checkFinite(field, terms.Pmt))
        return fault;
    fields.setText(field, FormatAmount(terms.Pmt));
    // The entered payment includes taxes, insurance and PMI, as the payment solver writes it.
    terms.Pmt = terms.Pmt - (terms.Ins + terms.Tax + terms.PMI) / terms.Pratio;
    // The negated test also refuses NaN and a payment that the costs use up entirely.
    if (!(terms.Pmt > 0))
        return Refusal {field, QStringLiteral("Payment must be greater than 0.")};
    return std::nullopt;
}

double Can2Us(double percent)
{
    // Converts a rate compounded twice a year to the monthly-compounded rate with the same yearly
    // yield: (1 + r/200)^(1/6) is the growth for one month.
    return (std::pow(1 + percent / 200, 1.0 / 6) - 1) * 1200;
}

double Us2Can(double percent)
{
    // The inverse of Can2Us: six months at the monthly rate compound into one half-year rate,
    // which is doubled into a yearly percent.
    return (std::pow(1 + percent / 1200, 6) - 1) * 200;
}
