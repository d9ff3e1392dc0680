// SPDX-License-Identifier: GPL-3.0-or-later
// InstallLogo and UninstallLogo: check the logo, find the FAT volume, take
// the image's write lock, then rename and copy through mtools on a shadow
// of the volume, and write what changed into the image under the journal.
#include "diskimage/install_logo.h"

#include <algorithm>

#include "diskimage/change_shadow.h"
#include "diskimage/disk_image_error.h"
#include "diskimage/held_image.h"
#include "diskimage/image_container.h"
#include "diskimage/install_journal.h"
#include "diskimage/mtools.h"
#include "diskimage/other_writers.h"
#include "logo/logo_format.h"
#include "platform/binary_file.h"
#include "platform/end_signals_held.h"
#include "platform/io_error.h"
#include "platform/text.h"
#include "slots/bitmap_stuff.h"

namespace glimmerly {
namespace {

// Install and uninstall take one path: the screen name is checked before the image is opened,
// OpenedVolume holds the image, FoundVolume locates the volume through that hold, and the names in
// the root folder decide which backup is made or put back. AllOrNothing then runs the caller's
// steps on a shadow and carries the result into the image. PlanLogoInstall stops once the backup
// name is known. Whatever opening the image had to undo is saved at once, so that both results and
// DiskImageErrors raised later can begin with that note.
constexpr int kMaxNumberedBackups = 99;

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    // Case is ignored so that a listed "logo.sys" counts as LOGO.SYS; missing it would install
    // over the old file without a backup.
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameTextIgnoringCase(n, name); });
}

// NAME.BAK first, then NAME.B01 to NAME.B99: oldest to newest.
std::vector<std::string> BackupNames(const std::string& screenName)
{
    // LOGO.SYS gives LOGO and LOGOW.SYS gives LOGOW, so the three screens never share a backup
    // name. A name without a dot would be taken whole.
    const std::string stem = screenName.substr(0, screenName.find('.'));
    std::vector<std::string> names = {stem + ".BAK"};
    // The zero keeps two digits after the B, which fills the three-character extension FAT allows.
    // The list holds 100 names, and index i above 0 is the backup numbered i.
    for (int i = 1; i <= kMaxNumberedBackups; ++i)
        names.push_back(stem + ".B" + (i < 10 ? "0" : "") + std::to_string(i));
    return names;
}

// Returns the upper-case spelling, which the rest of the code relies on: CheckScreenFile compares
// it exactly, and it is the name written to the volume.
std::string CheckedName(const std::string& name)
{
    const auto screen = ScreenFileName(name);
    if (!screen)
        throw DiskImageError("The file name " + name + " is not one Windows 95 reads: use " + kStartupLogoName + ", " +
                             kWaitScreenName + " or " + kShutdownScreenName);
    return *screen;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path)
{
    const InputFile file(path);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size()));
    file.readAt(0, bytes);
    return bytes;
}

}  // namespace

std::optional<std::string> ScreenFileName(const std::string& name)
{
    const std::string upper = UpperCase(name);
    for (const char* known : {kStartupLogoName, kWaitScreenName, kShutdownScreenName})
        if (upper == known)
            return upper;
    return std::nullopt;
}

// Expects screenName as ScreenFileName returns it. The comparison is exact, so "logo.sys" in lower
// case would be judged by the rules for the still screens.
std::vector<std::string> CheckScreenFile(const std::string& logoPath, const std::string& screenName)
{
    if (screenName == kStartupLogoName) {
        LogoCheck check = CheckLogo(logoPath, LogoCheckLevel::Load);
        if (!check.accepted())
            return check.messages;
        // The count itself is not used. The call stays because going over the pixels is what
        // brings out data that is too short, as an IoError.
        CountColors(*check.slot);
        return {};
    }
    TBitmapStuff slot;
    if (const auto refused = ReadBitmap(logoPath, slot))
        return {*refused, "Sorry, " + ShownName(logoPath) + " is not a 320x400 256-color bitmap for " + screenName};
    // The statuses are compared by order, so each one below stFullSize is refused and stFullSize
    // or anything above it passes.
    if (slot.Status < stFullSize)
        return {"Sorry, " + ShownName(logoPath) + " is not a 320x400 256-color bitmap for " + screenName};
    CountColors(slot);
    return {};
}

