#pragma once

#include "SystemAccess.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace uninstallers {

// The fixed part of a version resource (VS_FIXEDFILEINFO).
struct VersionResource
{
    FileVersion fileVersion;
    FileVersion productVersion;
};

// Random access to a file's bytes. The reader asks only for the bytes the headers name.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Copies length bytes at offset (within size()) into out; false when they cannot be read.
    virtual bool read(std::uint64_t offset, std::size_t length, unsigned char *out) = 0;
};

// At most this many bytes are read from one file, whatever its headers claim: a real program's headers,
// section table and version resource need a small part of it.
constexpr std::uint64_t kVersionReadLimit = 4 * 1024 * 1024;

// Reads the version resource of a Windows program or library (PE32 or PE32+): the headers, the resource
// directory (type 16, name 1, the first language) and the fixed file information that opens the
// VS_VERSION_INFO block. Nothing when the bytes are no such file, have no version resource, any part lies
// outside the bytes given, or more than kVersionReadLimit bytes would be needed. The same rules as the
// system's version API, so both judge a file alike.
std::optional<VersionResource> readVersionResource(ByteSource &source);

// The rules both programs apply to the bytes of a version resource, however they were found (by the system's
// resource functions on Windows, by readVersionResource elsewhere): VS_VERSION_INFO's length lies within the
// resource and holds the fixed file information, its key is "VS_VERSION_INFO", and the fixed information
// carries its signature. start: the resource's first bytes (the whole resource or at least 92 bytes);
// resourceSize: the resource's size as its directory states it.
std::optional<VersionResource> parseVersionBlock(std::span<const unsigned char> start,
                                                 std::uint64_t resourceSize);
std::optional<VersionResource> readVersionResource(std::span<const unsigned char> bytes);

} // namespace uninstallers
