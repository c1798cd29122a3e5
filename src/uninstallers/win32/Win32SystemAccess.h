/*
 * The registry methods and deleteFile hand back the Win32 error code of the call they make, or one
 * they choose for a case they refuse, such as a wrong value type. Each registry method opens the
 * key named by root and path afresh and closes it before returning. No handle lives from one call
 * to the next, so calls may come in any order. The class keeps no state of its own.
 */
#pragma once

#include "SystemAccess.h"

namespace uninstallers {

// The uninstallers' registry and files through the Win32 API (wide calls): the registry functions,
// DeleteFileW and the version API.
class Win32SystemAccess : public SystemAccess
{
public:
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
};

} // namespace uninstallers
