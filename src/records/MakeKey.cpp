/*
 * Derives a record's key from its name: strips "*" and "'", lowers case.
 */
#include "MakeKey.h"

QString MakeKey(const QString &name)
{
    QString key = name;
    key.remove(QLatin1Char('*'));
    key.remove(QLatin1Char('\''));
    return key.toLower();
}
