#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

// Ignores SIGXFSZ, so that a write beyond the file-size limit fails with its reason ("File too large") and
// is reported like any other failed write instead of ending the program. Nothing to do on Windows.
void ignoreFileSizeSignal();

// Turns the signals that ask a program to end (SIGTERM from a logout or kill, SIGHUP when the terminal or
// the session goes away, SIGINT from Ctrl+C) into the Qt signal requested, delivered by the event loop,
// so the program can end as it does at the end of the session. The handler only writes the signal's
// number into a pipe, which is async-signal-safe. A signal that was ignored when the object was made (as
// nohup leaves SIGHUP) stays ignored. One object at a time; the former handling comes back when it is
// destroyed. On Windows nothing is caught.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // True once one of the signals has been delivered.
    bool received() const { return m_received; }

signals:
    void requested(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
    bool m_received = false;
};

} // namespace platform
