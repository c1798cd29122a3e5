/*
 * Writes and reads the extra payments file as JSON. toBytes puts each scenario whose extras are
 * not empty into a "scenarios" array, under a root stamped with a format name and version.
 * fromBytes checks that stamp, then checks every scenario and one-time extra in file order and
 * refuses the whole file at the first bad value. A one-time extra is written with either its date
 * or its payment number, and it is read back by the same choice. Both sides leave out scenarios
 * whose extras are empty.
 */
#include "ScenarioExtras.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

namespace ScenarioExtras {

namespace {

const QString FormatName = QStringLiteral("Quandrivol Zuza extra payments");
constexpr int FormatVersion = 1;
const QString DateFormat = QStringLiteral("MM/dd/yyyy");

// A finite JSON number; zeroAllowed lets 0 through, as the recurring amount uses 0 for none while
// a one-time amount must be above 0. A negative number or a text such as "5" is refused.
bool isAmount(const QJsonValue &value, bool zeroAllowed)
{
    return value.isDouble() && std::isfinite(value.toDouble())
        && (zeroAllowed ? value.toDouble() >= 0 : value.toDouble() > 0);
}

bool isPaymentNumber(const QJsonValue &value)
{
    // A whole number from 1 to 1e15, e.g. 12 passes, while 0 and 12.5 fail; the bound keeps the
    // later conversion to qint64 in range and below the 2^53 limit of exact doubles.
    const double number = value.toDouble(-1);
    return value.isDouble() && number >= 1 && number <= 1e15 && number == std::floor(number);
}

} // namespace

QByteArray toBytes(const ByKey &extras)
{
    QJsonArray scenarios;
    for (auto it = extras.cbegin(); it != extras.cend(); ++it) {
        const ExtraPayments &e = it.value();
        if (e.isEmpty())
            continue;
        QJsonArray once;
        for (const OneTimeExtra &extra : e.oneTime) {
            QJsonObject item;
            // A non-empty date wins: an extra that also has a payment number is written with the
            // date only.
            if (extra.date.isEmpty())
                item.insert(QStringLiteral("payment"), double(extra.payment));
            else
                item.insert(QStringLiteral("date"), extra.date);
            item.insert(QStringLiteral("amount"), extra.amount);
            once.append(item);
        }
        QJsonObject scenario;
        scenario.insert(QStringLiteral("key"), it.key());
        scenario.insert(QStringLiteral("recurring"), e.recurring);
        // JSON numbers are doubles, so the payment number goes through double; it is exact up to
        // 2^53.
        scenario.insert(QStringLiteral("recurringFrom"), double(e.recurringFrom));
        scenario.insert(QStringLiteral("recast"), e.recast);
        scenario.insert(QStringLiteral("oneTime"), once);
        scenarios.append(scenario);
    }
    QJsonObject root;
    root.insert(QStringLiteral("format"), FormatName);
    root.insert(QStringLiteral("version"), FormatVersion);
    root.insert(QStringLiteral("scenarios"), scenarios);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool fromBytes(const QByteArray &bytes, ByKey &extras, QString *problem)
{
    // Cleared first so that an empty list or a failure leaves extras empty; refuse clears again
    // because scenarios read before the failure are already inserted.
    extras.clear();
    const auto refuse = [&](const QString &why) {
        extras.clear();
        if (problem)
            *problem = why;
        return false;
    };
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return refuse(QStringLiteral("It is not a JSON document (%1 at byte %2).")
                          .arg(error.errorString())
                          .arg(error.offset));
    // A document whose top is an array gives an empty object here, and so fails the format check.
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != FormatName)
        return refuse(QStringLiteral("It is not an extra payments file."));
    // A missing or non-number version reads as 0 and is refused.
    if (root.value(QStringLiteral("version")).toInt() != FormatVersion)
        return refuse(QStringLiteral("It is of a version this program does not know."));
    const QJsonValue list = root.value(QStringLiteral("scenarios"));
    if (!list.isArray())
        return refuse(QStringLiteral("It lists no scenarios."));
    int number = 0;
    for (const QJsonValue &value : list.toArray()) {
        ++number;
        // Counts every entry from 1, including empty scenarios that are not kept, so the message
        // matches the entry's place in the file.
        const QString where = QStringLiteral("Scenario %1 of the file ").arg(number);
        // An entry that is not an object becomes an empty one and fails the key check.
        const QJsonObject scenario = value.toObject();
        const QJsonValue key = scenario.value(QStringLiteral("key"));
        if (!key.isString())
            return refuse(where + QStringLiteral("has no key."));
        ExtraPayments e;
        const QJsonValue recurring = scenario.value(QStringLiteral("recurring"));
        const QJsonValue from = scenario.value(QStringLiteral("recurringFrom"));
        const QJsonValue recast = scenario.value(QStringLiteral("recast"));
        const QJsonValue once = scenario.value(QStringLiteral("oneTime"));
        // All four values are checked before any is stored in e.
        if (!isAmount(recurring, true) || !isPaymentNumber(from) || !recast.isBool() || !once.isArray())
            return refuse(where + QStringLiteral("has an amount, payment number or choice that cannot be."));
        e.recurring = recurring.toDouble();
        e.recurringFrom = qint64(from.toDouble());
        e.recast = recast.toBool();
        for (const QJsonValue &item : once.toArray()) {
            const QJsonObject object = item.toObject();
            OneTimeExtra extra;
            if (!isAmount(object.value(QStringLiteral("amount")), false))
                return refuse(where + QStringLiteral("has a one-time amount that cannot be."));
            extra.amount = object.value(QStringLiteral("amount")).toDouble();
            // The presence of "date" decides, even when "payment" is there too; a date that is not
            // a string reads as empty text and fails the QDate check.
            if (object.contains(QStringLiteral("date"))) {
                extra.date = object.value(QStringLiteral("date")).toString();
                if (!QDate::fromString(extra.date, DateFormat).isValid())
                    return refuse(where + QStringLiteral("has a date that is not written mm/dd/yyyy."));
            } else if (isPaymentNumber(object.value(QStringLiteral("payment")))) {
                extra.payment = qint64(object.value(QStringLiteral("payment")).toDouble());
            } else {
                return refuse(where + QStringLiteral("has a one-time extra at no payment."));
            }
            e.oneTime.append(extra);
        }
        // A scenario with no recurring amount and no one-time extras is dropped; a repeated key
        // replaces the extras of the earlier one.
        if (!e.isEmpty())
            extras.insert(key.toString(), e);
    }
    return true;
}

} // namespace ScenarioExtras
