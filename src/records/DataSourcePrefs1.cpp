#include "DataSourcePrefs1.h"

#include "AnsiCodec.h"
#include "AppError.h"
#include "AtomicFile.h"
#include "CdbFormat.h"
#include "CdbTable.h"
#include "ErrorReport.h"
#include "FileSystem.h"
#include "LoanBook.h"
#include "ProgramValues.h"
#include "SyncStatus.h"

#include <QByteArrayView>

namespace {

enum Column { RecId, Status, PrefsKey, PrefsStr1, PrefsStr2, PrefsStr3, PrefsNum1, PrefsNum2, PrefsNum3 };

} // namespace

QString DataSourcePrefs1::pathIn(const ProgramValues &program)
{
    return program.DataPath + FileName;
}

DataSourcePrefs1::DataSourcePrefs1(ProgramValues &program)
    : m_program(program)
    , m_fileName(pathIn(program))
{
    try {
        using Type = Recordset::FieldType;
        m_records.appendField(QStringLiteral("REC_ID"), Type::FixedText, CdbTable::IdAndStatusSize);
        m_records.appendField(QStringLiteral("STATUS"), Type::FixedText, CdbTable::IdAndStatusSize);
        m_records.appendField(QStringLiteral("PrefsKey"), Type::Text, ValueSize);
        m_records.appendField(QStringLiteral("PrefsStr1"), Type::Text, ValueSize);
        m_records.appendField(QStringLiteral("PrefsStr2"), Type::Text, ValueSize);
        m_records.appendField(QStringLiteral("PrefsStr3"), Type::Text, ValueSize);
        m_records.appendField(QStringLiteral("PrefsNum1"), Type::Single, 4);
        m_records.appendField(QStringLiteral("PrefsNum2"), Type::Single, 4);
        m_records.appendField(QStringLiteral("PrefsNum3"), Type::Single, 4);
        CdbTable::refuseWhatTheFileCannotCarry(m_records, [this](int column) {
            using CdbFormat::Slot;
            return column == RecId    ? Slot::RecordId
                : column == Status    ? Slot::Status
                : column == PrefsStr3 ? Slot::PrefsLastQuoted
                                      : Slot::PrefsQuoted;
        });
        m_records.open();

        const QByteArray file
            = CdbFormat::readFile(platform::toLocalPath(m_fileName), LoanBook::LargestFile());
        m_fileHash = CdbFormat::contentsHash(file);
        CdbTable::LoadReport report(m_fileName);
        CdbFormat::forEachPrefsRecord(file, [&](const CdbFormat::RecordLine &values) {
            // A line without a key is no preference: it is left out (and logged), not made an empty record.
            if (!values.hasKey()) {
                report.add(values.lineNumber(), -1, QString(),
                           QStringLiteral("not a preference record, it has no key; left out"));
                return;
            }
            // The password's value never reaches a log, which the help asks users to send to support.
            const bool password
                = values.value(PrefsKey).compare(QLatin1String("password"), Qt::CaseInsensitive) == 0;
            CdbTable::addRecord(m_records, values, &report, password ? int(PrefsStr1) : -1);
        });
        if (!report.isEmpty())
            WriteErrorLog(m_program, report.text());
    } catch (...) {
        throw ContextError(QStringLiteral("loading data source prefs"), AppError::current(),
                           CdbTable::loadFailureDetail(m_fileName));
    }
}

void DataSourcePrefs1::SetPref(const QString &key, const QString &oldValue, const QString &newValue)
{
    if (newValue != oldValue)
        WritePref(key, newValue);
}

void DataSourcePrefs1::WritePref(const QString &key, const QString &newValue)
{
    for (const auto &[column, text] :
         {std::pair {int(PrefsKey), key}, std::pair {int(PrefsStr1), newValue}}) {
        const QString problem = m_records.valueProblem(column, text);
        if (!problem.isEmpty())
            throw AppError(RecordsetError::ValueRefused, problem);
    }
    Recordset &records = m_records;
    if (records.recordCount() > 0)
        records.moveFirst();
    records.find(QStringLiteral("PrefsKey like '") + key + QLatin1Char('\''));
    if (records.eof()) {
        records.addNew();
        records.setValue(RecId, SyncStatus::NewRecordId);
        records.setValue(Status, SyncStatus::StatusAdded);
        records.setValue(PrefsKey, key);
    } else if (records.value(Status).toString() == SyncStatus::StatusUnchanged) {
        records.setValue(Status, SyncStatus::StatusModified);
    }
    records.setValue(PrefsStr1, newValue);
    records.update();
}

