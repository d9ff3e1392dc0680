// SPDX-License-Identifier: GPL-3.0-or-later
// The reading of qemu-img's JSON and the refusals made of it, without QEMU:
// what a layer names besides itself, which backing names are files, who
// may read a backing file, QEMU's failures in our words, and the suggested
// command for an image whose name would command a terminal.
#include <gtest/gtest.h>

#include <functional>

#include "diskimage/fat_volume.h"
#include "diskimage/image_inspection.h"

namespace glimmerly::test {
namespace {

// Feeds literal JSON, hand-filled layer descriptions, owner and mode triples and QEMU error texts
// to the functions of image_inspection.h and checks what they return. ReadLayerInfo turns JSON
// into a LayerInfo or into nothing, and the LayerRefusal test starts one step later, from
// LayerInfo values that Layer builds. The refusal functions answer with a string in which empty
// means accepted, so the tables pair each input with either "" or a piece of the message. The
// tests share no state and may run in any order.
TEST(ReadLayerInfo, TakesQemusFieldsAndRefusesAnythingElse)
{
    const std::optional<LayerInfo> layer = ReadLayerInfo(R"({"format": "qcow2", "encrypted": false,
        "backing-filename": "base\u001b.qcow2", "backing-filename-format": "qcow2",
        "format-specific": {"type": "qcow2", "data": {"data-file": "v.img", "corrupt": true}}})");
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->format, "qcow2");
    EXPECT_EQ(layer->backingName, std::optional<std::string>("base\x1b.qcow2"));
    EXPECT_EQ(layer->backingFormat, "qcow2");
    EXPECT_EQ(layer->dataFile, std::optional<std::string>("v.img"));
    EXPECT_TRUE(layer->corrupt);

    const std::optional<LayerInfo> vmdk = ReadLayerInfo(R"({"format": "vmdk", "format-specific": {"type": "vmdk",
        "data": {"create-type": "monolithicFlat", "extents": [{"filename": "/a"}, {"filename": "/b"}]}}})");
    ASSERT_TRUE(vmdk);
    EXPECT_EQ(vmdk->createType, "monolithicFlat");
    EXPECT_EQ(vmdk->extents, (std::vector<std::string>{"/a", "/b"}));

    // One ill-typed field refuses the whole description, even when the rest is valid JSON: a
    // numeric backing name, extents given as an object, an extent whose filename is a number. A
    // data-file of null counts as ill-typed, not as absent, and a missing format or closing brace
    // refuses too.
    for (const char* text :
         {"", "not json", "[]", "{\"format\": 3}", "{\"virtual-size\": 1}",
          "{\"format\": \"qcow2\", \"backing-filename\": 5}", "{\"format\": \"qcow2\", \"backing-filename\": \"a\"",
          "{\"format\": \"vmdk\", \"format-specific\": {\"data\": {\"extents\": {}}}}",
          "{\"format\": \"vmdk\", \"format-specific\": {\"data\": {\"extents\": [{\"filename\": 1}]}}}",
          "{\"format\": \"qcow2\", \"format-specific\": {\"data\": {\"data-file\": null}}}"})
        EXPECT_FALSE(ReadLayerInfo(text)) << text;
    // 2 << 20 is 2,097,152 spaces. JSON allows leading blanks and the object after them is valid,
    // so size is the one thing left to refuse.
    EXPECT_FALSE(ReadLayerInfo(std::string(2 << 20, ' ') + "{\"format\": \"raw\"}")) << "larger than qemu-img writes";
}

// Starts from a default LayerInfo, so a case sets just the fields it is about.
LayerInfo Layer(const char* format, const std::function<void(LayerInfo&)>& set = {})
{
    LayerInfo layer;
    layer.format = format;
    // The default argument makes an empty std::function, and calling one throws
    // std::bad_function_call.
    if (set)
        set(layer);
    return layer;
}

