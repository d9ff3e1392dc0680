// SPDX-License-Identifier: GPL-3.0-or-later
// The confirmation text for installing a logo into a disk image.
#include "diskimage/install_question.h"

#include "platform/paths.h"

namespace glimmerly {

std::string InstallQuestion(const FatVolume& volume, const std::string& fileName)
{
    return "Write " + fileName + " to " + volume.where() + " of " + BaseNameOf(volume.imagePath) + "?";
}

std::string InstallQuestion(const FatVolume& volume, const std::string& fileName, const std::string& backupName)
{
    const std::string question = InstallQuestion(volume, fileName);
    if (backupName.empty())
        return question;
    return question + "\n\nThe " + fileName + " already there will be kept as " + backupName + ".";
}

}  // namespace glimmerly
