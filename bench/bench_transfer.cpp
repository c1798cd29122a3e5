// The delimited export of a full loan book (16,000 records, all twenty columns) and the import of a
// 15,000-line file with all twenty columns and names repeated so that each must be numbered, alone and
// through the import dialog with its running count; smaller files beside it show how the time grows.
#include "AmortSchedule.h"
#include "AnsiCodec.h"
#include "AtomicFile.h"
#include "BenchSupport.h"
#include "EditorFields.h"
#include "ExportLines.h"
#include "FeatureContext.h"
#include "FieldChooser.h"
#include "FieldDefs.h"
#include "ImportLines.h"
#include "LoanBook.h"
#include "LoanImport.h"
#include "LoanTerms.h"
#include "ProgramValues.h"
#include "Recordset.h"
#include "SyncStatus.h"
#include "TestBook.h"
#include "frmImport.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace {

// The twenty values of record i, as the editor stores them; some with commas, quotes and a note of two lines.
QStringList recordValues(int i, const QString &name)
{
    return {name,
            QStringLiteral("%1,500.00").arg(100 + i % 400),
            QStringLiteral("10.00"),
            QStringLiteral("(%)"),
            QStringLiteral("%1000.00").arg(90 + i % 300),
            QStringLiteral("6.%1%").arg(i % 10),
            QStringLiteral("30.00"),
            QStringLiteral("(years)"),
            QStringLiteral("1,%1.28").arg(100 + i % 900),
            QStringLiteral("(monthly)"),
            QString(),
            QStringLiteral("01/15/2027"),
            QStringLiteral("3500.00"),
            QStringLiteral("($)"),
            QStringLiteral("2400.00"),
            QStringLiteral("900.00"),
            i % 5 == 0 ? QStringLiteral("A \"quoted\" note, with a comma\r\nand a second line") : QString(),
            QStringLiteral("1.00"),
            QStringLiteral("(US)"),
            QStringLiteral("0.50")};
}

QStringList allCaptions(const FieldDefs &defs)
{
    QStringList captions;
    for (int row = 1; row <= defs.count(); ++row)
        captions << defs.caption(row);
    return captions;
}

void fill(LoanBook &book, int count)
{
    const FieldDefs &defs = book.fieldDefs();
    Recordset &table = book.loans();
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("Loan scenario %1").arg(i);
        const QStringList values = recordValues(i, name);
        table.addNew();
        table.setValue(QStringLiteral("REC_ID"), SyncStatus::NewRecordId);
        table.setValue(QStringLiteral("STATUS"), SyncStatus::StatusAdded);
        table.setValue(QStringLiteral("Key"), name.toLower());
        for (int row = 1; row <= defs.count(); ++row)
            table.setValue(defs.name(row), values.at(row - 1));
        table.update();
    }
}

