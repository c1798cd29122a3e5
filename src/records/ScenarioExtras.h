#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// Extra payments towards the principal of one loan scenario: an amount added to every payment from one
// payment on, and one-time amounts at chosen payments. They are the desktop program's own: the handheld
// never sees them, so they live in a file of their own beside the data files, keyed by the scenario's key.
struct OneTimeExtra
{
    qint64 payment = 0; // the payment number it is paid with (from 1); 0 when date says when
    QString date; // "MM/dd/yyyy": paid with the first payment on or after it; empty when payment says when
    double amount = 0; // greater than 0

    bool operator==(const OneTimeExtra &) const = default;
};

struct ExtraPayments
{
    double recurring = 0; // added to every payment from recurringFrom on; 0 for none
    qint64 recurringFrom = 1;
    // false: the payment stays and the loan ends sooner; true: the length stays and the payments after each
    // extra are lowered (recast) to pay off what is left in the payments that are left.
    bool recast = false;
    QList<OneTimeExtra> oneTime; // in the order they were added

    bool isEmpty() const { return recurring == 0 && oneTime.isEmpty(); }
    bool operator==(const ExtraPayments &) const = default;
};

// The extra payments file: every scenario's extra payments by key. A JSON document, UTF-8.
namespace ScenarioExtras {

inline const QString FileName = QStringLiteral("QuandrivolExtras.json");

using ByKey = QMap<QString, ExtraPayments>;

// The file's contents for extras (scenarios without extras are left out).
QByteArray toBytes(const ByKey &extras);
// The extras a file holds. False, with why in problem, when the bytes are not such a file or hold a value no
// extra payment can have (a negative or unreadable amount, a payment number below 1, a date not written
// "MM/dd/yyyy"); extras is then empty.
bool fromBytes(const QByteArray &bytes, ByKey &extras, QString *problem = nullptr);

} // namespace ScenarioExtras
