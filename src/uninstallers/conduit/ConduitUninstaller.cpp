/*
 * Removes a conduit's HotSync registration for the current user. removeConduit checks the creator
 * code, locates the HotSync folder and asks before changing anything; then it deletes the library
 * and removes either the single "Application" + name key or the numbered slot whose Creator
 * matches. ConduitRemoval holds the system, the messages, the caption and the silent flag that
 * every step shares, and its steps return the ExitCode values that removeConduit passes on. A
 * numbered slot is moved by reading the whole key tree into a KeyCopy and writing it back under
 * the new number.
 */
#include "ConduitUninstaller.h"

#include "CommandLine.h"

#include <optional>
#include <utility>
#include <vector>

namespace uninstallers {

namespace {

// settingsRoot tries these in this order, and the first one that opens with full access is used
// for every later key.
const wchar_t *const kSettingsRoots[]
    = {L"Software\\U.S. Robotics\\Pilot Desktop", L"Software\\Palm Computing\\Pilot Desktop"};
// Passed to readText as the buffer size: a Path of 512 characters or more does not fit with its
// NUL, gives MoreData, and the folder counts as unregistered.
constexpr std::size_t kPathBufferChars = 512;
// Only Application0 to Application199 are searched and compacted; nothing numbered 200 or above is
// ever looked at.
constexpr unsigned kSlotCount = 200;

// The values of a numbered slot, in the order they are copied.
enum class Kind { Text, Number };
// optional marks a value that isWholeSlot does not require; name is matched against value names
// without regard to ASCII case.
struct SlotValue
{
    const wchar_t *name;
    Kind kind;
    bool optional;
};
// isWholeSlot requires the nine mandatory entries, with texts as REG_SZ and numbers as 4-byte
// REG_DWORD; OutputDirectory and DateFormat may be absent or of another type.
const SlotValue kSlotValues[] = {
    {L"Conduit", Kind::Text, false},     {L"Creator", Kind::Number, false},
    {L"Remote0", Kind::Text, false},     {L"Directory", Kind::Text, false},
    {L"File0", Kind::Text, false},       {L"Integrate", Kind::Number, false},
    {L"Module", Kind::Text, false},      {L"Name", Kind::Text, false},
    {L"Priority", Kind::Number, false},  {L"OutputDirectory", Kind::Text, true},
    {L"DateFormat", Kind::Number, true},
};

constexpr std::uint32_t kRegSz = 1;
constexpr std::uint32_t kRegDword = 4;
// Registry keys lie at most this many levels deep; a deeper tree is no slot we could write back.
constexpr unsigned kMaxDepth = 512;

// Only ASCII a to z are folded, so other letters must match exactly; names of different lengths
// never match.
bool sameName(const std::wstring &a, const std::wstring &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](wchar_t c) { return c >= L'a' && c <= L'z' ? wchar_t(c - L'a' + L'A') : c; };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

// A key as it stands: every value with its type and bytes, and every subkey, in the order enumerated.
struct KeyCopy
{
    std::wstring name;
    std::vector<std::pair<std::wstring, RawValue>> values;
    std::vector<KeyCopy> subkeys;

    // Returns the first value whose name matches, or nullptr. The pointer points into values and
    // stays valid only while that vector is unchanged.
    const RawValue *value(const std::wstring &name) const
    {
        for (const auto &entry : values) {
            if (sameName(entry.first, name))
                return &entry.second;
        }
        return nullptr;
    }
};

class ConduitRemoval
{
public:
    ConduitRemoval(SystemAccess &system, Messages &messages, const std::wstring &caption, bool silent)
        : m_system(system)
        , m_messages(messages)
        , m_caption(caption)
        , m_silent(silent)
    {
    }

    // Errors are shown even when silent, and each one turns into ExitCode::Failed for the caller
    // to return.
    int error(const std::wstring &text)
    {
        m_messages.show(MessageKind::Error, text, m_caption);
        return ExitCode::Failed;
    }
    // A silent run suppresses the message but still reports Done.
    int information(const std::wstring &text)
    {
        if (!m_silent)
            m_messages.show(MessageKind::Information, text, m_caption);
        return ExitCode::Done;
    }
    // Questions are shown whatever m_silent says; the caller skips ask in a silent run.
    bool ask(const std::wstring &text) { return m_messages.show(MessageKind::Question, text, m_caption); }

    // The first settings root that opens with full access; nothing when neither does.
    std::optional<std::wstring> settingsRoot()
    {
        for (const wchar_t *root : kSettingsRoots) {
            if (m_system.openKey(Root::CurrentUser, root, true) == Result::Success)
                return std::wstring(root);
        }
        return std::nullopt;
    }

