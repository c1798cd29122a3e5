#pragma once

#include "SystemAccess.h"

namespace platform {
class Registry;
}

namespace uninstallers {

// The uninstallers' registry and files over the platform layer: the registry it is given (the ".reg" store
// off Windows), the platform's file deletion (a file without write permission is read-only), and our own
// reader of the version resource. File names match the way Windows matches them: when the exact name is
// missing, a name in the same folder that differs only in letter case is taken.
class PlatformSystemAccess : public SystemAccess
{
public:
    explicit PlatformSystemAccess(platform::Registry &registry)
        : m_registry(registry)
    {
    }

    long openKey(Root root, const std::wstring &path, bool fullAccess) override;
    long createKey(Root root, const std::wstring &path) override;
    long deleteKey(Root root, const std::wstring &path) override;
    long enumSubkey(Root root, const std::wstring &path, unsigned index, std::wstring *name) override;
    long enumValue(Root root, const std::wstring &path, unsigned index, std::wstring *name) override;
    long readValue(Root root, const std::wstring &path, const std::wstring &name, RawValue *value) override;
    long writeValue(Root root, const std::wstring &path, const std::wstring &name,
                    const RawValue &value) override;
    long readText(Root root, const std::wstring &path, const std::wstring &name, std::size_t bufferChars,
                  std::wstring *text) override;
    long readNumber(Root root, const std::wstring &path, const std::wstring &name,
                    std::uint32_t *number) override;
    long writeText(Root root, const std::wstring &path, const std::wstring &name,
                   const std::wstring &text) override;
    long writeNumber(Root root, const std::wstring &path, const std::wstring &name,
                     std::uint32_t number) override;
    long deleteFile(const std::wstring &path) override;
    bool productVersion(const std::wstring &path, FileVersion *version) override;

private:
    platform::Registry &m_registry;
};

} // namespace uninstallers
