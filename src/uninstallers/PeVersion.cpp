#include "PeVersion.h"

#include <algorithm>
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

    std::uint64_t size() const { return m_size; }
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

// VS_VERSION_INFO: wLength, wValueLength, wType, the key "VS_VERSION_INFO" in UTF-16 with its NUL, padding to
// a 4-byte boundary, then the value: VS_FIXEDFILEINFO.
constexpr char kVersionKey[] = "VS_VERSION_INFO";
constexpr std::uint64_t kVersionKeyOffset = 6;
constexpr std::uint64_t kFixedInfoOffset
    = (kVersionKeyOffset + sizeof kVersionKey * 2 + 3) & ~std::uint64_t(3);
constexpr std::uint64_t kVersionBlockStart = kFixedInfoOffset + kFixedInfoSize;

std::uint16_t u16At(std::span<const unsigned char> bytes, std::uint64_t at)
{
    return std::uint16_t(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t u32At(std::span<const unsigned char> bytes, std::uint64_t at)
{
    return std::uint32_t(u16At(bytes, at)) | (std::uint32_t(u16At(bytes, at + 2)) << 16);
}

FileVersion split(std::uint32_t high, std::uint32_t low)
{
    return FileVersion {std::uint16_t(high >> 16), std::uint16_t(high & 0xffff), std::uint16_t(low >> 16),
                        std::uint16_t(low & 0xffff)};
}

struct Section
{
    std::uint32_t virtualAddress;
    std::uint32_t virtualSize;
    std::uint32_t rawSize;
    std::uint32_t rawOffset;
    std::uint32_t characteristics;
};

// IMAGE_SCN_MEM_EXECUTE, _READ and _WRITE: a section with none of them cannot be read.
constexpr std::uint32_t kSectionAccessible = 0xe0000000;

std::uint64_t alignUp(std::uint64_t n, std::uint64_t alignment)
{
    return (n + alignment - 1) & ~(alignment - 1);
}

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
        // The machines the system maps programs of, resources only or not.
        const std::uint16_t machine = m_bytes.u16(pe + 4);
        if (machine != 0x14c && machine != 0x8664 && machine != 0x1c4 && machine != 0xaa64
            && machine != 0x200)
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
        for (std::size_t s = 0; s < raw.size(); s += 40) {
            m_sections.push_back(
                Section {field(s + 12), field(s + 8), field(s + 16), field(s + 20), field(s + 36)});
        }
        return imageLayoutHolds(optional);
    }

    bool failed() const { return m_bytes.failed(); }

    // The layout the system requires before it maps a program at all: sections at page boundaries after the
    // headers' page, in ascending order without overlap, inside the image's size, each with its data starting
    // inside the file (the missing tail of a cut file maps as zeros).
    bool imageLayoutHolds(std::uint64_t optional)
    {
        constexpr std::uint64_t page = 0x1000;
        const std::uint64_t imageSize = m_bytes.u32(optional + 56);
        std::uint64_t end = page; // the headers' page
        for (const Section &section : m_sections) {
            if (section.virtualAddress % page != 0 || section.virtualAddress < end)
                return false;
            if (section.rawSize != 0 && section.rawOffset >= m_bytes.size())
                return false;
            end = alignUp(
                std::uint64_t(section.virtualAddress) + std::max(section.virtualSize, section.rawSize), page);
        }
        return end <= alignUp(imageSize, page);
    }

    // The section whose image holds length bytes at rva, as the system maps it: the section's data from the
    // file, then zeros up to its size in memory (its VirtualSize or raw size, whichever is larger).
    const Section *sectionOf(std::uint64_t rva, std::uint64_t length) const
    {
        for (const Section &section : m_sections) {
            if (rva < section.virtualAddress)
                continue;
            const std::uint64_t inSection = rva - section.virtualAddress;
            const std::uint64_t mapped = std::max(section.virtualSize, section.rawSize);
            if (inSection < mapped && length <= mapped - inSection)
                return &section;
        }
        return nullptr;
    }

    // length bytes of the mapped image at rva; bytes past the section's data, or past the end of a cut file,
    // read as the zeros the system maps there. False when no section holds them all.
    bool readImage(std::uint64_t rva, std::size_t length, unsigned char *out)
    {
        const Section *section = sectionOf(rva, length);
        if (!section)
            return false;
        std::memset(out, 0, length);
        const std::uint64_t inSection = rva - section->virtualAddress;
        if (inSection >= section->rawSize)
            return true;
        const std::uint64_t offset = std::uint64_t(section->rawOffset) + inSection;
        std::uint64_t available = std::min<std::uint64_t>(length, section->rawSize - inSection);
        available = offset >= m_bytes.size() ? 0 : std::min(available, m_bytes.size() - offset);
        return available == 0 || m_bytes.read(offset, std::size_t(available), out);
    }
    std::uint16_t image16(std::uint64_t rva)
    {
        unsigned char b[2] = {};
        readImage(rva, 2, b);
        return std::uint16_t(b[0] | (b[1] << 8));
    }
    std::uint32_t image32(std::uint64_t rva)
    {
        return std::uint32_t(image16(rva)) | (std::uint32_t(image16(rva + 2)) << 16);
    }

    // The entry of a resource directory (an offset within the resource data) that has the numeric id, or the
    // first entry when id is empty. Returns its OffsetToData field. Numbered entries are found as the system
    // finds them: by a binary search of the entries after the named ones, which the linker sorts by number.
    std::optional<std::uint32_t> findEntry(std::uint32_t directory, std::optional<std::uint32_t> id)
    {
        const auto dir = resourceOffset(directory, 16);
        if (!dir)
            return std::nullopt;
        const std::uint32_t named = image16(*dir + 12);
        const std::uint32_t numbered = image16(*dir + 14);
        const auto entries = resourceOffset(directory + 16, std::uint64_t(named + numbered) * 8);
        if (!entries || named + numbered == 0)
            return std::nullopt;
        if (!id)
            return image32(*entries + 4);
        std::int64_t low = named;
        std::int64_t high = std::int64_t(named) + numbered - 1;
        while (low <= high) {
            const std::int64_t middle = (low + high) / 2;
            const std::uint64_t entry = *entries + std::uint64_t(middle) * 8;
            const std::uint32_t number = image32(entry) & 0xffff;
            if (number == *id)
                return image32(entry + 4);
            if (number > *id)
                high = middle - 1;
            else
                low = middle + 1;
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
        const std::uint32_t dataRva = image32(*dataEntry);
        const std::uint32_t dataSize = image32(*dataEntry + 4);
        if (!sectionOf(dataRva, dataSize))
            return std::nullopt;
        return readFixedInfo(dataRva, dataSize);
    }

private:
    // The address of an offset within the resource data, checked against the directory's size and the image.
    std::optional<std::uint64_t> resourceOffset(std::uint64_t offset, std::uint64_t length)
    {
        if (offset > m_resourceSize || length > m_resourceSize - offset)
            return std::nullopt;
        const std::uint64_t rva = m_resourceRva + offset;
        const Section *section = sectionOf(rva, length);
        if (!section || !(section->characteristics & kSectionAccessible))
            return std::nullopt;
        return rva;
    }

    // The resource's first bytes, enough for the checks of parseVersionBlock.
    std::optional<VersionResource> readFixedInfo(std::uint64_t blockRva, std::uint32_t size)
    {
        std::vector<unsigned char> start(std::min<std::uint64_t>(size, kVersionBlockStart));
        if (!readImage(blockRva, start.size(), start.data()))
            return std::nullopt;
        return parseVersionBlock(start, size);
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

std::optional<VersionResource> parseVersionBlock(std::span<const unsigned char> start,
                                                 std::uint64_t resourceSize)
{
    if (resourceSize < kVersionBlockStart || start.size() < kVersionBlockStart)
        return std::nullopt;
    const std::uint16_t length = u16At(start, 0);
    const std::uint16_t valueLength = u16At(start, 2);
    if (length > resourceSize || length < kVersionBlockStart || valueLength < kFixedInfoSize)
        return std::nullopt;
    for (std::size_t i = 0; i < sizeof kVersionKey; ++i) {
        if (u16At(start, kVersionKeyOffset + 2 * i) != std::uint16_t(kVersionKey[i]))
            return std::nullopt;
    }
    if (u32At(start, kFixedInfoOffset) != kFixedInfoSignature)
        return std::nullopt;
    VersionResource result;
    result.fileVersion = split(u32At(start, kFixedInfoOffset + 8), u32At(start, kFixedInfoOffset + 12));
    result.productVersion = split(u32At(start, kFixedInfoOffset + 16), u32At(start, kFixedInfoOffset + 20));
    return result;
}

std::optional<VersionResource> readVersionResource(std::span<const unsigned char> bytes)
{
    MemorySource source(bytes);
    return readVersionResource(source);
}

} // namespace uninstallers
