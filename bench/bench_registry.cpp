// The portable registry store with many sibling keys: a HKEY_CURRENT_USER.reg of 20,000 keys under one
// parent (about the number of conduit slots and partnerships a long-used machine collects, many times over),
// loaded by a fresh store and looked up by name; then every key looked up in a loaded store, and one key
// deleted among them (a load, a change and a save).

#include "FileRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

const QString kParent = QStringLiteral("Software\\Bench\\Siblings");

QString keyName(int i)
{
    return QStringLiteral("Key%1").arg(i, 5, 10, QLatin1Char('0'));
}

// A registry folder whose HKEY_CURRENT_USER.reg holds count sibling keys, each with one value.
class RegistryFolder
{
public:
    explicit RegistryFolder(int count)
        : m_count(count)
    {
        QString text = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n");
        for (int i = 0; i < count; ++i) {
            text += QStringLiteral("[HKEY_CURRENT_USER\\%1\\%2]\r\n\"Creator\"=dword:%3\r\n\r\n")
                        .arg(kParent, keyName(i))
                        .arg(i, 8, 16, QLatin1Char('0'));
        }
        // As the store writes its files: UTF-16LE with a byte-order mark.
        QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        m_bytes = encoder(text);
        write();
    }

    void write()
    {
        QFile file(path());
        file.open(QIODevice::WriteOnly);
        file.write(m_bytes);
    }
    QString folder() const { return m_dir.path(); }
    QString path() const { return m_dir.filePath(FileRegistry::fileName(RegRoot::CurrentUser)); }
    int count() const { return m_count; }

private:
    QTemporaryDir m_dir;
    QByteArray m_bytes;
    int m_count;
};

// A fresh store reads the file and finds the first, the middle and the last key by name.
void BM_LoadAndLookUp(benchmark::State &state)
{
    RegistryFolder folder(int(state.range(0)));
    for (auto _ : state) {
        FileRegistry registry(folder.folder());
        for (const int i : {0, folder.count() / 2, folder.count() - 1}) {
            RegValue value;
            if (registry.queryValue(RegRoot::CurrentUser, kParent + QLatin1Char('\\') + keyName(i), "Creator",
                                    &value)
                    != RegResult::Success
                || value.dword() != quint32(i))
                state.SkipWithError("a key was not found");
        }
    }
    state.SetLabel(QStringLiteral("%1 sibling keys").arg(folder.count()).toStdString());
}
BENCHMARK(BM_LoadAndLookUp)->Arg(2500)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Every key of a loaded store looked up by name, as an enumeration by name over all slots would.
void BM_LookUpEveryKey(benchmark::State &state)
{
    RegistryFolder folder(int(state.range(0)));
    FileRegistry registry(folder.folder());
    for (auto _ : state) {
        for (int i = 0; i < folder.count(); ++i) {
            if (registry.openKey(RegRoot::CurrentUser, kParent + QLatin1Char('\\') + keyName(i),
                                 RegAccess::Read)
                != RegResult::Success)
                state.SkipWithError("a key was not found");
        }
    }
    state.SetLabel(QStringLiteral("%1 sibling keys").arg(folder.count()).toStdString());
}
BENCHMARK(BM_LookUpEveryKey)->Arg(20000)->Unit(benchmark::kMillisecond);

// One key deleted among the siblings: the store is loaded, changed and written back.
void BM_DeleteOneKey(benchmark::State &state)
{
    RegistryFolder folder(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        folder.write();
        state.ResumeTiming();
        FileRegistry registry(folder.folder());
        if (registry.deleteKeyTree(RegRoot::CurrentUser,
                                   kParent + QLatin1Char('\\') + keyName(folder.count() / 2))
            != RegResult::Success)
            state.SkipWithError("the key was not deleted");
    }
    state.SetLabel(QStringLiteral("%1 sibling keys").arg(folder.count()).toStdString());
}
BENCHMARK(BM_DeleteOneKey)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
