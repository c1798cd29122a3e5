#pragma once

#include "FieldDefs.h"
#include "LoanBook.h"
#include "ProgramValues.h"
#include "Recordset.h"
#include "SyncStatus.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <memory>

// A loan book over empty data files in a folder of its own.
struct TestBook
{
    QTemporaryDir dir;
    ProgramValues program;
    std::unique_ptr<LoanBook> book;

    explicit TestBook(platform::UserServices *ui = nullptr)
    {
        program.DataPath = dir.path() + QLatin1Char('/');
        program.IniPath = program.DataPath + QStringLiteral("quandrivolplus.ini");
        program.ui = ui;
        for (const char *name : {"QuandrivolDB.cdb", "QuandrivolPrefs.cdb"}) {
            QFile file(program.DataPath + QLatin1String(name));
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot create %s", name);
        }
        book = std::make_unique<LoanBook>(program);
        book->load();
    }

    Recordset &loans() { return book->loans(); }

    // Adds a record as the editor's save would leave it: the fields by internal name, key from the name.
    void add(const QHash<QString, QString> &fields, const QString &status = SyncStatus::StatusAdded)
    {
        Recordset &table = loans();
        table.addNew();
        table.setValue(QStringLiteral("REC_ID"), SyncStatus::NewRecordId);
        table.setValue(QStringLiteral("STATUS"), status);
        table.setValue(QStringLiteral("Key"), fields.value(QStringLiteral("Name")).toLower());
        for (auto it = fields.begin(); it != fields.end(); ++it)
            table.setValue(it.key(), it.value());
        table.update();
    }

    // The visible record with this name's column texts, by internal name; empty when there is none.
    QHash<QString, QString> record(const QString &name)
    {
        QHash<QString, QString> values;
        Recordset &table = loans();
        if (table.recordCount() == 0)
            return values;
        for (table.moveFirst(); !table.eof(); table.moveNext()) {
            if (table.text(QStringLiteral("Name")) != name)
                continue;
            for (int column = 0; column < table.fieldCount(); ++column)
                values.insert(table.fieldName(column), table.text(column));
            break;
        }
        return values;
    }
};
