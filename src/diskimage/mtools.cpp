// SPDX-License-Identifier: GPL-3.0-or-later
// FatRootFolder: each operation is one mtools run on "IMAGE@@OFFSET",
// started without a shell, with names given as "::/NAME".
#include "diskimage/mtools.h"


#include "diskimage/disk_image_error.h"
#include "platform/io_error.h"
#include "platform/run_program.h"

namespace glimmerly {
namespace {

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
        if (line.find_first_not_of(" \t\r") != std::string::npos)
            last = line;
        start = end + 1;
    }
    return last;
}

}  // namespace

std::vector<std::string> MtoolsEnvironment()
{
    return EnvironmentWith({"MTOOLS", "HOME=", "LC_", "LANG="},
                           {"MTOOLSRC=/dev/null", "HOME=/nonexistent", "MTOOLS_SKIP_CHECK=1", "MTOOLS_LOWER_CASE=0",
                            "MTOOLS_LOCK_TIMEOUT=0", "LC_ALL=C"});
}

std::string FatRootFolder::run(const std::string& program, const std::vector<std::string>& args,
                               const std::string& failure) const
{
    std::vector<std::string> argv = {program, "-i", volume_.imagePath + "@@" + std::to_string(volume_.offset)};
    argv.insert(argv.end(), args.begin(), args.end());
    const ProgramRun result = RunProgram(argv, MtoolsEnvironment());
    if (!result.started)
        throw DiskImageError("Cannot run " + program + " (" + IoErrorText(result.startError) +
                             "): GNU mtools must be installed (Debian's package mtools)");
    if (result.exitStatus != 0) {
        std::string why = LastLine(result.err);
        if (why.empty())
            why = program + " ended with status " + std::to_string(result.exitStatus);
        throw DiskImageError(failure + ": " + why);
    }
    return result.out;
}

std::vector<std::string> FatRootFolder::names() const
{
    const std::string listing =
        run("mdir", {"-a", "-b", "::/"}, "Cannot list the root folder of " + volume_.where() + " in " + volume_.imagePath);
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < listing.size()) {
        auto end = listing.find('\n', start);
        if (end == std::string::npos)
            end = listing.size();
        std::string line = listing.substr(start, end - start);
        if (line.starts_with("::/"))
            line.erase(0, 3);
        if (!line.empty() && line.back() == '/')
            line.pop_back();
        if (!line.empty())
            result.push_back(line);
        start = end + 1;
    }
    return result;
}


void FatRootFolder::copyIn(const std::string& localFile, const std::string& name) const
{
    run("mcopy", {localFile, "::/" + name}, "Cannot write " + name + " to " + volume_.where() + " of " + volume_.imagePath);
}

void FatRootFolder::rename(const std::string& from, const std::string& to) const
{
    run("mren", {"::/" + from, "::/" + to},
        "Cannot rename " + from + " to " + to + " on " + volume_.where() + " of " + volume_.imagePath);
}

void FatRootFolder::remove(const std::string& name) const
{
    run("mdel", {"::/" + name}, "Cannot delete " + name + " from " + volume_.where() + " of " + volume_.imagePath);
}

}  // namespace glimmerly