TEST(LayerRefusal, NamesWhatTheLayerOpensBesidesItself)
{
    // The name under which the layer refers to itself: an extent equal to this string is the
    // layer's own file, a different one is another file.
    const std::string own = "/proc/self/fd/3";
    struct Case {
        const char* label;
        LayerInfo layer;
        const char* expected;  // in the refusal; "" for none
    };
    const Case cases[] = {
        {"plain qcow2", Layer("qcow2"), ""},
        {"qcow2 data file", Layer("qcow2", [](LayerInfo& l) { l.dataFile = "/home/u/victim"; }),
         "keeps its disk's data in another file, /home/u/victim"},
        {"empty data file name", Layer("qcow2", [](LayerInfo& l) { l.dataFile = ""; }), "(an external data file)"},
        {"corrupt", Layer("qcow2", [](LayerInfo& l) { l.corrupt = true; }), "that QEMU has marked corrupt"},
        {"encrypted", Layer("qcow2", [](LayerInfo& l) { l.encrypted = true; }), "is an encrypted qcow2 image"},
        {"single-file vmdk",
         Layer("vmdk",
               [](LayerInfo& l) {
                   l.createType = "monolithicSparse";
                   // One extent, equal to `own`, is the accepted shape.
                   l.extents = {"/proc/self/fd/3"};
               }),
         ""},
        {"vmdk of no extent", Layer("vmdk", [](LayerInfo& l) { l.createType = "monolithicSparse"; }),
         "whose disk lies in 0 extents"},
        {"vmdk of itself twice",
         Layer("vmdk",
               [](LayerInfo& l) {
                   // Neither extent is another file, so there is no name to report; the count of 2
                   // causes the refusal.
                   l.extents = {"/proc/self/fd/3", "/proc/self/fd/3"};
               }),
         "whose disk lies in 2 extents"},
        {"vmdk naming another file",
         Layer("vmdk",
               [](LayerInfo& l) {
                   // The list in the message leaves out `own` and gives the repeated /a once,
                   // hence "(/a)".
                   l.extents = {"/proc/self/fd/3", "/a", "/a"};
               }),
         "lies in other files (/a), which"},
        {"vmdk naming many",
         Layer("vmdk",
               [](LayerInfo& l) {
                   // Five other files: the first three are named and the remaining 5 - 3 = 2 are
                   // counted, which bounds the message's length.
                   l.extents = {"/a", "/b", "/c", "/d", "/e"};
               }),
         "(/a, /b, /c and 2 more)"},
        {"vmdk naming a terminal command", Layer("vmdk", [](LayerInfo& l) { l.extents = {"/x\x1b]52;c;eA==\x07"}; }),
         "(/x\\x1B]52;c;eA==\\x07)"},
        {"stream-optimised vmdk",
         Layer("vmdk",
               [](LayerInfo& l) {
                   l.createType = "streamOptimized";
                   // The same single extent as in the accepted case, so the create type alone
                   // brings the refusal.
                   l.extents = {"/proc/self/fd/3"};
               }),
         "is a stream-optimised VMDK"},
    };
    for (const Case& c : cases) {
        const std::string refusal = LayerRefusal(c.layer, own, "disk.img", c.layer.format);
        // Acceptance needs its own branch: find("") succeeds at position 0 of any string, so the
        // substring check would pass whatever the refusal said.
        if (std::string(c.expected).empty())
            EXPECT_EQ(refusal, "") << c.label;
        else
            EXPECT_NE(refusal.find(c.expected), std::string::npos) << c.label << ": " << refusal;
    }
}

TEST(BackingNameRefusal, RefusesProtocolsAndKeepsFileNames)
{
    // A colon is allowed once a slash comes before it, as in ./a:b.qcow2.
    for (const char* name : {"base.qcow2", "../other/base.qcow2", "/vm/base.qcow2", "./a:b.qcow2", "/x/a:b"})
        EXPECT_EQ(BackingNameRefusal("disk.img", name), "") << name;
    // An empty name is refused as well, and so is file:/etc/shadow: a prefix before the first
    // slash makes it a protocol name even though it points to a local path.
    for (const char* name : {"", "nbd:unix:/tmp/s", "nbd://host/x", "json:{\"driver\":\"raw\"}", "file:/etc/shadow",
                             "http://host/disk.img"})
        EXPECT_NE(BackingNameRefusal("disk.img", name).find("names a backing file that is no plain file"),
                  std::string::npos)
            << name;
}

// Who owns a file and who may read it, the rest of its identity left out.
struct Access {
    unsigned owner, group, mode;
    // Implicit, so that the tables' {owner, group, mode} triples can be passed wherever a
    // FileIdentity is expected.
    operator FileIdentity() const
    {
        FileIdentity file;
        file.owner = owner;
        file.group = group;
        file.mode = mode;
        file.regular = true;
        return file;
    }
};

TEST(ReadableByFewer, ComparesEachClassOfReaders)
{
    struct Case {
        Access image;
        Access backing;
        // True when someone who can read the image cannot read the backing file.
        bool fewer;
    };
    // Only read bits count, so 0600 over 0400 loses nobody. For {1, 10, 0640} over {1, 11, 0604},
    // members of group 10 are not in the backing file's group 11 and fall under "others", whose 4
    // lets them read.
    const Case cases[] = {
        {{1, 10, 0644}, {1, 10, 0600}, true},                                          // others read the image only
        {{1, 10, 0644}, {1, 10, 0644}, false}, {{1, 10, 0600}, {1, 10, 0644}, false},  // a more private image
        {{1, 10, 0600}, {1, 10, 0400}, false}, {{1, 10, 0640}, {1, 10, 0600}, true},   // the group reads the image only
        {{1, 10, 0640}, {1, 11, 0640}, true},   // another group reads the backing file
        {{1, 10, 0640}, {1, 11, 0604}, false},  // everyone reads the backing file
        {{1, 10, 0640}, {1, 10, 0640}, false}, {{1, 10, 0600}, {1, 10, 0000}, true},  // not even its owner
        {{1, 10, 0600}, {2, 10, 0600}, true},                                         // another owner
        {{1, 10, 0600}, {2, 10, 0640}, false},  // the image's owner reads it through the group
        {{1, 10, 0200}, {1, 10, 0000}, false},  // nobody reads the image
    };
    // In a failure message std::oct stays in force for the groups too, so group 10 prints as 12.
    for (const Case& c : cases)
        EXPECT_EQ(ReadableByFewer(c.image, c.backing), c.fewer)
            << std::oct << c.image.mode << " " << c.image.group << " over " << c.backing.mode << " " << c.backing.group;
}

