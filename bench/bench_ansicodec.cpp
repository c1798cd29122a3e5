// The ANSI codec sits on the load and save path of every data file: it must not be what limits them.
#include "AnsiCodec.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

// About the size of a full loan file: printable text with line ends and some characters 128-255.
QByteArray sampleBytes()
{
    QByteArray bytes(4'500'000, Qt::Uninitialized);
    QRandomGenerator rng(42);
    for (char &c : bytes) {
        const quint32 r = rng.bounded(100u);
        c = r < 2 ? '\n' : r < 4 ? char(0xE9) : r < 5 ? char(0x80) : char(0x20 + rng.bounded(0x5Fu));
    }
    return bytes;
}

void decode(benchmark::State &state)
{
    const QByteArray bytes = sampleBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::AnsiCodec::decode(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(decode)->Unit(benchmark::kMillisecond);

void encode(benchmark::State &state)
{
    const QString text = platform::AnsiCodec::decode(sampleBytes());
    for (auto _ : state) {
        bool ok = false;
        benchmark::DoNotOptimize(platform::AnsiCodec::encode(text, &ok));
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(encode)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
