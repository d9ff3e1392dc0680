// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fixtures/bmp_builder.h"
#include "fixtures/child_process.h"
#include "platform/binary_file.h"
#include "platform/io_error.h"
#include "platform/paths.h"
#include "platform/replace_file.h"
#include "platform/test_seams.h"

namespace glimmerly {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;
namespace fs = std::filesystem;

// Exercises replacing a file by way of a temporary one: how the temporary name is made from the
// source's name, and that the target ends with the whole new content or keeps its old one. A test
// writes into its own TempDir, calls ReplaceFile with a writer callback, then compares both the
// target's bytes and the folder's listing, so a stray temporary file fails it too. Cases that
// change a process-wide setting or need restricted conditions run through test::RunInChild, whose
// lambda hands its finding back as a string. The last tests cover the error texts and positioned
// reads these paths rely on.
std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

auto writes(const std::string& content)
{
    // The content is copied into the closure, because the argument is often a temporary string
    // built in the call itself.
    return [content](OutputFile& out) { out.write(bytesOf(content)); };
}

TEST(TempFileName, ReplacesTheExtensionOfTheLastNameOnly)
{
    // Only a dot after the last slash starts an extension, so "/pics.old/logo" keeps its folder's
    // dot. In ".hidden" the leading dot counts as that start, which leaves an empty stem and gives
    // "_temp.BMP".
    const struct {
        const char* source;
        const char* temp;
    } cases[] = {
        {"/pics/logo.bmp", "/pics/logo_temp.BMP"},
        {"/pics/logo.tar.bmp", "/pics/logo.tar_temp.BMP"},
        {"/pics.old/logo", "/pics.old/logo_temp.BMP"},
        {"/pics/.hidden", "/pics/_temp.BMP"},
        {"logo.BMP", "logo_temp.BMP"},
        {"noext", "noext_temp.BMP"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TempFileName(c.source), c.temp) << c.source;
}

TEST(TemporaryName, TakesTheTargetsExtensionAndFitsTheNameLimit)
{
    // Longer than any limit in the table, so the stem has to be cut.
    const std::string longStem(300, 'a');
    const struct {
        std::string tempName;
        std::string target;
        std::size_t limit;
        std::string name;
    } cases[] = {
        {"pic_temp.BMP", "/out/logo.bmp", 255, "pic_temp.BMP"},
        {"pic_temp.BMP", "/out/anim.gif", 255, "pic_temp.GIF"},
        {"pic_temp.BMP", "/out/frame.Png", 255, "pic_temp.PNG"},
        {"pic_temp.BMP", "/out.d/noext", 255, "pic_temp.BMP"},
        {"glimmerly.ini.tmp", "/cfg/glimmerly.ini", 255, "glimmerly.ini.INI"},
        // A target's extension too long to leave room for the name is not taken.
        {"pic_temp.BMP", "/out/x." + std::string(100, 'e'), 255, "pic_temp.BMP"},
        // Cut so that the name and its variant "-999" fit the limit.
        {longStem + "_temp.BMP", "/out/short.bmp", 255, std::string(247, 'a') + ".BMP"},
        {"abcdefgh_temp.BMP", "/out/short.bmp", 14, "abcdef.BMP"},
        // Never inside a character: "é" is two bytes in UTF-8.
        {"a\xc3\xa9\xc3\xa9_temp.BMP", "/o.bmp", 12, "a\xc3\xa9.BMP"},
    };
    // The stem may take limit - 4 for "-999" - 4 for ".BMP": 255 leaves 247 bytes and 14 leaves 6,
    // "abcdef". Limit 12 leaves 4, but "a" and one "é" take 3 and a second "é" would need 5, so
    // the cut falls back to 3.
    for (const auto& c : cases) {
        const std::string name = TemporaryName(c.tempName, c.target, c.limit);
        EXPECT_EQ(name, c.name) << c.tempName.substr(0, 40) << " for " << c.target.substr(0, 40);
        // The 4 is the length of "-999".
        EXPECT_LE(name.size() + 4, c.limit) << "a variant must fit too";
    }
}

// Whatever the source's name, the temporary file's name fits the file
// system, and nothing stays behind, with and without unnamed files.
TEST(ReplaceFile, ALongSourceNameWritesAShortTarget)
{
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        TempDir dir;
        // At 254 bytes the source's own name is valid, but replacing ".bmp" with "_temp.BMP" makes
        // 259, over the usual 255-byte limit for one name.
        const std::string source = dir.file(std::string(250, 's') + ".bmp");
        WriteBytes(source, bytesOf("source"));
        const std::string target = dir.file("short.bmp");
        const std::string result = test::RunInChild(
            [&]() -> std::string {
                // Set inside the child, so the choice does not carry over into the tests that
                // follow.
                AllowUnnamedTemporaryFiles(unnamed);
                try {
                    ReplaceFile(TempFileName(source), target, writes("made"));
                    return "";
                } catch (const IoError& e) {
                    // The error travels back as text, so a failed comparison with "" shows the
                    // path and the reason.
                    return e.path() + ": " + e.what();
                }
            },
            false);
        EXPECT_EQ(result, "");
        EXPECT_EQ(ReadBytes(target), bytesOf("made"));
        // Order matters in this comparison: "short.bmp" comes before the run of "s" because 'h'
        // sorts before 's'.
        EXPECT_EQ(test::NamesIn(dir.path()), (std::vector<std::string>{"short.bmp", BaseNameOf(source)}));
    }
}

// The named temporary file of a GIF or PNG says so while it is written.
TEST(ReplaceFile, TheTemporaryFileCarriesTheTargetsExtension)
{
    for (const char* target : {"anim.gif", "frame.png", "logo.sys", "out.bmp"}) {
        TempDir dir;
        const std::string source = dir.file("pic.bmp");
        WriteBytes(source, bytesOf("source"));
        std::vector<std::string> seen;
        const std::string said = test::RunInChild(
            [&]() -> std::string {
                // With unnamed files allowed there might be no directory entry for the writer to
                // see.
                AllowUnnamedTemporaryFiles(false);
                std::string names;
                // The listing is taken from inside the writer, the one moment when the temporary
                // file must exist under its name.
                ReplaceFile(TempFileName(source), dir.file(target), [&](OutputFile& out) {
                    for (const std::string& name : test::NamesIn(dir.path()))
                        names += name + " ";
                    out.write(bytesOf("x"));
                });
                return names;
            },
            false);
        std::string upper = ExtensionOf(target);
        // toupper is undefined for negative values other than EOF, hence the cast to unsigned
        // char.
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // For "anim.gif" this expects "pic.bmp pic_temp.GIF ". The target is absent from the
        // listing, so it must not appear before its content is written.
        EXPECT_EQ(said, "pic.bmp pic_temp" + upper + " ") << target;
        // The fixed order works because all four targets sort before "pic.bmp"; a new target in
        // the loop must do so too.
        EXPECT_EQ(test::NamesIn(dir.path()), (std::vector<std::string>{target, "pic.bmp"})) << target;
    }
}

TEST(ReplaceFile, PutsNewContentInPlaceAndLeavesNoTemporaryFile)
{
    TempDir dir;
    const std::string target = dir.file("out.bmp");
    WriteBytes(target, bytesOf("old"));
    // "src.bmp" is never created: only its name is used, to derive the temporary one.
    ReplaceFile(TempFileName(dir.file("src.bmp")), target, writes("new content"));
    EXPECT_EQ(ReadBytes(target), bytesOf("new content"));
    EXPECT_EQ(test::NamesIn(dir.path()), std::vector<std::string>{"out.bmp"});
}

TEST(ReplaceFile, TargetMayBeTheSourceOrTheTemporaryName)
{
    TempDir dir;
    const std::string source = dir.file("pic.bmp");
    WriteBytes(source, bytesOf("source"));

    // The writer reads the source while the new file is written, as every operation does.
    auto copyUpper = [&](OutputFile& out) {
        // Opened while the output is already open. Were the target, here the same file, truncated
        // first, the buffer would be empty and "SOURCE" could not result.
        InputFile in(source);
        std::vector<std::uint8_t> buf(static_cast<std::size_t>(in.size()));
        in.readAt(0, buf);
        for (auto& b : buf)
            b = static_cast<std::uint8_t>(std::toupper(b));
        out.write(buf);
    };
    ReplaceFile(TempFileName(source), source, copyUpper);
    EXPECT_EQ(ReadBytes(source), bytesOf("SOURCE"));

    // Now the target has the very name the temporary file would take. The first call finds no such
    // file, the second finds it in place and must still replace it.
    const std::string tempNamed = TempFileName(source);
    ReplaceFile(TempFileName(source), tempNamed, writes("into temp name"));
    EXPECT_EQ(ReadBytes(tempNamed), bytesOf("into temp name"));
    ReplaceFile(TempFileName(source), tempNamed, writes("again"));
    EXPECT_EQ(ReadBytes(tempNamed), bytesOf("again"));
    EXPECT_EQ(test::NamesIn(dir.path()), (std::vector<std::string>{"pic.bmp", "pic_temp.BMP"}));
}

TEST(ReplaceFile, NeverOverwritesAFileThatHasTheTemporaryName)
{
    TempDir dir;
    const std::string source = dir.file("pic.bmp");
    WriteBytes(dir.file("pic_temp.BMP"), bytesOf("the user's own file"));
    // The wanted temporary name is already taken by a file that is neither source nor target, so
    // the write has to go elsewhere.
    ReplaceFile(TempFileName(source), dir.file("out.bmp"), writes("result"));
    EXPECT_EQ(ReadBytes(dir.file("pic_temp.BMP")), bytesOf("the user's own file"));
    EXPECT_EQ(ReadBytes(dir.file("out.bmp")), bytesOf("result"));
}

TEST(ReplaceFile, FailingWriterLeavesTargetAndRemovesTemporaryFile)
{
    TempDir dir;
    const std::string target = dir.file("out.bmp");
    WriteBytes(target, bytesOf("precious"));
    // A writer whose source has gone: the operation's read error propagates.
    auto readsMissingSource = [&](OutputFile& out) {
        // Some bytes go out before the failure, so there is a partial file to clean up and not
        // just an empty one.
        out.write(bytesOf("half"));
        // Opening the missing file throws, and the exception leaves the writer through
        // ReplaceFile.
        InputFile in(dir.file("missing.bmp"));
    };
    try {
        ReplaceFile(TempFileName(dir.file("missing.bmp")), target, readsMissingSource);
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_STREQ(e.what(), "File not found");
    }
    EXPECT_EQ(ReadBytes(target), bytesOf("precious"));
    EXPECT_EQ(test::NamesIn(dir.path()), std::vector<std::string>{"out.bmp"});
}

TEST(ReplaceFile, FullDiskLeavesTargetIntact)
{
    TempDir dir;
    const std::string target = dir.file("out.bmp");
    WriteBytes(target, bytesOf("precious"));
    const std::string result = test::RunInChild(
        [&]() -> std::string {
            try {
                // 100000 bytes is far more than the 4096 passed to RunInChild below, so the write
                // cannot complete.
                ReplaceFile(TempFileName(target), target, writes(std::string(100000, 'x')));
                return "no error";
            } catch (const IoError& e) {
                return std::string(e.what()) == "Disk full" ? "" : std::string("wrong text: ") + e.what();
            }
        },
        false, 4096);
    EXPECT_EQ(result, "");
    EXPECT_EQ(ReadBytes(target), bytesOf("precious"));
    EXPECT_EQ(test::NamesIn(dir.path()), std::vector<std::string>{"out.bmp"});
}

TEST(ReplaceFile, ReadOnlyFolderIsAccessDeniedAndChangesNothing)
{
    TempDir dir;
    const std::string folder = dir.file("ro");
    fs::create_directory(folder);
    const std::string target = folder + "/out.bmp";
    // Written before the folder loses its write permission; mode 0555 then forbids creating,
    // renaming or removing entries in it.
    WriteBytes(target, bytesOf("precious"));
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(folder.c_str(), 0555);
    const std::string result = test::RunInChild(
        [&]() -> std::string {
            try {
                ReplaceFile(TempFileName(target), target, writes("new"));
                return "no error";
            } catch (const IoError& e) {
                return std::string(e.what()) == "File access denied" ? "" : std::string("wrong text: ") + e.what();
            }
        },
        true);
    EXPECT_EQ(result, "");
    EXPECT_EQ(ReadBytes(target), bytesOf("precious"));
    EXPECT_EQ(test::NamesIn(folder), std::vector<std::string>{"out.bmp"});
}

// The temporary name points into a folder that takes no new files, so success depends on falling
// back to the target's folder.
TEST(ReplaceFile, ReadOnlySourceFolderWritesBesideTheTarget)
{
    TempDir dir;
    const std::string roFolder = dir.file("cdrom");
    const std::string outFolder = dir.file("home");
    fs::create_directory(roFolder);
    fs::create_directory(outFolder);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(roFolder.c_str(), 0555);
    ::chown(outFolder.c_str(), test::kNobody, test::kNobody);
    const std::string target = outFolder + "/out.bmp";
    const std::string result = test::RunInChild(
        [&]() -> std::string {
            ReplaceFile(TempFileName(roFolder + "/pic.bmp"), target, writes("made"));
            return "";
        },
        true);
    EXPECT_EQ(result, "");
    EXPECT_EQ(ReadBytes(target), bytesOf("made"));
    EXPECT_EQ(test::NamesIn(outFolder), std::vector<std::string>{"out.bmp"});
}

TEST(ReplaceFile, WorksAcrossFileSystems)
{
    TempDir dir;
    struct stat a {
    }, b{};
    // The case means something only if the two folders are on different devices, since rename
    // cannot cross file systems.
    if (::stat(dir.path().c_str(), &a) != 0 || ::stat("/dev/shm", &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "needs /dev/shm on another file system than " << dir.path();
    // The process id keeps simultaneous runs apart in the shared folder.
    const std::string target = "/dev/shm/glimmerly-replace-test-" + std::to_string(::getpid()) + ".bmp";
    WriteBytes(target, bytesOf("old"));
    ::chmod(target.c_str(), 0640);
    ReplaceFile(TempFileName(dir.file("src.bmp")), target, writes("across"));
    EXPECT_EQ(ReadBytes(target), bytesOf("across"));
    struct stat st {};
    ::stat(target.c_str(), &st);
    // The mask drops the file type bits; 0640 was set on the old file, so the replacement must
    // take it over.
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the target keeps its permissions";
    EXPECT_TRUE(test::NamesIn(dir.path()).empty()) << "the temporary file beside the source is gone";
    // "src.bmp" gives "src_temp", so a leftover on the target's side would show up under that
    // name.
    for (const auto& e : fs::directory_iterator("/dev/shm"))
        EXPECT_EQ(e.path().string().find("src_temp"), std::string::npos) << e.path();
    ::unlink(target.c_str());
}

// ENOSPC and EFBIG share one text: to the user, hitting a file size limit reads like a full disk.
TEST(IoErrorText, RunTimeTexts)
{
    const struct {
        int err;
        const char* text;
    } cases[] = {{ENOENT, "File not found"}, {EACCES, "File access denied"}, {EROFS, "Read-only file system"},
                 {ENOSPC, "Disk full"},      {EFBIG, "Disk full"},           {EIO, "Input/output error"}};
    for (const auto& c : cases)
        EXPECT_EQ(IoErrorText(c.err), c.text) << c.err;
}

TEST(InputFile, ShortReadIsReadBeyondEndOfFile)
{
    TempDir dir;
    WriteBytes(dir.file("f"), bytesOf("abc"));
    InputFile in(dir.file("f"));
    std::array<std::uint8_t, 4> buf{};
    // From offset 1 of three bytes only two remain; readSomeAt returns that count, whereas readAt
    // treats an unfilled buffer as an error.
    EXPECT_EQ(in.readSomeAt(1, buf), 2u);
    try {
        in.readAt(0, buf);
        FAIL();
    } catch (const IoError& e) {
        EXPECT_STREQ(e.what(), "Read beyond end of file");
    }
    // An offset far past any real file is a short read, never a wrap-around.
    EXPECT_THROW(in.readAt(std::int64_t{1} << 40, buf), IoError);
    // A negative offset must be refused as well, with the same exception type.
    EXPECT_THROW(in.readAt(-5, buf), IoError);
}

}  // namespace
}  // namespace glimmerly
