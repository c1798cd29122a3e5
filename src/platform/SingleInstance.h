#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace platform {

// One running copy per user: a lock that the first copy holds while it runs. A lock left by a copy that
// crashed is taken over, never stuck.
class SingleInstance
{
public:
    // name: the program's lock name; directory: where the lock lives (empty = the user's runtime folder).
    explicit SingleInstance(const QString &name, const QString &directory = QString());
    ~SingleInstance();
    // True when this copy now holds the lock; false when another running copy holds it.
    bool tryAcquire();
    void release();
    QString lockPath() const;

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace platform