// Header and the whole file written as the dialog does it: text, code page, atomic write.
void exportAll16000(benchmark::State &state)
{
    TestBook b;
    fill(*b.book, 16000);
    const QString path = b.program.DataPath + QStringLiteral("export.csv");
    qint64 bytes = 0;
    for (auto _ : state) {
        const ColumnMap columns
            = BuildColumnMap(b.book->fieldDefs(), b.book->loans(), allCaptions(b.book->fieldDefs()));
        int counted = 0;
        const QString text
            = exportText(*b.book, columns, QStringLiteral(","), nullptr, [&counted](int n) { counted = n; });
        bool ok = false;
        const QByteArray file = platform::AnsiCodec::encode(text, &ok);
        if (!ok || counted != 16000 || !platform::writeFileAtomically(path, file))
            state.SkipWithError("export failed");
        bytes = file.size();
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
}

// 15,000 lines, all twenty columns, names drawn from state.range(0) distinct ones.
QByteArray importFile(int lines, int names)
{
    TestBook b;
    fill(*b.book, 0);
    const FieldDefs &defs = b.book->fieldDefs();
    QString text = allCaptions(defs).join(QLatin1Char(',')) + QStringLiteral(",\r\n");
    for (int i = 0; i < lines; ++i) {
        const QStringList values = recordValues(i, QStringLiteral("Repeated name %1").arg(i % names));
        for (const QString &value : values)
            appendExportValue(text, value, QStringLiteral(","));
        text += QStringLiteral("\r\n");
    }
    bool ok = false;
    return platform::AnsiCodec::encode(text, &ok);
}

// The import run alone, over an empty loan book: state.range(0) lines, names drawn from state.range(1).
void importRun(benchmark::State &state)
{
    const int lines = int(state.range(0));
    const QByteArray bytes = importFile(lines, int(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<TestBook>();
        state.ResumeTiming();
        ImportFile file(bytes);
        LoanImport import(*b->book, allCaptions(b->book->fieldDefs()), QLatin1Char(','));
        QString counter;
        LoanImport::Events events;
        events.started = [&counter](int n) { counter = QLatin1Char(' ') + QString::number(n); };
        const LoanImport::Outcome outcome = import.run(file, true, events);
        if (outcome.added != lines)
            state.SkipWithError("not every line was imported");
        state.PauseTiming();
        b.reset();
        state.ResumeTiming();
    }
}

// A record editor that is no window: the import dialog does not touch it.
class NoEditor : public EditorFields
{
public:
    QString text(const QString &) const override { return {}; }
    void setText(const QString &, const QString &) override { }
    void setFocus(const QString &) override { }
    bool trackChanges() const override { return true; }
    void setTrackChanges(bool) override { }
    QString savedValue(const QString &) const override { return {}; }
    void setSavedValue(const QString &, const QString &) override { }
    void changeMode(const QString &) override { }
    bool isEditing() const override { return false; }
};

class NoSelection : public RecordSelection
{
public:
    QStringList selectedKeys() const override { return {}; }
    QString currentKey() const override { return {}; }
    QString currentEntry() const override { return {}; }
    void selectEntry(const QString &) override { }
    void showRecords() override { }
};

class FileUserServices : public BenchUserServices
{
public:
    QString path;
    QString getOpenFileName(const QString &, const QString &, const QString &) override { return path; }
};

// The whole "&Import" of the dialog, from the click to "Import Complete", with the running count shown
// and the data files written: state.range(0) lines, names drawn from state.range(1).
void importDialog(benchmark::State &state)
{
    const int lines = int(state.range(0));
    const QByteArray bytes = importFile(lines, int(state.range(1)));
    FileUserServices ui;
    NoEditor editor;
    NoSelection selection;
    LoanTerms terms;
    AmortRow row;
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<TestBook>(&ui);
        ui.path = b->program.DataPath + QStringLiteral("import.csv");
        QFile file(ui.path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            state.SkipWithError("cannot write the file");
            break;
        }
        file.close();
        FeatureContext context {b->program, *b->book, editor, selection, terms, row, nullptr};
        frmImport dialog(context);
        dialog.chooser()->setChosen(allCaptions(b->book->fieldDefs()));
        dialog.findChild<QPushButton *>("cmdFileName")->click();
        dialog.findChild<QCheckBox *>("chkHeader")->setChecked(true);
        dialog.show();
        const int before = ui.messages;
        state.ResumeTiming();
        dialog.findChild<QPushButton *>("cmdImport")->click();
        state.PauseTiming();
        if (ui.messages != before + 1 || b->book->loans().recordCount() != lines) {
            qWarning("%d messages, %d records", ui.messages - before, b->book->loans().recordCount());
            state.SkipWithError("the import did not complete");
            break;
        }
        b.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(exportAll16000)->Unit(benchmark::kMillisecond);
// 15,000 lines with 500 and 50 names; 3,750 and 7,500 lines beside them show how the time grows.
BENCHMARK(importRun)
    ->Args({3750, 500})
    ->Args({7500, 500})
    ->Args({15000, 500})
    ->Args({15000, 50})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(importDialog)
    ->Args({3750, 500})
    ->Args({7500, 500})
    ->Args({15000, 500})
    ->Args({15000, 50})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv);
}