namespace {

std::string WithNote(const std::string& note, const std::string& text)
{
    return note.empty() ? text : note + "\n" + text;
}

// The image held, its journal played back, its volume found and checked
// through the held descriptor.
struct OpenedVolume {
    explicit OpenedVolume(const std::string& imagePath) : held(imagePath) {}
    HeldImage held;
    // Holding the image does not fill this. A caller assigns it from FoundVolume before
    // AllOrNothing, which builds both the shadow and its root folder from it.
    FatVolume volume;
};

// The volume to write into, found and checked through the held image.
FatVolume FoundVolume(const OpenedVolume& opened, int partition)
{
    FatVolume volume = FindFatVolume(HeldImageBytes(opened.held.image(), opened.held.path()), partition);
    volume.imageFormat = opened.held.format();
    return volume;
}

// Makes `change` on a shadow of the volume, then writes it into the image
// under the journal with the termination signals held: on a failure, or
// when another program turns out to have the image open for writing, the
// bookkeeping is put back, so the image is as it was.
template <typename Change>
void AllOrNothing(OpenedVolume& opened, const std::string& what, Change change)
{
    ImageWriteLock& image = opened.held.image();
    // Declared ahead of the shadow and the journal, so it is destroyed after them: the signals
    // stay held through the commit or the roll back.
    const EndSignalsHeld signalsHeld;
    // Thrown from here, a refusal reaches the caller as it is, since there is no shadow, no
    // journal and no write yet.
    RefuseBesideOtherWriters(opened.held, WriterCheck::BeforeChange);
    const ChangeShadow shadow(image, opened.volume);
    try {
        // The folder works on the shadow's descriptor, so a failed step has changed the shadow
        // alone and nothing needs to be put back.
        change(FatRootFolder(opened.volume, shadow.fd()));
    } catch (const DiskImageError& failed) {
        throw DiskImageError(std::string(failed.what()) + ". The image is as it was.");
    } catch (const IoError& failed) {
        throw DiskImageError(ShownName(opened.held.path()) + ": " + failed.what() + ". The image is as it was.");
    }
    // Built outside the try below: when the journal cannot be kept the image has not been written,
    // so there is nothing to roll back.
    InstallJournal journal(image, opened.held.path(), opened.held.identity(), what, shadow);
    // Returns the error for the caller to throw, so one place words both outcomes. Only when the
    // roll back fails as well does the message name the journal, which is then still needed.
    const auto putBack = [&](const std::string& reason) {
        try {
            journal.rollBack();
        } catch (const IoError& e) {
            return DiskImageError(reason + ". Putting the image back failed too (" + e.what() + "); the journal " +
                                  ShownName(journal.path()) +
                                  " is kept, and the next install or uninstall puts it back.");
        }
        return DiskImageError(reason + ". The image is as it was.");
    };
    try {
        journal.apply();
        // This has to stand between apply and commit. Another writer found here can still be
        // answered by a roll back; after the commit the journal is gone.
        RefuseBesideOtherWriters(opened.held, WriterCheck::AfterChange);
        journal.commit();
    } catch (const DiskImageError& failed) {
        throw putBack(failed.what());
    } catch (const IoError& failed) {
        // An IoError gets the image's name put in front of it, while a DiskImageError above is
        // passed on in its own words.
        throw putBack(ShownName(opened.held.path()) + ": " + failed.what());
    }
}

// Index into BackupNames of the newest backup present, or -1.
int NewestBackup(const std::vector<std::string>& present, const std::vector<std::string>& backups)
{
    // Searches from the end, so gaps do not matter: with LOGO.BAK and LOGO.B03 present the result
    // is 3. The index is signed because the loop ends by going below 0.
    for (int i = static_cast<int>(backups.size()) - 1; i >= 0; --i)
        if (Contains(present, backups[static_cast<std::size_t>(i)]))
            return i;
    return -1;
}

}  // namespace

std::string LogoInstallResult::message() const
{
    std::string text = fileName + " is written to " + volume.where() + " of " + ShownName(volume.imagePath) + ".";
    if (!backupName.empty())
        text += " The " + fileName + " that was there is kept as " + backupName + ".";
    return WithNote(undone, text);
}

std::string LogoUninstallResult::message() const
{
    if (!restoredFrom.empty())
        return WithNote(undone, restoredFrom + " is put back as " + fileName + " on " + volume.where() + " of " +
                                    ShownName(volume.imagePath) + ".");
    return WithNote(undone, fileName + " is removed from " + volume.where() + " of " + ShownName(volume.imagePath) +
                                "; there was no backup of it, so Windows shows its own screen again.");
}

