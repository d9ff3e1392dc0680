// SPDX-License-Identifier: GPL-3.0-or-later
// Installing a logo into the root folder of a disk image's FAT file system,
// keeping the file it replaces as a backup, and putting that backup back.
// Each call either completes or throws DiskImageError with the message to
// show (IoError when the logo or the image cannot be read at all).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "diskimage/fat_volume.h"

namespace glimmerly {

// The three screens Windows 95 reads from C:\: the animated start-up logo
// and the two still ones ("please wait" and "it is now safe").
constexpr const char* kStartupLogoName = "LOGO.SYS";
constexpr const char* kWaitScreenName = "LOGOW.SYS";
constexpr const char* kShutdownScreenName = "LOGOS.SYS";

// `name` in upper case when it is one of the three, in any case; else nothing.
std::optional<std::string> ScreenFileName(const std::string& name);

// The messages, one box each, that refuse `logoPath` as the file `screenName`
// (one of the three names): LOGO.SYS must pass the check of a loaded logo; the
// still screens must be 320x400 256-colour bitmaps. Empty when it is fine.
// A logo whose pixel data is short throws IoError, as loading it does.
std::vector<std::string> CheckScreenFile(const std::string& logoPath, const std::string& screenName);

struct LogoInstallOptions {
    int partition = 0;  // 1 to 4; 0: the first FAT partition, or the whole image without a table
    std::string name = kStartupLogoName;
};

struct LogoInstallResult {
    FatVolume volume;
    std::string fileName;    // as written, "LOGO.SYS"
    std::string backupName;  // where the file it replaced is kept, "LOGO.BAK" or "LOGO.B01"...; "" when there was none
    std::string undone;      // the note that an interrupted install found on the image was undone first; "" for none
    std::string message() const;  // the confirmation to show, after that note
};

struct LogoUninstallResult {
    FatVolume volume;
    std::string fileName;
    std::string restoredFrom;  // the backup put back; "" when the file was removed, there being no backup
    std::string undone;
    std::string message() const;
};

// What the question before an install names, from one hold of the image:
// the volume it would write into, and what it would keep of the file it
// replaces.
struct LogoInstallPlan {
    FatVolume volume;
    std::string backupName;  // the backup name InstallLogo would give the `options.name` there; "" when there is none
    std::string undone;      // as in LogoInstallResult: an interrupted install found on the image was undone
};

// Holds the image as InstallLogo does (an emulator's image mounted once),
// reads its root folder and lets it go; refuses (DiskImageError, IoError)
// as InstallLogo refuses an image. Writes nothing but what undoing a left
// journal writes. The image is not kept held for the install: a question
// waits on the user as long as they like, and a held emulator image holds
// the termination signals for as long as it is held.
LogoInstallPlan PlanLogoInstall(const std::string& imagePath, const LogoInstallOptions& options);

// Copies `logoPath` into the image as `options.name`. An existing file of
// that name is kept as the backup after the newest one there (NAME.BAK,
// then NAME.B01 to NAME.B99; with NAME.B99 taken, the install is refused).
// All or nothing: the change is made on a shadow of the volume and then
// written into the image under the journal (install_journal.h), so a
// failure, a signal, SIGKILL or a power cut leaves the image as it was
// before or with the install complete. The image is opened once, its boot
// sector checked and write-locked for the whole operation, and refused when
// another program (a running emulator) holds a lock on it or it cannot be
// written. A DiskImageError's text begins with the `undone` note when
// there was one.
LogoInstallResult InstallLogo(const std::string& logoPath, const std::string& imagePath,
                              const LogoInstallOptions& options);

// Puts the newest backup (the highest NAME.Bnn, else NAME.BAK) back as
// NAME, replacing the installed file; without a backup, deletes NAME. All
// or nothing, as InstallLogo is.
LogoUninstallResult UninstallLogo(const std::string& imagePath, const LogoInstallOptions& options);

}  // namespace glimmerly
