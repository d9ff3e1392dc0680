// SPDX-License-Identifier: GPL-3.0-or-later
// The private folder of one fuzzing process: made under the temporary
// folder on first use, emptied per input, gone at exit.
#include "fuzz_folder.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace glimmerly::fuzz {
namespace {

std::string makeFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/glimmerly-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    return pattern;
}

// Never destroyed: the exit handler below still needs it after the
// static objects are gone.
const std::string& folder()
{
    static const std::string* path = [] {
        const auto* made = new std::string(makeFolder());
        std::atexit([] {
            EmptyFolder();
            ::rmdir(folder().c_str());
        });
        return made;
    }();
    return *path;
}

}  // namespace

std::string PathOf(const std::string& name) { return folder() + "/" + name; }

std::string WriteInput(const std::string& name, std::span<const std::uint8_t> bytes)
{
    const std::string path = PathOf(name);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::perror(path.c_str());
        std::abort();
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            std::perror(path.c_str());
            std::abort();
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return path;
}

void EmptyFolder()
{
    DIR* dir = ::opendir(folder().c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            ::unlink((folder() + "/" + name).c_str());
    }
    ::closedir(dir);
}

std::vector<std::uint8_t> PaddedToFullSize(std::span<const std::uint8_t> input)
{
    constexpr std::size_t kFullFile = 129078;
    constexpr std::size_t kTailStart = 54;
    std::vector<std::uint8_t> out(input.begin(), input.end());
    if (out.size() >= kFullFile)
        return out;
    if (input.size() <= kTailStart) {
        out.resize(kFullFile, 0);
        return out;
    }
    // Whole copies of the tail, appended in bulk: this runs for every input.
    const auto tail = input.subspan(kTailStart);
    out.reserve(kFullFile + tail.size());
    while (out.size() < kFullFile)
        out.insert(out.end(), tail.begin(), tail.end());
    out.resize(kFullFile);
    return out;
}

}  // namespace glimmerly::fuzz