    // The HotSync folder without trailing separators, blanks and quotes; empty when it is not registered.
    std::wstring hotSyncFolder()
    {
        const auto root = settingsRoot();
        std::wstring path;
        if (!root
            || m_system.readText(Root::CurrentUser, *root + L"\\Core", L"Path", kPathBufferChars, &path)
                != Result::Success)
            return std::wstring();
        // Trailing backslashes, blanks, tabs, line ends, quotes and the local separator are
        // stripped, so a Path of C:\Palm\" becomes C:\Palm.
        const std::size_t end = path.find_last_not_of(std::wstring(L"\\ \t\r\n\"") + kPathSeparator);
        // end + 1 keeps the last wanted character. npos means every character was stripped, which
        // leaves an empty path that callers treat as unregistered.
        path.erase(end == std::wstring::npos ? 0 : end + 1);
        return path;
    }

    // folder: the HotSync folder, not empty.
    int deleteLibrary(const std::wstring &folder)
    {
        const std::wstring library = folder + kPathSeparator + L"Zelkcn20.dll";
        // Only AccessDenied stops the removal; any other result, FileNotFound included, lets it go
        // on.
        const long result = m_system.deleteFile(library);
        if (result == Result::AccessDenied) {
            return error(L"Unable to delete " + library + L", error " + std::to_wstring(result) + L"\r\n\nIf "
                         + library + L" is set to read-only, please change it to read-write.");
        }
        return ExitCode::Done; // a missing library is no failure
    }

    int removeSingleKey(const std::wstring &root, const std::wstring &name)
    {
        // The name follows "Application" with no separator: ZELK gives root\ApplicationZELK.
        const std::wstring key = root + L"\\Application" + name;
        const long opened = m_system.openKey(Root::CurrentUser, key, true);
        // An absent key still ends in Done with a message. Any other open failure, or a failed
        // delete, ends in Failed.
        if (opened == Result::FileNotFound)
            return information(L"The " + name + L" conduit registry keys have already been removed");
        if (opened != Result::Success || m_system.deleteKey(Root::CurrentUser, key) != Result::Success)
            return error(L"Unable to remove the " + name + L" conduit registry keys");
        return information(L"The " + name + L" conduit has been removed.");
    }

    std::wstring slot(const std::wstring &root, unsigned i) const
    {
        return root + L"\\Application" + std::to_wstring(i);
    }
    // The slot is opened read-only just to test that it exists. A slot that exists but cannot be
    // opened counts as absent and ends the run of slots.
    bool slotExists(const std::wstring &root, unsigned i)
    {
        return m_system.openKey(Root::CurrentUser, slot(root, i), false) == Result::Success;
    }

    // The whole key: the slot belongs to another program, which may keep more than the named values.
    bool readTree(const std::wstring &key, KeyCopy *copy, unsigned depth = 0)
    {
        // Beyond kMaxDepth the tree counts as uncopyable, and the false result travels up through
        // every caller.
        if (depth > kMaxDepth)
            return false;
        // Values are enumerated by index until NoMoreItems. Any other result, or a failed read,
        // abandons the whole copy rather than keep part of the key.
        for (unsigned i = 0;; ++i) {
            std::wstring name;
            const long result = m_system.enumValue(Root::CurrentUser, key, i, &name);
            if (result == Result::NoMoreItems)
                break;
            RawValue value;
            if (result != Result::Success
                || m_system.readValue(Root::CurrentUser, key, name, &value) != Result::Success)
                return false;
            copy->values.emplace_back(name, std::move(value));
        }
        for (unsigned i = 0;; ++i) {
            std::wstring name;
            const long result = m_system.enumSubkey(Root::CurrentUser, key, i, &name);
            if (result == Result::NoMoreItems)
                break;
            if (result != Result::Success)
                return false;
            // The child is added first and then filled through back(). The reference stays valid
            // because the recursion only grows the child's own vectors, not copy->subkeys.
            copy->subkeys.push_back(KeyCopy {name, {}, {}});
            if (!readTree(key + L"\\" + name, &copy->subkeys.back(), depth + 1))
                return false;
        }
        return true;
    }

    // Every mandatory value of a slot is there with its type.
    static bool isWholeSlot(const KeyCopy &copy)
    {
        for (const SlotValue &named : kSlotValues) {
            const RawValue *value = copy.value(named.name);
            // A value fits only with the exact type, and a number also needs exactly 4 bytes of
            // data.
            const bool fits = value
                && (named.kind == Kind::Text ? value->type == kRegSz
                                             : value->type == kRegDword && value->data.size() == 4);
            if (!fits && !named.optional)
                return false;
        }
        return true;
    }

    bool writeTree(const std::wstring &key, const KeyCopy &copy)
    {
        // The key is created first, then its values in their stored order, then each subkey
        // recursively. The first call that fails ends the copy with false.
        if (m_system.createKey(Root::CurrentUser, key) != Result::Success)
            return false;
        for (const auto &[name, value] : copy.values) {
            if (m_system.writeValue(Root::CurrentUser, key, name, value) != Result::Success)
                return false;
        }
        for (const KeyCopy &subkey : copy.subkeys) {
            if (!writeTree(key + L"\\" + subkey.name, subkey))
                return false;
        }
        return true;
    }

