/*
 * Implements SystemAccess on top of the platform layer. Registry calls convert Root to
 * platform::RegRoot and wide strings to QString, pass on the Registry's result codes, and convert
 * value data between RawValue and platform::RegValue. File calls first resolve the path, matching
 * an absent file name to a folder entry without regard to case. They then delete the file through
 * platform::deleteFile, or read its product version with readVersionResource over a RegularFile.
 */
#include "PlatformSystemAccess.h"

#include "FileSystem.h"
#include "PeVersion.h"
#include "Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace uninstallers {

namespace {

platform::RegRoot toRoot(Root root)
{
    // Every root other than CurrentUser maps to LocalMachine.
    return root == Root::CurrentUser ? platform::RegRoot::CurrentUser : platform::RegRoot::LocalMachine;
}

QString q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// The path as it is (a backslash is part of a name here); a missing last part is looked up without regard
// to case.
QString resolveFile(const std::wstring &path)
{
    const QString local = q(path);
    const QFileInfo info(local);
    // A dangling symbolic link still counts as present, so it is used as named rather than matched
    // against other entries.
    if (info.exists() || info.isSymLink())
        return local;
    // Only the last part is matched, so the folder must exist as spelled. The listing includes
    // hidden and system files, and the first entry in list order that matches is taken.
    const QDir folder = info.dir();
    const QStringList entries
        = folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    }
    // With no match the path comes back unchanged, so the later call reports the absent file
    // itself.
    return local;
}

