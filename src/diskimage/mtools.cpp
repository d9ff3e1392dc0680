// SPDX-License-Identifier: GPL-3.0-or-later
// FatRootFolder: each operation is one mtools run, started without a shell,
// on drive Z: of a configuration read from /proc/self/fd/4 that says
//   drive Z: file="/proc/self/fd/3" offset=N nolock
// Our own lock on the image stands for mtools' (nolock): its lock would be
// taken on another open of the same file, which ours would refuse.
#include "diskimage/mtools.h"

#include "diskimage/disk_image_error.h"
#include "platform/durable_file.h"
#include "platform/text.h"
#include "platform/io_error.h"
#include "platform/run_program.h"

namespace glimmerly {
namespace {

constexpr const char* kDrive = "Z:";  // in capitals, as mdir lists it
// These three descriptor numbers follow from the order of the list run() hands to RunProgram: the
// image first, the configuration second, the file to copy in third. A change of that order has to
// be made here too.
constexpr const char* kImageName = "/proc/self/fd/3";
constexpr const char* kConfigName = "/proc/self/fd/4";
constexpr const char* kCopiedName = "/proc/self/fd/5";

// The last non-empty line mtools wrote, which says what went wrong.
std::string LastLine(const std::string& text)
{
    std::string last;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        // A line of blanks, tabs or carriage returns does not replace the one kept, so "No
        // match\n\n" still yields "No match". Text with no such line yields "".
        if (line.find_first_not_of(" \t\r") != std::string::npos)
            last = line;
        start = end + 1;
    }
    return last;
}

// With an empty name this gives "Z:/", which names() uses both as the folder to list and as the
// prefix to strip from each line.
std::string OnDrive(const std::string& name) { return std::string(kDrive) + "/" + name; }

}  // namespace

std::vector<std::string> MtoolsEnvironment()
{
    // MTOOLSRC names descriptor 4, so this environment only suits a program started with the
    // descriptor list that run() builds.
    return EnvironmentWith({"MTOOLS", "HOME=", "LC_", "LANG="},
                           {std::string("MTOOLSRC=") + kConfigName, "HOME=/nonexistent", "MTOOLS_SKIP_CHECK=1",
                            "MTOOLS_LOWER_CASE=0", "MTOOLS_LOCK_TIMEOUT=0", "LC_ALL=C"});
}

std::string MtoolsFailureInOurWords(const std::string& said, const FatVolume& volume)
{
    const std::string& image = volume.imagePath;
    // The narrow causes are tested before the broad ones: words that mention both "Disk full" and
    // "FAT" are told as a full file system, not as damage. The search minds capitals, hence the
    // two spellings.
    if (said.find("Disk full") != std::string::npos || said.find("disk full") != std::string::npos)
        return "the FAT file system of " + ShownName(image) + " is full";
    if (said.find("No directory slots") != std::string::npos || said.find("directory slot") != std::string::npos)
        return "the root folder of " + ShownName(image) + " has no free entry";
    if (said.find("Cannot initialize") != std::string::npos || said.find("Streamcache") != std::string::npos ||
        said.find("init:") != std::string::npos || said.find("Syntax error") != std::string::npos ||
        said.find("Bad ") != std::string::npos || said.find("FAT") != std::string::npos)
        return ShownName(image) + " is damaged: mtools cannot read " + volume.where() + " in it";
    return "";
}

std::string FatRootFolder::run(const std::string& program, const std::vector<std::string>& args,
                               const std::string& failure, const std::vector<int>& moreFds) const
{
    // For a volume whose boot sector is sector 63, the offset is 63 * 512 = 32256 and the line
    // ends in "offset=32256 nolock". The file exists only as long as this object, so it has to
    // stay in scope until RunProgram returns.
    const MemoryFile config(std::string("drive ") + kDrive + " file=\"" + kImageName +
                            "\" offset=" + std::to_string(volume_.offset) + " nolock\n");
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<int> fds = {fd_, config.fd()};
    fds.insert(fds.end(), moreFds.begin(), moreFds.end());
    const ProgramRun result = RunProgram(argv, MtoolsEnvironment(), fds);
    if (!result.started)
        throw DiskImageError("Cannot run " + program + " (" + IoErrorText(result.startError) +
                             "): GNU mtools must be installed (Debian's package mtools)");
    // What mtools wrote to its error output is looked at only on a non-zero status; after status 0
    // it is dropped.
    if (result.exitStatus != 0) {
        const std::string said = LastLine(result.err);
        const std::string ours = MtoolsFailureInOurWords(said, volume_);
        // With no words of ours, the text reads like "Cannot delete X...: mdel ended with status 1
        // (mdel says: ...)". The part in brackets is left out when mtools said nothing.
        std::string text = failure + ": " +
                           (ours.empty() ? program + " ended with status " + std::to_string(result.exitStatus) : ours);
        if (!said.empty())
            text += " (" + program + " says: " + ShownName(said) + ")";
        throw DiskImageError(text);
    }
    return result.out;
}

std::vector<std::string> FatRootFolder::names() const
{
    const std::string listing =
        run("mdir", {"-a", "-b", OnDrive("")},
            "Cannot list the root folder of " + volume_.where() + " in " + ShownName(volume_.imagePath));
    const std::string prefix = OnDrive("");
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < listing.size()) {
        auto end = listing.find('\n', start);
        if (end == std::string::npos)
            end = listing.size();
        // "Z:/LOGO.SYS" becomes "LOGO.SYS", and a folder listed as "Z:/DOS/" becomes "DOS", so
        // callers cannot tell files from folders by the result. A bare "Z:/" shrinks to nothing
        // and is skipped.
        std::string line = listing.substr(start, end - start);
        if (line.starts_with(prefix))
            line.erase(0, prefix.size());
        if (!line.empty() && line.back() == '/')
            line.pop_back();
        if (!line.empty())
            result.push_back(line);
        start = end + 1;
    }
    return result;
}

void FatRootFolder::copyIn(const std::vector<std::uint8_t>& bytes, const std::string& name,
                           const std::string& shownName) const
{
    // The length is passed along, so zero bytes in the content do not end it early. The descriptor
    // goes third in run()'s list and is therefore the /proc/self/fd/5 that mcopy reads.
    const MemoryFile source(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    run("mcopy", {kCopiedName, OnDrive(name)},
        "Cannot write " + shownName + " to " + volume_.where() + " of " + ShownName(volume_.imagePath), {source.fd()});
}

void FatRootFolder::rename(const std::string& from, const std::string& to) const
{
    run("mren", {OnDrive(from), OnDrive(to)},
        "Cannot rename " + from + " to " + to + " on " + volume_.where() + " of " + ShownName(volume_.imagePath));
}

void FatRootFolder::remove(const std::string& name) const
{
    run("mdel", {OnDrive(name)},
        "Cannot delete " + name + " from " + volume_.where() + " of " + ShownName(volume_.imagePath));
}

}  // namespace glimmerly
