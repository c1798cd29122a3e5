#include "PeVersion.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace uninstallers {

namespace {

constexpr std::uint32_t kResourceTypeVersion = 16;
constexpr std::uint32_t kVersionResourceName = 1;
constexpr std::uint32_t kFixedInfoSignature = 0xfeef04bd;
constexpr std::size_t kFixedInfoSize = 52;
constexpr std::uint32_t kHighBit = 0x80000000u;

// Bounds-checked little-endian reads: every offset comes from the file and may point anywhere. A read
// outside the file, past the read limit or failing in the system marks the whole reading failed.
class Bytes
{
public:
    explicit Bytes(ByteSource &source)
        : m_source(source)
        , m_size(source.size())
    {
    }

    bool has(std::uint64_t offset, std::uint64_t length) const
    {
        return offset <= m_size && length <= m_size - offset;
    }
    bool read(std::uint64_t offset, std::size_t length, unsigned char *out)
    {
        if (!m_failed
            && (!has(offset, length) || length > kVersionReadLimit - m_used
                || !m_source.read(offset, length, out)))
            m_failed = true;
        if (m_failed) {
            std::memset(out, 0, length);
            return false;
        }
        m_used += length;
        return true;
    }
    std::uint16_t u16(std::uint64_t offset)
    {
        unsigned char b[2];
        read(offset, 2, b);
        return std::uint16_t(b[0] | (b[1] << 8));
    }
    std::uint32_t u32(std::uint64_t offset)
    {
        unsigned char b[4];
        read(offset, 4, b);
        return std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16)
            | (std::uint32_t(b[3]) << 24);
    }
    bool failed() const { return m_failed; }

private:
    ByteSource &m_source;
    std::uint64_t m_size;
    std::uint64_t m_used = 0;
    bool m_failed = false;
};

class MemorySource : public ByteSource
{
public:
    explicit MemorySource(std::span<const unsigned char> bytes)
        : m_bytes(bytes)
    {
    }
    std::uint64_t size() const override { return m_bytes.size(); }
    bool read(std::uint64_t offset, std::size_t length, unsigned char *out) override
    {
        std::memcpy(out, m_bytes.data() + offset, length);
        return true;
    }

private:
    std::span<const unsigned char> m_bytes;
};

struct Section
{
    std::uint32_t virtualAddress;
    std::uint32_t virtualSize;
    std::uint32_t rawSize;
    std::uint32_t rawOffset;
};

class PeFile
{
public:
    explicit PeFile(ByteSource &source)
        : m_bytes(source)
    {
    }

    bool readHeaders()
    {
        if (!m_bytes.has(0, 0x40) || m_bytes.u16(0) != 0x5a4d) // "MZ"
            return false;
        const std::uint64_t pe = m_bytes.u32(0x3c);
        if (!m_bytes.has(pe, 24) || m_bytes.u32(pe) != 0x00004550) // "PE\0\0"
            return false;
        const std::uint16_t sectionCount = m_bytes.u16(pe + 6);
        const std::uint16_t optionalSize = m_bytes.u16(pe + 20);
        const std::uint64_t optional = pe + 24;
        if (!m_bytes.has(optional, optionalSize) || optionalSize < 2)
            return false;
        std::uint64_t countOffset = 0;
        switch (m_bytes.u16(optional)) {
        case 0x10b: // PE32
            countOffset = 92;
            break;
        case 0x20b: // PE32+
            countOffset = 108;
            break;
        default:
            return false;
        }
        const std::uint64_t resourceEntry = countOffset + 4 + 2 * 8;
        if (optionalSize < resourceEntry + 8 || m_bytes.u32(optional + countOffset) < 3)
            return false;
        m_resourceRva = m_bytes.u32(optional + resourceEntry);
        m_resourceSize = m_bytes.u32(optional + resourceEntry + 4);
        if (m_resourceRva == 0 || m_resourceSize == 0)
            return false;
        const std::uint64_t table = optional + optionalSize;
        std::vector<unsigned char> raw(std::size_t(sectionCount) * 40);
        if (!m_bytes.read(table, raw.size(), raw.data()))
            return false;
        const auto field = [&raw](std::size_t at) {
            return std::uint32_t(raw[at]) | (std::uint32_t(raw[at + 1]) << 8)
                | (std::uint32_t(raw[at + 2]) << 16) | (std::uint32_t(raw[at + 3]) << 24);
        };
        for (std::size_t s = 0; s < raw.size(); s += 40)
            m_sections.push_back(Section {field(s + 12), field(s + 8), field(s + 16), field(s + 20)});
        return true;
    }

    // The file offset of length bytes at rva, when they all lie in one section's raw data.
    bool failed() const { return m_bytes.failed(); }

    std::optional<std::uint64_t> offsetOf(std::uint64_t rva, std::uint64_t length) const
    {
        for (const Section &section : m_sections) {
            if (rva < section.virtualAddress)
                continue;
            const std::uint64_t inSection = rva - section.virtualAddress;
            const std::uint64_t rawSize = section.rawSize;
            if (inSection >= rawSize || length > rawSize - inSection)
                continue;
            const std::uint64_t offset = section.rawOffset + inSection;
            if (m_bytes.has(offset, length))
                return offset;
        }
        return std::nullopt;
    }

