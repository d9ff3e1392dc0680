// SPDX-License-Identifier: GPL-3.0-or-later
// InstallLogo and UninstallLogo: check the logo, find the FAT volume, take
// the image's write lock, then rename and copy through mtools.
#include "diskimage/install_logo.h"

#include <algorithm>

#include "diskimage/disk_image_error.h"
#include "diskimage/held_image.h"
#include "diskimage/mtools.h"
#include "logo/logo_format.h"
#include "platform/text.h"
#include "slots/bitmap_stuff.h"

namespace glimmerly {
namespace {

constexpr int kMaxNumberedBackups = 99;

bool Contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameTextIgnoringCase(n, name); });
}

// NAME.BAK first, then NAME.B01 to NAME.B99: oldest to newest.
std::vector<std::string> BackupNames(const std::string& screenName)
{
    const std::string stem = screenName.substr(0, screenName.find('.'));
    std::vector<std::string> names = {stem + ".BAK"};
    for (int i = 1; i <= kMaxNumberedBackups; ++i)
        names.push_back(stem + ".B" + (i < 10 ? "0" : "") + std::to_string(i));
    return names;
}

std::string CheckedName(const std::string& name)
{
    const auto screen = ScreenFileName(name);
    if (!screen)
        throw DiskImageError("The file name " + name + " is not one Windows 95 reads: use " + kStartupLogoName + ", " +
                             kWaitScreenName + " or " + kShutdownScreenName);
    return *screen;
}

// A local path mcopy cannot mistake for a drive ("c:logo.sys") or an option.
std::string LocalArgument(const std::string& path) { return path.starts_with("/") ? path : "./" + path; }

}  // namespace

std::optional<std::string> ScreenFileName(const std::string& name)
{
    const std::string upper = UpperCase(name);
    for (const char* known : {kStartupLogoName, kWaitScreenName, kShutdownScreenName})
        if (upper == known)
            return upper;
    return std::nullopt;
}

std::vector<std::string> CheckScreenFile(const std::string& logoPath, const std::string& screenName)
{
    if (screenName == kStartupLogoName) {
        LogoCheck check = CheckLogo(logoPath, LogoCheckLevel::Load);
        if (!check.accepted())
            return check.messages;
        CountColors(*check.slot);
        return {};
    }
    TBitmapStuff slot;
    if (const auto refused = ReadBitmap(logoPath, slot))
        return {*refused, "Sorry, " + logoPath + " is not a 320x400 256-color bitmap for " + screenName};
    if (slot.Status < stFullSize)
        return {"Sorry, " + logoPath + " is not a 320x400 256-color bitmap for " + screenName};
    CountColors(slot);
    return {};
}

std::string LogoInstallResult::message() const
{
    std::string text = fileName + " is written to " + volume.where() + " of " + volume.imagePath + ".";
    if (!backupName.empty())
        text += " The " + fileName + " that was there is kept as " + backupName + ".";
    return text;
}

std::string LogoUninstallResult::message() const
{
    if (!restoredFrom.empty())
        return restoredFrom + " is put back as " + fileName + " on " + volume.where() + " of " + volume.imagePath + ".";
    return fileName + " is removed from " + volume.where() + " of " + volume.imagePath +
           "; there was no backup of it, so Windows shows its own screen again.";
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
    LogoInstallResult result;
    result.volume = FindFatVolume(imagePath, options.partition);
    result.fileName = name;
    const HeldImage held(imagePath);
    const FatRootFolder folder(result.volume);

    const std::vector<std::string> present = folder.names();
    if (Contains(present, name)) {
        for (const std::string& candidate : BackupNames(name)) {
            if (!Contains(present, candidate)) {
                result.backupName = candidate;
                break;
            }
        }
        if (result.backupName.empty())
            throw DiskImageError(imagePath + " already keeps " + std::to_string(kMaxNumberedBackups + 1) +
                                 " backups of " + name + " on " + result.volume.where() +
                                 "; delete some of them first");
        folder.rename(name, result.backupName);
    }
    try {
        folder.copyIn(LocalArgument(logoPath), name);
    } catch (const DiskImageError& copyFailed) {
        if (result.backupName.empty())
            throw DiskImageError(std::string(copyFailed.what()) + ". The image is as it was.");
        try {
            folder.rename(result.backupName, name);
        } catch (const DiskImageError& renameFailed) {
            throw DiskImageError(std::string(copyFailed.what()) + ". The old " + name + " is kept as " +
                                 result.backupName + " (" + renameFailed.what() + ").");
        }
        throw DiskImageError(std::string(copyFailed.what()) + ". The image is as it was.");
    }
    return result;
}

LogoUninstallResult UninstallLogo(const std::string& imagePath, const LogoInstallOptions& options)
{
    LogoUninstallResult result;
    result.fileName = CheckedName(options.name);
    result.volume = FindFatVolume(imagePath, options.partition);
    const HeldImage held(imagePath);
    const FatRootFolder folder(result.volume);

    const std::vector<std::string> present = folder.names();
    const std::vector<std::string> backups = BackupNames(result.fileName);
    for (auto it = backups.rbegin(); it != backups.rend(); ++it) {
        if (Contains(present, *it)) {
            result.restoredFrom = *it;
            break;
        }
    }
    const bool installed = Contains(present, result.fileName);
    if (!installed && result.restoredFrom.empty())
        throw DiskImageError("There is no " + result.fileName + " on " + result.volume.where() + " of " + imagePath +
                             ", and no backup of it to put back");
    if (installed)
        folder.remove(result.fileName);
    if (!result.restoredFrom.empty())
        folder.rename(result.restoredFrom, result.fileName);
    return result;
}

}  // namespace glimmerly
