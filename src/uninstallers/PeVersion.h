#pragma once

#include "SystemAccess.h"

#include <cstddef>
#include <optional>
#include <span>

namespace uninstallers {

// The fixed part of a version resource (VS_FIXEDFILEINFO).
struct VersionResource
{
    FileVersion fileVersion;
    FileVersion productVersion;
};

// Reads the version resource of a Windows program or library (PE32 or PE32+) from its bytes: the headers,
// the resource directory (type 16, name 1, the first language) and the fixed file information that opens
// the VS_VERSION_INFO block. Nothing when the bytes are no such file, have no version resource, or any part
// lies outside the bytes given. The same rules as the system's version API, so both judge a file alike.
std::optional<VersionResource> readVersionResource(std::span<const unsigned char> bytes);

} // namespace uninstallers