TEST(BackingAccessRefusal, RefusesAnotherUsersAndALessPrivateImage)
{
    EXPECT_EQ(BackingAccessRefusal("top.qcow2", "base.qcow2", Access{1000, 1000, 0600}, Access{1000, 1000, 0644}, 1000),
              "");
    // Mode 0644 lets everybody read the backing file, so ReadableByFewer would not object; its
    // owner is what refuses it.
    EXPECT_NE(BackingAccessRefusal("top.qcow2", "base.qcow2", Access{1000, 1000, 0600}, Access{0, 0, 0644}, 1000)
                  .find("belongs to another user (user id 0)"),
              std::string::npos);
    // Both files have the same owner here, leaving the modes as the reason: group and others can
    // read 0644 but not 0600.
    EXPECT_NE(BackingAccessRefusal("top.qcow2", "base.qcow2", Access{1000, 1000, 0644}, Access{1000, 1000, 0600}, 1000)
                  .find("may be read by fewer people than the image"),
              std::string::npos);
}

// What qemu-nbd says when it fails, in our words: the table of its texts,
// as QEMU 7.2 words them.
TEST(QemuRefusal, NamesEachReason)
{
    // Holds quotes, colons and a path of its own, none of which may be mistaken for the reason or
    // for the file that is missing. No expected text repeats it.
    const std::string prefix =
        "qemu-nbd: Failed to blk_new_open 'json:{\"driver\":\"qcow2\",\"file\":{\"driver\":\"file\","
        "\"filename\":\"/proc/self/fd/3\"},\"backing\":null}': ";
    struct Case {
        std::string said;
        const char* expected;
    };
    // The two lock texts differ by the word "shared" and lead to different advice. The last case
    // has no prefix to strip, so its text is kept from "qemu-nbd:" on: C2 9B, the UTF-8 form of a
    // C1 control, is escaped byte by byte, the inner newline gains a two-space indent and the
    // final one goes. Its literal is split after \x9b because the digits 31 would otherwise join
    // the hex escape.
    const Case cases[] = {
        {prefix + "Failed to get \"write\" lock\nIs another process using the image [/proc/self/fd/3]?\n",
         "disk.qcow2 is being read by another program (an emulator started read-only, or qemu-img convert), which "
         "lets nobody write it meanwhile: let it finish or shut it down, then try again."},
        {prefix + "Failed to get shared \"write\" lock\nIs another process using the image [/proc/self/fd/3]?\n",
         "disk.qcow2 is held by another program, most likely an emulator: shut it down first, then try again."},
        {prefix + "qcow2: Image is corrupt; cannot be opened read/write\n",
         "disk.qcow2 is a qcow2 image that QEMU has marked corrupt, and QEMU does not write into it; nothing was "
         "written. Repair it with qemu-img check -r all (on a copy first), then try again."},
        {prefix + "Could not open '/vm/gone.raw': No such file or directory\n",
         "disk.qcow2 needs another file, /vm/gone.raw, which QEMU cannot open (No such file or directory); nothing "
         "was written."},
        {prefix + "Unsupported VDI image size (size is 0x73746e756f636665)\n",
         "QEMU cannot open disk.qcow2 as a qcow2 image: Unsupported VDI image size (size is 0x73746e756f636665)"},
        {prefix + "Could not open '/vm/\x1b]0;x\x07': Permission denied\n",
         "disk.qcow2 needs another file, /vm/\\x1B]0;x\\x07, which QEMU cannot open (Permission denied); nothing was "
         "written."},
        {"qemu-nbd: \x1b[2J\xc2\x9b"
         "31m two\nlines\n",
         "QEMU cannot open disk.qcow2 as a qcow2 image: qemu-nbd: \\x1B[2J\\xC2\\x9B31m two\n  lines"},
    };
    // Compares whole messages, so a change of wording in QemuRefusal has to be made here too.
    for (const Case& c : cases)
        EXPECT_EQ(QemuRefusal("disk.qcow2", "qcow2", c.said), c.expected) << c.said;
}

TEST(ConvertCommand, WritesControlCharactersOutAsTheShellReadsThemBack)
{
    // Inside $'...' the shell turns \x1B back into the ESC byte, so the command still names the
    // real file while showing nothing raw. The output name swaps the last extension for .img.
    EXPECT_EQ(ConvertCommand("/vm/a\x1b]0;x\x07.qcow2"),
              "qemu-img convert -O raw $'/vm/a\\x1B]0;x\\x07.qcow2' $'/vm/a\\x1B]0;x\\x07.img'");
    // An apostrophe becomes \', which $'...' accepts and plain single quotes do not; the newline
    // becomes \x0A, keeping the command on one line.
    EXPECT_EQ(ConvertCommand("it's\n.vdi"), "qemu-img convert -O raw $'it\\'s\\x0A.vdi' $'it\\'s\\x0A.img'");
}

}  // namespace
}  // namespace glimmerly::test