LogoInstallPlan PlanLogoInstall(const std::string& imagePath, const LogoInstallOptions& options)
{
    const std::string name = CheckedName(options.name);
    // Opened outside the try: if this throws, there is no note yet to put before the message.
    OpenedVolume opened(imagePath);
    LogoInstallPlan plan;
    plan.undone = opened.held.undone();
    try {
        plan.volume = FoundVolume(opened, options.partition);
        const FatRootFolder folder(plan.volume, opened.held.image());
        const std::vector<std::string> present = folder.names();
        if (Contains(present, name)) {
            const std::vector<std::string> backups = BackupNames(name);
            // With no backup this is -1, so the next name is index 0, LOGO.BAK. With LOGO.B03 it
            // is 3, so the next is LOGO.B04, even if LOGO.B01 is free.
            const int newest = NewestBackup(present, backups);
            // With every backup name taken the install refuses; the question
            // has nothing to announce then.
            if (newest + 1 < static_cast<int>(backups.size()))
                plan.backupName = backups[static_cast<std::size_t>(newest + 1)];
        }
    } catch (const DiskImageError& e) {
        throw DiskImageError(WithNote(plan.undone, e.what()));
    }
    return plan;
}

LogoInstallResult InstallLogo(const std::string& logoPath, const std::string& imagePath,
                              const LogoInstallOptions& options)
{
    const std::string name = CheckedName(options.name);
    if (const auto refused = CheckScreenFile(logoPath, name); !refused.empty()) {
        std::string text;
        for (const std::string& m : refused)
            text += (text.empty() ? "" : "\n") + m;
        throw DiskImageError(text);
    }
    // Read into memory before the image is opened, so a logo that cannot be read fails while the
    // image is untouched.
    const std::vector<std::uint8_t> logo = ReadWholeFile(logoPath);
    OpenedVolume opened(imagePath);
    LogoInstallResult result;
    result.undone = opened.held.undone();
    try {
        // AllOrNothing works from the copy in opened; the one in result is for the messages and
        // for the caller.
        opened.volume = FoundVolume(opened, options.partition);
        result.volume = opened.volume;
        result.fileName = name;
        const FatRootFolder folder(result.volume, opened.held.image());

        const std::vector<std::string> present = folder.names();
        const bool replacing = Contains(present, name);
        if (replacing) {
            const std::vector<std::string> backups = BackupNames(name);
            const int newest = NewestBackup(present, backups);
            // LOGO.B99 has index 99, and 99 + 1 reaches the 100 names there are. The refusal comes
            // before the shadow is made, and older gaps are not reused.
            if (newest + 1 >= static_cast<int>(backups.size()))
                throw DiskImageError(ShownName(imagePath) + " already keeps " + backups.back() +
                                     ", the last backup of " + name + " there can be, on " + result.volume.where() +
                                     "; delete or move some of the backups first. Nothing was written.");
            result.backupName = backups[static_cast<std::size_t>(newest + 1)];
        }
        // On the shadow no step is seen half made, so the file is written
        // under its own name once the old one is out of the way.
        AllOrNothing(opened, "install of " + name, [&](const FatRootFolder& shadow) {
            if (replacing)
                shadow.rename(name, result.backupName);
            shadow.copyIn(logo, name, name);
        });
    } catch (const DiskImageError& e) {
        throw DiskImageError(WithNote(result.undone, e.what()));
    }
    return result;
}

LogoUninstallResult UninstallLogo(const std::string& imagePath, const LogoInstallOptions& options)
{
    LogoUninstallResult result;
    result.fileName = CheckedName(options.name);
    OpenedVolume opened(imagePath);
    result.undone = opened.held.undone();
    try {
        opened.volume = FoundVolume(opened, options.partition);
        result.volume = opened.volume;
        const FatRootFolder folder(result.volume, opened.held.image());

        const std::vector<std::string> present = folder.names();
        const std::vector<std::string> backups = BackupNames(result.fileName);
        const int newest = NewestBackup(present, backups);
        if (newest >= 0)
            result.restoredFrom = backups[static_cast<std::size_t>(newest)];
        // A missing file is no error while a backup exists: the backup is then simply renamed into
        // place.
        const bool installed = Contains(present, result.fileName);
        if (!installed && result.restoredFrom.empty())
            throw DiskImageError("There is no " + result.fileName + " on " + result.volume.where() + " of " +
                                 ShownName(imagePath) + ", and no backup of it to put back");
        // The removal comes first because the backup takes over the same name. The backup is
        // renamed, not copied, so repeated uninstalls step back: with LOGO.BAK and LOGO.B01 the
        // first restores LOGO.B01, the second LOGO.BAK, the third only removes LOGO.SYS.
        AllOrNothing(opened, "uninstall of " + result.fileName, [&](const FatRootFolder& shadow) {
            if (installed)
                shadow.remove(result.fileName);
            if (!result.restoredFrom.empty())
                shadow.rename(result.restoredFrom, result.fileName);
        });
    } catch (const DiskImageError& e) {
        throw DiskImageError(WithNote(result.undone, e.what()));
    }
    return result;
}

}  // namespace glimmerly
