/*
 * Implements the termination signals on POSIX with a self-pipe. The constructor creates a
 * non-blocking, close-on-exec pipe, watches its read end with a QSocketNotifier, and installs
 * onEndSignal for each end signal that was not ignored. A caught signal writes its number into the
 * pipe, and readPipe emits requested once the event loop wakes. The destructor undoes all of this.
 */
#include "ProcessSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::array<int, 3> kEndSignals = {SIGTERM, SIGHUP, SIGINT};

// The self-pipe: the handler writes, the event loop reads. The write end never blocks: when the pipe is
// full, a request is already waiting.
int g_pipe[2] = {-1, -1};
// The action each signal had before, index for index with kEndSignals, so the destructor can
// restore it.
struct sigaction g_former[kEndSignals.size()];
// Set only for the signals whose handler was replaced; an ignored signal is left as it was.
bool g_caught[kEndSignals.size()] = {};

extern "C" void onEndSignal(int number)
{
    // write() may change errno, and the interrupted code must still see its own value.
    const int savedErrno = errno;
    // Each signal in kEndSignals has a number small enough for one byte.
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    Q_ASSERT(g_pipe[0] < 0);
    // Non-blocking, so a full pipe makes the handler's write fail instead of hanging inside the
    // signal.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("TerminationSignals: no pipe (%s); the signals keep their default action",
                 std::strerror(errno));
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);

    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kEndSignals.size(); ++i) {
        sigaction(kEndSignals[i], nullptr, &g_former[i]);
        // The former action is read before any change, so that SIG_IGN can be detected and
        // restored.
        g_caught[i] = g_former[i].sa_handler != SIG_IGN;
        if (g_caught[i])
            sigaction(kEndSignals[i], &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals()
{
    // The handlers are restored before the pipe is closed, so no handler can write to a closed
    // descriptor.
    for (size_t i = 0; i < kEndSignals.size(); ++i) {
        if (g_caught[i])
            sigaction(kEndSignals[i], &g_former[i], nullptr);
        g_caught[i] = false;
    }
    delete m_notifier;
    for (int &fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void TerminationSignals::readPipe()
{
    unsigned char bytes[16];
    ssize_t n = 0;
    // The read end is non-blocking, so the loop drains every queued byte and stops when read()
    // returns -1 with EAGAIN.
    while ((n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            m_received = true;
            emit requested(bytes[i]);
        }
    }
}

} // namespace platform
