#pragma once

#include <QString>

// The key of a record with this name: the name without "*" and "'", in lower case. Not trimmed; a name of
// only those characters gives an empty key. Without the apostrophe the key is safe inside a quoted find
// criterion.
QString MakeKey(const QString &name);