// A regular file read where the reader asks: a device, a FIFO or a folder under the program's name is no
// program (a FIFO would block the open, /dev/zero never end), and a huge file is not read whole.
class RegularFile : public ByteSource
{
public:
    explicit RegularFile(const QString &path)
    {
        // Without blocking: the open itself waits for a writer on a FIFO.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat info;
        // If the open fails or the file is not regular, the descriptor is closed, isOpen is false
        // and size stays 0.
        if (m_fd >= 0 && ::fstat(m_fd, &info) == 0 && S_ISREG(info.st_mode))
            m_size = std::uint64_t(info.st_size);
        else
            close();
    }
    ~RegularFile() override { close(); }
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    std::uint64_t size() const override { return m_size; }
    bool read(std::uint64_t offset, std::size_t length, unsigned char *out) override
    {
        // pread can return fewer bytes than asked, so the loop continues until length reaches 0.
        // Interrupted reads are retried, and pread leaves the descriptor's offset alone, so no
        // seek is needed.
        while (length > 0) {
            const ssize_t got = ::pread(m_fd, out, length, off_t(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false; // an error, or the file shrank
            out += got;
            offset += std::uint64_t(got);
            length -= std::size_t(got);
        }
        return true;
    }

private:
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    int m_fd = -1;
    std::uint64_t m_size = 0;
};

} // namespace

long PlatformSystemAccess::openKey(Root root, const std::wstring &path, bool fullAccess)
{
    return m_registry.openKey(toRoot(root), q(path),
                              fullAccess ? platform::RegAccess::Full : platform::RegAccess::Read);
}

long PlatformSystemAccess::createKey(Root root, const std::wstring &path)
{
    return m_registry.createKey(toRoot(root), q(path));
}

long PlatformSystemAccess::deleteKey(Root root, const std::wstring &path)
{
    return m_registry.deleteKeyTree(toRoot(root), q(path));
}

long PlatformSystemAccess::enumSubkey(Root root, const std::wstring &path, unsigned index, std::wstring *name)
{
    QString subkey;
    // The index is converted to int for the registry. The name is written only on success, so the
    // caller's string stays unchanged otherwise.
    const long result = m_registry.enumSubkey(toRoot(root), q(path), int(index), &subkey);
    if (result == Result::Success)
        *name = subkey.toStdWString();
    return result;
}

long PlatformSystemAccess::enumValue(Root root, const std::wstring &path, unsigned index, std::wstring *name)
{
    QString value;
    const long result = m_registry.enumValue(toRoot(root), q(path), int(index), &value);
    if (result == Result::Success)
        *name = value.toStdWString();
    return result;
}

long PlatformSystemAccess::readValue(Root root, const std::wstring &path, const std::wstring &name,
                                     RawValue *value)
{
    platform::RegValue stored;
    const long result = m_registry.queryValue(toRoot(root), q(path), q(name), &stored);
    if (result != Result::Success)
        return result;
    // The type number passes through unchanged, whatever it is, and the bytes are copied as
    // stored.
    value->type = quint32(stored.type);
    value->data.assign(stored.data.cbegin(), stored.data.cend());
    return Result::Success;
}

long PlatformSystemAccess::writeValue(Root root, const std::wstring &path, const std::wstring &name,
                                      const RawValue &value)
{
    // The bytes go into a QByteArray of the same size, and the type number is converted straight
    // to RegType.
    const platform::RegValue stored {
        platform::RegType(value.type),
        QByteArray(reinterpret_cast<const char *>(value.data.data()), qsizetype(value.data.size()))};
    return m_registry.setValue(toRoot(root), q(path), q(name), stored);
}

long PlatformSystemAccess::readText(Root root, const std::wstring &path, const std::wstring &name,
                                    std::size_t bufferChars, std::wstring *text)
{
    platform::RegValue value;
    const long result = m_registry.queryValue(toRoot(root), q(path), q(name), &value);
    if (result != Result::Success)
        return result;
    // Only REG_SZ is read as text; any other type gives UnsupportedType, even when the value
    // exists.
    if (value.type != platform::RegType::Sz)
        return Result::UnsupportedType;
    // Up to the first NUL, as a C string buffer would hold it.
    QString stored = value.text();
    // A stored "abc\0def" becomes "abc"; a text without a NUL is kept whole.
    stored.truncate(stored.indexOf(QChar(0)) < 0 ? stored.size() : stored.indexOf(QChar(0)));
    // bufferChars counts the NUL: with 512, a text of 511 characters fits and one of 512 gives
    // MoreData. On MoreData text is left unchanged.
    if (bufferChars != 0 && std::size_t(stored.size()) + 1 > bufferChars)
        return Result::MoreData;
    *text = stored.toStdWString();
    return Result::Success;
}

long PlatformSystemAccess::readNumber(Root root, const std::wstring &path, const std::wstring &name,
                                      std::uint32_t *number)
{
    platform::RegValue value;
    const long result = m_registry.queryValue(toRoot(root), q(path), q(name), &value);
    if (result != Result::Success)
        return result;
    // The value must be REG_DWORD with exactly 4 bytes; anything else is UnsupportedType.
    if (value.type != platform::RegType::Dword || value.data.size() != 4)
        return Result::UnsupportedType;
    *number = value.dword();
    return Result::Success;
}

long PlatformSystemAccess::writeText(Root root, const std::wstring &path, const std::wstring &name,
                                     const std::wstring &text)
{
    return m_registry.setValue(toRoot(root), q(path), q(name), platform::RegValue::fromString(q(text)));
}

long PlatformSystemAccess::writeNumber(Root root, const std::wstring &path, const std::wstring &name,
                                       std::uint32_t number)
{
    return m_registry.setValue(toRoot(root), q(path), q(name), platform::RegValue::fromDword(number));
}

long PlatformSystemAccess::deleteFile(const std::wstring &path)
{
    // The path is resolved first, so a name that differs only in case still reaches the file; the
    // platform layer's result code is returned as is.
    return platform::deleteFile(resolveFile(path));
}

bool PlatformSystemAccess::productVersion(const std::wstring &path, FileVersion *version)
{
    // An absent, non-regular or unopenable file returns false before any header is read.
    RegularFile file(resolveFile(path));
    if (!file.isOpen())
        return false;
    const auto resource = readVersionResource(file);
    if (!resource)
        return false;
    *version = resource->productVersion;
    return true;
}

} // namespace uninstallers
