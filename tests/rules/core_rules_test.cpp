// SPDX-License-Identifier: GPL-3.0-or-later
// The pure rules behind the window: file dialog names, help routing, the
// help file, and thumbnail sampling.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include <sys/stat.h>

#include "fixtures/bmp_builder.h"
#include "rules/file_dialog_rules.h"
#include "rules/help_file.h"
#include "rules/help_routing.h"
#include "slots/bitmap_stuff.h"
#include "slots/extension_rule.h"
#include "slots/thumbnail_pixels.h"

namespace glimmerly {
namespace {

TEST(FileDialogRules, DefaultExtensionAndExtensionDiffers)
{
    struct Case {
        const char* typed;
        const char* chosen;
        bool differs;
    };
    const Case cases[] = {
        {"/d/pic", "/d/pic.BMP", false},          // typed without extension: the default one
        {"/d/pic.bmp", "/d/pic.bmp", false},      // case does not matter
        {"/d/pic.Bmp", "/d/pic.Bmp", false},
        {"/d/pic.txt", "/d/pic.txt", true},
        {"/d/pic.BMP.SYS", "/d/pic.BMP.SYS", true},
        {"/d/pic.", "/d/pic.", true},             // an empty extension is not BMP
        {"/d.dir/pic", "/d.dir/pic.BMP", false},  // a dot in the folder is no extension
    };
    for (const Case& c : cases) {
        const std::string chosen = WithDefaultExtension(c.typed, "BMP");
        EXPECT_EQ(chosen, c.chosen) << c.typed;
        EXPECT_EQ(ExtensionDiffers(chosen, "BMP"), c.differs) << c.typed;
        // The window refuses the chosen name by the core's extension rule:
        // for every name the dialog hands back it agrees with the dialog.
        EXPECT_EQ(ExtensionRefusal(chosen, "BMP").has_value(), c.differs) << c.typed;
    }
}

TEST(FileDialogRules, FiltersAndPatterns)
{
    EXPECT_EQ(ParseNameFilters("Bitmap (*.BMP)|*.BMP"), (std::vector<NameFilter>{{"Bitmap (*.BMP)", {"*.BMP"}}}));
    EXPECT_EQ(ParseNameFilters("Win95 logo bitmap|*.SYS"),
              (std::vector<NameFilter>{{"Win95 logo bitmap (*.SYS)", {"*.SYS"}}}));
    EXPECT_EQ(ParseNameFilters("A|*.a;*.b|B|*.c").size(), 2u);
    EXPECT_TRUE(MatchesPattern("logo.bmp", "*.BMP"));
    EXPECT_TRUE(MatchesPattern("LOGO.BMP", "*.bmp"));
    EXPECT_FALSE(MatchesPattern("logo.bmp.txt", "*.BMP"));
    EXPECT_TRUE(MatchesPattern("a1.sys", "a?.SYS"));
}

TEST(HelpRouting, HandleHelpCases)
{
    struct Case {
        std::uint16_t command;
        std::uint32_t data;
        bool f1;
        std::uint32_t window;
        HelpRouting expected;
        bool f1After;
    };
    const Case cases[] = {
        // Commands other than pop-ups go on unchanged.
        {HELP_FINDER, 0, false, 33, {true, std::nullopt}, false},
        {HELP_QUIT, 0, true, 33, {true, std::nullopt}, true},
        {HELP_CONTEXT, 34, false, 33, {true, std::nullopt}, false},
        // F1: the focused window's (page's) topic, whatever the control.
        {HELP_CONTEXTPOPUP, 7, true, 34, {false, 34u}, false},
        {HELP_CONTEXTPOPUP, 21, true, 37, {false, 37u}, false},
        // The help button on a control: its pop-up.
        {HELP_CONTEXTPOPUP, 7, false, 34, {true, std::nullopt}, false},
        {HELP_CONTEXTPOPUP, 1, false, 33, {true, std::nullopt}, false},
        {HELP_CONTEXTPOPUP, 32, false, 38, {true, std::nullopt}, false},
        {HELP_CONTEXTPOPUP, 40, false, 39, {true, std::nullopt}, false},
        {HELP_CONTEXTPOPUP, 50, false, 35, {true, std::nullopt}, false},
        // ... on a page or window background: its full topic.
        {HELP_CONTEXTPOPUP, 34, false, 34, {false, 34u}, false},
        {HELP_CONTEXTPOPUP, 33, false, 33, {false, 33u}, false},
        {HELP_CONTEXTPOPUP, 39, false, 39, {false, 39u}, false},
    };
    for (const Case& c : cases) {
        bool f1 = c.f1;
        EXPECT_EQ(HandleHelp(c.command, c.data, f1, c.window), c.expected) << c.command << "/" << c.data;
        EXPECT_EQ(f1, c.f1After) << c.command << "/" << c.data;
    }
}

TEST(HelpRouting, F1PressedOnlyForPlainF1)
{
    EXPECT_TRUE(F1PressedAfterKey(true, false, false, false));
    EXPECT_FALSE(F1PressedAfterKey(true, true, false, false));
    EXPECT_FALSE(F1PressedAfterKey(true, false, true, false));
    EXPECT_FALSE(F1PressedAfterKey(true, false, false, true));
    EXPECT_FALSE(F1PressedAfterKey(false, false, false, false));
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(HelpFile, OurHelpFileHasATopicForEveryContext)
{
    const HelpFile file = HelpFile::parse(ReadText(GLIMMERLY_HELP_SOURCE));
    for (std::uint32_t context = 1; context <= 50; ++context) {
        const HelpTopic* topic = file.find(context);
        ASSERT_NE(topic, nullptr) << "no topic " << context;
        EXPECT_FALSE(topic->title.empty()) << context;
        ASSERT_FALSE(topic->blocks.empty()) << context;
        for (const std::uint32_t link : topic->seeAlso)
            EXPECT_NE(file.find(link), nullptr) << context << " links to missing " << link;
    }
    std::set<std::uint32_t> heads;
    for (const auto& entry : file.contents())
        heads.insert(entry.topic->context);
    EXPECT_EQ(heads, (std::set<std::uint32_t>{33, 34, 35, 36, 37, 38, 39, 60}));
}

TEST(HelpFile, TopicsTellHowTheirControlIsUsed)
{
    // The words a user needs to work the control: a colour box changes on a
    // double click, Copy from above steps on a row each time, and the
    // palette dialog leaves a logo made earlier as it is.
    const HelpFile file = HelpFile::parse(ReadText(GLIMMERLY_HELP_SOURCE));
    const struct {
        std::uint32_t context;
        const char* words;
    } cases[] = {
        {39, "double-click a colour box"},
        {49, "moves on to the next row"},
        {38, "logo made from this animation not changed"},
        {24, "bold regular type again"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(file.find(c.context), nullptr) << c.context;
        const auto found = file.search(c.words);
        EXPECT_NE(std::find(found.begin(), found.end(), file.find(c.context)), found.end())
            << "topic " << c.context << " should say: " << c.words;
    }
}

TEST(HelpFile, ParsesBlocksIndexAndSearch)
{
    const HelpFile file = HelpFile::parse("# note\n"
                                          "== 33 | Main window\n"
                                          "keywords: pages; Start\n"
                                          "First line\n"
                                          "continued.\n"
                                          "\n"
                                          "* an item\n"
                                          "see: 1\n"
                                          "== 1 | Choose\n"
                                          "Opens a bitmap.\n");
    const HelpTopic* main = file.find(33);
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->blocks.size(), 2u);
    EXPECT_EQ(main->blocks[0].text, "First line continued.");
    EXPECT_EQ(main->blocks[1].kind, HelpBlock::Item);
    EXPECT_EQ(main->seeAlso, std::vector<std::uint32_t>{1});
    ASSERT_EQ(file.contents().size(), 1u);
    EXPECT_EQ(file.contents()[0].children.size(), 1u);

    std::vector<std::string> keywords;
    for (const auto& e : file.index())
        keywords.push_back(e.keyword);
    EXPECT_EQ(keywords, (std::vector<std::string>{"Choose", "Main window", "pages", "Start"}));

    ASSERT_EQ(file.search("OPENS bitmap").size(), 1u);
    EXPECT_EQ(file.search("opens bitmap")[0]->context, 1u);
    EXPECT_EQ(file.search("window item").size(), 1u);
    EXPECT_TRUE(file.search("nowhere").empty());
}

TEST(HelpFile, RefusesWhatItDoesNotUnderstand)
{
    EXPECT_THROW(HelpFile::parse("text before any topic\n"), HelpFormatError);
    EXPECT_THROW(HelpFile::parse("== x | bad number\n"), HelpFormatError);
    EXPECT_THROW(HelpFile::parse("== 3 no bar\n"), HelpFormatError);
    EXPECT_THROW(HelpFile::parse("== 3 | a\nA.\n== 3 | b\nB.\n"), HelpFormatError);
}

TEST(ThumbnailPixels, SamplesTopRowFirstAndToleratesShortFiles)
{
    test::TempDir dir;
    test::BmpSpec spec;
    spec.width = 4;
    spec.height = 2;
    // Stored row 0 is the bottom row.
    spec.pixel = [](int x, int y) { return static_cast<std::uint8_t>(10 * y + x); };
    const std::string path = dir.file("small.bmp");
    test::WriteBmp(path, spec);
    TBitmapStuff slot;
    ASSERT_FALSE(ReadBitmap(path, slot));

    EXPECT_EQ(ThumbnailPixels(path, slot.FileHeader, slot.InfoHeader, 4, 2),
              (std::vector<std::uint8_t>{10, 11, 12, 13, 0, 1, 2, 3}));
    // Stretched to twice the size: each pixel doubled both ways.
    const auto big = ThumbnailPixels(path, slot.FileHeader, slot.InfoHeader, 8, 4);
    EXPECT_EQ(std::vector<std::uint8_t>(big.begin(), big.begin() + 8),
              (std::vector<std::uint8_t>{10, 10, 11, 11, 12, 12, 13, 13}));
    EXPECT_EQ(std::vector<std::uint8_t>(big.begin() + 24, big.end()),
              (std::vector<std::uint8_t>{0, 0, 1, 1, 2, 2, 3, 3}));

    // Cut inside the bottom row: what is missing comes out as index 0.
    spec.truncateTo = 14 + 40 + 1024 + 2;
    test::WriteBmp(path, spec);
    EXPECT_EQ(ThumbnailPixels(path, slot.FileHeader, slot.InfoHeader, 4, 2),
              (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 1, 0, 0}));
}

}  // namespace
}  // namespace glimmerly

namespace glimmerly {
namespace {

TEST(HelpFileName, BesideTheExecutableOrInItsSharedFolder)
{
    test::TempDir dir;
    ASSERT_EQ(mkdir(dir.file("bin").c_str(), 0755), 0);
    const std::string exe = dir.file("bin/glimmerly");
    // Neither there: the place beside the executable, for the message.
    EXPECT_EQ(HelpFileName(exe), dir.file("bin/glimmerly.HLP"));
    EXPECT_EQ(HelpFileName(dir.file("bin/glimmerly.exe")), dir.file("bin/glimmerly.HLP"));

    ASSERT_EQ(mkdir(dir.file("share").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("share/glimmerly").c_str(), 0755), 0);
    test::WriteBytes(dir.file("share/glimmerly/glimmerly.HLP"), {'#'});
    EXPECT_EQ(HelpFileName(exe), dir.file("bin/../share/glimmerly/glimmerly.HLP"));

    test::WriteBytes(dir.file("bin/glimmerly.HLP"), {'#'});
    EXPECT_EQ(HelpFileName(exe), dir.file("bin/glimmerly.HLP"));
}

}  // namespace
}  // namespace glimmerly