    // The entry of a resource directory (an offset within the resource data) that has the numeric id, or the
    // first entry when id is empty. Returns its OffsetToData field.
    std::optional<std::uint32_t> findEntry(std::uint32_t directory, std::optional<std::uint32_t> id)
    {
        const auto dir = resourceOffset(directory, 16);
        if (!dir)
            return std::nullopt;
        const std::uint32_t named = m_bytes.u16(*dir + 12);
        const std::uint32_t numbered = m_bytes.u16(*dir + 14);
        const auto entries = resourceOffset(directory + 16, std::uint64_t(named + numbered) * 8);
        if (!entries)
            return std::nullopt;
        for (std::uint32_t i = 0; i < named + numbered; ++i) {
            const std::uint64_t entry = *entries + std::uint64_t(i) * 8;
            const std::uint32_t name = m_bytes.u32(entry);
            if (!id || ((name & kHighBit) == 0 && name == *id))
                return m_bytes.u32(entry + 4);
        }
        return std::nullopt;
    }

    std::optional<VersionResource> version()
    {
        // Type directory -> name directory -> language directory -> data entry.
        const auto type = findEntry(0, kResourceTypeVersion);
        if (!type || !(*type & kHighBit))
            return std::nullopt;
        const auto name = findEntry(*type & ~kHighBit, kVersionResourceName);
        if (!name || !(*name & kHighBit))
            return std::nullopt;
        const auto language = findEntry(*name & ~kHighBit, std::nullopt);
        if (!language || (*language & kHighBit))
            return std::nullopt;
        const auto dataEntry = resourceOffset(*language, 16);
        if (!dataEntry)
            return std::nullopt;
        const std::uint32_t dataRva = m_bytes.u32(*dataEntry);
        const std::uint32_t dataSize = m_bytes.u32(*dataEntry + 4);
        const auto data = offsetOf(dataRva, dataSize);
        if (!data)
            return std::nullopt;
        return readFixedInfo(*data, dataSize);
    }

private:
    // An offset within the resource data, checked against its directory size and the file.
    std::optional<std::uint64_t> resourceOffset(std::uint64_t offset, std::uint64_t length)
    {
        if (offset > m_resourceSize || length > m_resourceSize - offset)
            return std::nullopt;
        return offsetOf(m_resourceRva + offset, length);
    }

    // VS_VERSION_INFO: wLength, wValueLength, wType, the key "VS_VERSION_INFO" in UTF-16 with its NUL,
    // padding to a 4-byte boundary, then the value: VS_FIXEDFILEINFO.
    std::optional<VersionResource> readFixedInfo(std::uint64_t block, std::uint32_t size)
    {
        static constexpr char key[] = "VS_VERSION_INFO";
        const std::uint64_t keyOffset = 6;
        const std::uint64_t valueOffset = (keyOffset + sizeof key * 2 + 3) & ~std::uint64_t(3);
        if (size < valueOffset + kFixedInfoSize)
            return std::nullopt;
        const std::uint16_t length = m_bytes.u16(block);
        const std::uint16_t valueLength = m_bytes.u16(block + 2);
        if (length > size || length < valueOffset + kFixedInfoSize || valueLength < kFixedInfoSize)
            return std::nullopt;
        for (std::size_t i = 0; i < sizeof key; ++i) {
            if (m_bytes.u16(block + keyOffset + 2 * i) != std::uint16_t(key[i]))
                return std::nullopt;
        }
        const std::uint64_t fixed = block + valueOffset;
        if (m_bytes.u32(fixed) != kFixedInfoSignature)
            return std::nullopt;
        VersionResource result;
        result.fileVersion = split(m_bytes.u32(fixed + 8), m_bytes.u32(fixed + 12));
        result.productVersion = split(m_bytes.u32(fixed + 16), m_bytes.u32(fixed + 20));
        return result;
    }

    static FileVersion split(std::uint32_t high, std::uint32_t low)
    {
        return FileVersion {std::uint16_t(high >> 16), std::uint16_t(high & 0xffff), std::uint16_t(low >> 16),
                            std::uint16_t(low & 0xffff)};
    }

    Bytes m_bytes;
    std::vector<Section> m_sections;
    std::uint32_t m_resourceRva = 0;
    std::uint32_t m_resourceSize = 0;
};

} // namespace

std::optional<VersionResource> readVersionResource(ByteSource &source)
{
    PeFile file(source);
    if (!file.readHeaders())
        return std::nullopt;
    const auto version = file.version();
    if (file.failed())
        return std::nullopt;
    return version;
}

std::optional<VersionResource> readVersionResource(std::span<const unsigned char> bytes)
{
    MemorySource source(bytes);
    return readVersionResource(source);
}

} // namespace uninstallers