    int removeNumberedSlot(const std::wstring &root, std::uint32_t creator, const std::wstring &name)
    {
        // The search ends at the first slot whose Creator equals creator. An absent slot earlier
        // in the run means ours is not registered, because the slots are numbered without gaps.
        unsigned i = 0;
        for (;; ++i) {
            if (i == kSlotCount) {
                // Shown even when silent: two hundred slots without ours is worth telling.
                m_messages.show(MessageKind::Information, L"Gaveup looking for the ZELK conduit registry key",
                                m_caption);
                return ExitCode::Done;
            }
            if (!slotExists(root, i))
                return information(L"There is no ZELK conduit registry key to remove");
            std::uint32_t code = 0;
            // A slot whose Creator is absent or is not a 4-byte REG_DWORD is passed over like the
            // slot of another conduit.
            if (m_system.readNumber(Root::CurrentUser, slot(root, i), L"Creator", &code) == Result::Success
                && code == creator)
                break;
        }

        // last is the final slot of the consecutive run. With slots 0 to 5 and ours at 2, last is
        // 5: slot 5 is copied into 2 and then deleted, which leaves 0 to 4.
        unsigned last = i;
        while (last + 1 < kSlotCount && slotExists(root, last + 1))
            ++last;
        // The last slot is read whole before anything is deleted: a slot that cannot be copied must not
        // leave a gap, which would hide every conduit after it from HotSync.
        KeyCopy lastSlot;
        if (last != i && (!readTree(slot(root, last), &lastSlot) || !isWholeSlot(lastSlot)))
            return error(L"Unable to copy the last conduit registry key");

        // The steps run in this order: delete our slot, write the copy under its number, then
        // delete the last slot, so the run stays without a gap.
        if (m_system.deleteKey(Root::CurrentUser, slot(root, i)) != Result::Success)
            return error(L"Unable to remove the ZELK conduit registry keys");
        // When our slot is the last one, deleting it leaves no gap and nothing is moved.
        if (last != i) {
            if (!writeTree(slot(root, i), lastSlot))
                return error(L"Unable to copy the last conduit registry key");
            if (m_system.deleteKey(Root::CurrentUser, slot(root, last)) != Result::Success)
                return error(L"Unable to remove the last conduit registry key");
        }
        return information(L"The " + name + L" conduit has been removed.");
    }

private:
    SystemAccess &m_system;
    Messages &m_messages;
    std::wstring m_caption;
    bool m_silent;
};

} // namespace

// The steps run in this order: check the creator code, find the folder (unless -keepdll), ask,
// delete the library, read HotSync.exe's version, then remove the registry entry.
int removeConduit(const std::vector<std::wstring> &args, SystemAccess &system, Messages &messages,
                  const std::wstring &caption)
{
    const CommandLine options = CommandLine::parse(args);
    ConduitRemoval removal(system, messages, caption, options.silent);
    // Refused before anything changes.
    if (options.creatorIdGiven && !isValidCreatorId(options.creatorId))
        return removal.error(invalidCreatorIdMessage());

    // Without an id, ZELK is used. Its packed form is compared with the Creator number of each
    // numbered slot.
    const std::wstring name = options.creatorIdGiven ? options.creatorId : std::wstring(L"ZELK");
    const std::uint32_t creator = packCreatorId(name);

    // Nothing changes before the answer: a No must leave HotSync with its conduit whole, library and all.
    std::wstring libraryFolder;
    if (!options.keepDll) {
        libraryFolder = removal.hotSyncFolder();
        if (libraryFolder.empty())
            return removal.error(L"Unable to locate the PalmPilot install directory");
    }
    // A silent run skips the question and goes on as if the answer were Yes.
    if (!options.silent && !removal.ask(L"Are you sure you want to remove the " + name + L" conduit?"))
        return ExitCode::Declined;

    if (!options.keepDll) {
        const int deleted = removal.deleteLibrary(libraryFolder);
        if (deleted != ExitCode::Done)
            return deleted;
    }

    // The folder is looked up again even when -keepdll skipped the first lookup, because
    // HotSync.exe's version decides which registry layout to remove.
    const std::wstring folder = removal.hotSyncFolder();
    if (folder.empty())
        return removal.error(L"Unable to locate the PalmPilot install directory");
    FileVersion version;
    // When the version cannot be read, identified is false and the numbered slots are used, just
    // as for versions below 2.
    const bool identified = system.productVersion(folder + kPathSeparator + L"HotSync.exe", &version);

    const auto root = removal.settingsRoot();
    if (!root)
        return removal.error(L"Unable to get the PalmPilot registry key");
    if (identified && version.major >= 2)
        return removal.removeSingleKey(*root, name);
    return removal.removeNumberedSlot(*root, creator, name);
}

} // namespace uninstallers
