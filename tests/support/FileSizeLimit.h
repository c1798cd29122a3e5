#pragma once

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

// While it lives, no file of this process may grow beyond limit bytes: a longer write fails part-way with
// EFBIG, even for root, as a full disk would. SIGXFSZ is ignored meanwhile, as the program ignores it, so
// the write fails instead of ending the test.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 limit)
    {
#ifdef Q_OS_UNIX
        m_active = getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        if (m_active) {
            m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit lowered = m_old;
            lowered.rlim_cur = rlim_t(limit);
            m_active = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
        }
#else
        Q_UNUSED(limit);
#endif
    }
    ~FileSizeLimit()
    {
#ifdef Q_OS_UNIX
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
#endif
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool isActive() const
    {
        return m_active;
    }

private:
    bool m_active = false;
#ifdef Q_OS_UNIX
    rlimit m_old {};
    void (*m_oldHandler)(int) = SIG_DFL;
#endif
};