bool DataSourcePrefs1::SavePrefs(QString *error)
{
    QVariantList values;
    values.resize(CdbFormat::PrefsValueCount);
    // Where DataPath is now: a reinstallation may have moved the data folder since the load.
    m_fileName = pathIn(m_program);
    size_t hash = 0;
    const bool saved = CdbTable::save(
        m_records, m_fileName, platform::toLocalPath(m_fileName), QStringLiteral("SSSSNNN"), QLatin1Char('N'),
        [&](QByteArray &out, Recordset &records) {
            for (int column = 0; column < CdbFormat::PrefsValueCount; ++column) {
                values[column] = records.value(column);
                // A number the table could not hold goes back as the file gave it.
                if (column >= PrefsNum1 && !values[column].isValid()
                    && !records.keptNumberText(column).isEmpty())
                    values[column] = records.keptNumberText(column).toString();
            }
            QString line;
            CdbFormat::appendPrefsLine(line, values);
            out += CdbFormat::encode(line);
        },
        error, &hash);
    m_fileHash = saved ? std::optional(hash) : std::nullopt;
    return saved;
}

QByteArray DataSourcePrefs1::markDuplicatePrefs(const QByteArray &file)
{
    QByteArray out;
    QString rememberedKey;
    bool remembered = false; // a first line with an empty key is no duplicate
    CdbFormat::forEachLine(QByteArrayView(file), [&](QByteArrayView line) {
        if (line.startsWith('#')) {
            out += line;
            out += "\r\n";
            return true;
        }
        // The status is the text between REC_ID's comma and the comma and quote that open PrefsKey. Only
        // that field is looked at and changed: the same characters inside an identity or a value are data.
        // It is read as the table reads it (SyncStatus::isDeleted), so the sweep and the table agree on
        // which records are live.
        const qsizetype afterId = line.indexOf(',');
        const qsizetype keyOpen = afterId < 0 ? -1 : line.indexOf(QByteArrayView(",\""), afterId + 1);
        const QByteArrayView status
            = keyOpen < 0 ? QByteArrayView() : line.sliced(afterId + 1, keyOpen - afterId - 1);
        if (keyOpen >= 0 && SyncStatus::isDeleted(QString::fromLatin1(status))) {
            // A deleted record takes no part in the comparison.
            out += line;
            out += "\r\n";
            return true;
        }
        if (line.size() <= 5)
            return true;
        const qsizetype keyClose = keyOpen < 0 ? -1 : line.indexOf(QByteArrayView("\",\""), keyOpen + 2);
        if (keyClose < 0) {
            // A line without a key takes no part in the comparison; it stays for the loader to report.
            out += line;
            out += "\r\n";
            return true;
        }
        // Keys repeat as the table's finds and sort compare them, without regard to case.
        const QString key
            = platform::AnsiCodec::decode(line.sliced(keyOpen + 2, keyClose - keyOpen - 2).toByteArray());
        if (remembered && Recordset::sameText(key, rememberedKey)) {
            out += line.first(afterId + 1);
            out += SyncStatus::StatusDeleted.toLatin1();
            out += line.sliced(keyOpen);
        } else {
            out += line;
        }
        out += "\r\n";
        rememberedKey = key;
        remembered = true;
        return true;
    });
    return out;
}

void DataSourcePrefs1::MarkDuplicatePrefs(const QString &path)
{
    try {
        const QByteArray old = CdbFormat::readFile(platform::toLocalPath(path), LoanBook::LargestFile());
        const QByteArray marked = markDuplicatePrefs(old);
        if (!marked.isEmpty() && marked != old)
            platform::writeFileAtomically(platform::toLocalPath(path), marked, nullptr, nullptr,
                                          platform::FileAccess::OwnerOnly);
    } catch (...) {
        // Reports nothing: the file stays as it was and the load that follows reports what matters.
    }
}
