/*
 * Removes the provider in a fixed order: check the creator id, ask, delete the icon file and the
 * object key, then the vendor key, then the object key under each partnership, and report last.
 * Every registry step runs whatever the earlier ones returned. Their results are folded into one
 * flag, which picks the error message or the success message.
 */
#include "ProviderUninstaller.h"

#include "CommandLine.h"

#include <algorithm>

namespace uninstallers {

namespace {
// This is readText's limit, so a DefaultIcon text of 500 characters or more is not read; its file
// then stays, though the key is still deleted.
constexpr std::size_t kTextBufferChars = 500;
const std::wstring kObjects = L"Services\\Synchronization\\Objects";
} // namespace

int removeProvider(const std::vector<std::wstring> &args, SystemAccess &system, Messages &messages,
                   const std::wstring &caption)
{
    const CommandLine options = CommandLine::parse(args);
    // An invalid id stops everything before the question; an id that is not given at all falls
    // back to ZELK.
    if (options.creatorIdGiven && !isValidCreatorId(options.creatorId)) {
        messages.show(MessageKind::Error, invalidCreatorIdMessage(), caption);
        return ExitCode::Failed;
    }
    const std::wstring name = options.creatorIdGiven ? options.creatorId : std::wstring(L"ZELK");
    const std::wstring objectKey = L"ZELK_" + name;

    // -silent skips this question and the success message, but an error is still shown.
    if (!options.silent
        && !messages.show(MessageKind::Question,
                          L"Are you sure you want to remove the " + name + L" ActiveSync provider?", caption))
        return ExitCode::Declined;

    // Each step goes on whatever the one before it did. A key that is missing was removed before; one that
    // stays for another reason (access denied) is reported instead of success.
    bool allRemoved = true;
    const auto removed = [&allRemoved](long result) {
        if (result != Result::Success && result != Result::FileNotFound)
            allRemoved = false;
    };

    const std::wstring object = L"SOFTWARE\\MicroSoft\\Windows CE Services\\" + kObjects + L"\\" + objectKey;
    std::wstring icon;
    if (system.openKey(Root::LocalMachine, object, true) == Result::Success
        && system.readText(Root::LocalMachine, object, L"DefaultIcon", kTextBufferChars, &icon)
            == Result::Success) {
        // "file,index": the file is the part before the first comma. A file that stays is passed over.
        icon.erase(std::min(icon.find(L','), icon.size()));
        if (!icon.empty())
            system.deleteFile(icon);
    }
    removed(system.deleteKey(Root::LocalMachine, object));
    removed(system.deleteKey(Root::CurrentUser, L"SOFTWARE\\ZELKsoft\\ActiveSync\\Application" + name));

    const std::wstring partners = L"SOFTWARE\\MicroSoft\\Windows CE Services\\Partners";
    // A missing Partners key counts as removed, and no partnership is then walked.
    const long opened = system.openKey(Root::CurrentUser, partners, true);
    removed(opened);
    if (opened == Result::Success) {
        std::wstring partnership;
        // Only keys below each partnership are deleted, so the partnership subkeys keep their
        // indices. The walk ends at the first index that does not succeed, normally the one past
        // the last subkey.
        for (unsigned i = 0;
             system.enumSubkey(Root::CurrentUser, partners, i, &partnership) == Result::Success; ++i) {
            removed(system.deleteKey(Root::CurrentUser,
                                     partners + L"\\" + partnership + L"\\" + kObjects + L"\\" + objectKey));
        }
    }

    if (!allRemoved) {
        messages.show(MessageKind::Error,
                      L"Unable to remove the " + name + L" ActiveSync provider registry keys", caption);
        return ExitCode::Failed;
    }
    if (!options.silent)
        messages.show(MessageKind::Information, L"The " + name + L" ActiveSync provider has been removed.",
                      caption);
    return ExitCode::Done;
}

} // namespace uninstallers
