#pragma once

// Timing the benchmarks share: each round timed by the benchmark itself, so that the fastest round is
// reported beside the mean (on a machine shared with other work the minimum is the figure that repeats), and
// the peer a file reader is compared with, Python's C csv reader, run on the same file in the same run. Both
// are timed by the clock on the wall and by the processor time the process used, which other work on the
// machine disturbs less.

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>

#include <time.h>

// The processor time the process has used, in seconds.
inline double processSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Times the rounds of a benchmark registered with UseManualTime(): start() and stop() around the work of
// each round. The counters min_ms and (with bytes) MB_per_s, in decimal megabytes, give the fastest round,
// min_cpu_ms the least processor time of a round.
class RoundTimer
{
public:
    explicit RoundTimer(benchmark::State &state)
        : m_state(state)
    {
    }
    ~RoundTimer()
    {
        if (m_best == std::numeric_limits<double>::infinity())
            return;
        m_state.counters["min_ms"] = m_best * 1e3;
        m_state.counters["min_cpu_ms"] = m_bestCpu * 1e3;
        if (m_bytes > 0)
            m_state.counters["MB_per_s"] = double(m_bytes) / m_best / 1e6;
    }
    RoundTimer(const RoundTimer &) = delete;
    RoundTimer &operator=(const RoundTimer &) = delete;

    // The size of what each round reads or writes, for MB_per_s.
    void setBytes(qint64 bytes) { m_bytes = bytes; }
    void start()
    {
        m_cpuStart = processSeconds();
        m_timer.start();
    }
    void stop()
    {
        const double seconds = double(m_timer.nsecsElapsed()) / 1e9;
        m_bestCpu = std::min(m_bestCpu, processSeconds() - m_cpuStart);
        m_state.SetIterationTime(seconds);
        m_best = std::min(m_best, seconds);
    }
    // The fastest round so far and the least processor time of one, in seconds (infinity before the first).
    double best() const { return m_best; }
    double bestCpu() const { return m_bestCpu; }

private:
    benchmark::State &m_state;
    QElapsedTimer m_timer;
    double m_best = std::numeric_limits<double>::infinity();
    double m_bestCpu = std::numeric_limits<double>::infinity();
    double m_cpuStart = 0;
    qint64 m_bytes = 0;
};

// What the peer took to read a file: the fastest of its rounds, and the least processor time of one; zero
// when it could not be run.
struct PeerTime
{
    double seconds = 0;
    double cpuSeconds = 0;
    qint64 rows = 0;
};

// Python's csv module (its reader is written in C) reading the file at path rounds times: the file opened as
// text in the code page and every row kept in a list, as a loader keeps its records. Python's start-up is
// not timed.
inline PeerTime pythonCsvTime(const QString &path, int rounds)
{
    static const char *const script = R"(
import csv, sys, time
path, rounds = sys.argv[1], int(sys.argv[2])
best = cpu = float("inf")
for _ in range(rounds):
    start, start_cpu = time.perf_counter(), time.process_time()
    with open(path, newline="", encoding="cp1252") as f:
        rows = list(csv.reader(f))
    best = min(best, time.perf_counter() - start)
    cpu = min(cpu, time.process_time() - start_cpu)
print(best, cpu, len(rows))
)";
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(script), path, QString::number(rounds)});
    if (!python.waitForFinished(300000) || python.exitStatus() != QProcess::NormalExit
        || python.exitCode() != 0)
        return {};
    const QStringList answer
        = QString::fromLatin1(python.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (answer.size() != 3)
        return {};
    return {answer.at(0).toDouble(), answer.at(1).toDouble(), answer.at(2).toLongLong()};
}
