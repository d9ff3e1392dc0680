// SPDX-License-Identifier: GPL-3.0-or-later
// The help file: the parser, its contents, index and search, our own help
// file's topics, and where the file is found.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include <sys/stat.h>

#include "fixtures/bmp_builder.h"
#include "helpfile/help_file.h"

namespace glimmerly {
namespace {

using test::TempDir;

// No stream state is checked, so a file that cannot be opened gives an empty string, and the
// failure shows only in the test that parses it.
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
    // Numbers 1 to 50 must have no gap: the loop asks for each one, and adding a context above 50
    // means raising the bound here.
    for (std::uint32_t context = 1; context <= 50; ++context) {
        const HelpTopic* topic = file.find(context);
        // find gives a null pointer for an unknown number, so this has to stop the test before the
        // title and blocks are read through it.
        ASSERT_NE(topic, nullptr) << "no topic " << context;
        EXPECT_FALSE(topic->title.empty()) << context;
        ASSERT_FALSE(topic->blocks.empty()) << context;
        for (const std::uint32_t link : topic->seeAlso)
            EXPECT_NE(file.find(link), nullptr) << context << " links to missing " << link;
    }
    std::set<std::uint32_t> heads;
    for (const auto& entry : file.contents())
        heads.insert(entry.topic->context);
    // Comparing sets leaves the order of the heads open, but a new heading topic, or one that
    // stops being a heading, has to be entered here.
    EXPECT_EQ(heads, (std::set<std::uint32_t>{33, 34, 35, 36, 37, 38, 39, 60, 61}));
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
        // The search matches words and not the phrase, as "OPENS bitmap" finding "Opens a bitmap."
        // below shows. A hit therefore proves that the topic holds the words, not that they stand
        // side by side.
        const auto found = file.search(c.words);
        // Other topics may match as well, so only membership is checked. The comparison is by
        // address: search and find must both point at the same topic object inside the file.
        EXPECT_NE(std::find(found.begin(), found.end(), file.find(c.context)), found.end())
            << "topic " << c.context << " should say: " << c.words;
    }
}

TEST(HelpFile, ParsesBlocksIndexAndSearch)
{
    // One small text with each kind of line: a # note, topic heads, keywords parted by semicolons,
    // a paragraph over two lines, a list item and a see line.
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
    // Only the paragraph and the item become blocks; the note, the keywords and the see line must
    // leave no text behind. The count is asserted because the next lines index into the list.
    ASSERT_EQ(main->blocks.size(), 2u);
    EXPECT_EQ(main->blocks[0].text, "First line continued.");
    EXPECT_EQ(main->blocks[1].kind, HelpBlock::Item);
    EXPECT_EQ(main->seeAlso, std::vector<std::uint32_t>{1});
    // Topic 33 heads the contents and topic 1 comes under it, so two topics give one entry with
    // one child.
    ASSERT_EQ(file.contents().size(), 1u);
    EXPECT_EQ(file.contents()[0].children.size(), 1u);

    std::vector<std::string> keywords;
    for (const auto& e : file.index())
        keywords.push_back(e.keyword);
    // Titles and keywords are sorted together without regard to case. In plain byte order the
    // capital S would put "Start" before "pages".
    EXPECT_EQ(keywords, (std::vector<std::string>{"Choose", "Main window", "pages", "Start"}));

    ASSERT_EQ(file.search("OPENS bitmap").size(), 1u);
    EXPECT_EQ(file.search("opens bitmap")[0]->context, 1u);
    // "window" stands only in the title and "item" only in the list, so one search has to look
    // through both.
    EXPECT_EQ(file.search("window item").size(), 1u);
    EXPECT_TRUE(file.search("nowhere").empty());
}

TEST(HelpFile, APictureIsABlockOfItsOwn)
{
    // No blank line surrounds the picture line: it must end the paragraph before it by itself, and
    // the text after it must start a new one rather than join "Before goes on."
    const HelpFile file = HelpFile::parse("== 61 | T\nBefore\ngoes on.\npicture: shot.png\nAfter.\n");
    const HelpTopic* t = file.find(61);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->blocks.size(), 3u);
    EXPECT_EQ(t->blocks[0].text, "Before goes on.");
    EXPECT_EQ(t->blocks[1].kind, HelpBlock::Picture);
    EXPECT_EQ(t->blocks[1].text, "shot.png");
    EXPECT_EQ(t->blocks[2].kind, HelpBlock::Paragraph);
    EXPECT_EQ(t->blocks[2].text, "After.");
}

TEST(HelpFile, RefusesWhatItDoesNotUnderstand)
{
    // Each text here has a single defect, so that a throw can be traced to one rule: text before a
    // head, a number that is not one, a missing bar, then a number used twice.
    EXPECT_THROW(HelpFile::parse("text before any topic\n"), HelpFormatError);
    EXPECT_THROW(HelpFile::parse("== x | bad number\n"), HelpFormatError);
    EXPECT_THROW(HelpFile::parse("== 3 no bar\n"), HelpFormatError);
    EXPECT_THROW(HelpFile::parse("== 3 | a\nA.\n== 3 | b\nB.\n"), HelpFormatError);
    // A picture lies beside the help file: a name with a folder is refused.
    EXPECT_THROW(HelpFile::parse("== 3 | a\npicture: ../secret.png\n"), HelpFormatError);
    // A backslash counts as a folder separator too, even on systems where it may be part of a file
    // name.
    EXPECT_THROW(HelpFile::parse("== 3 | a\npicture: sub\\x.png\n"), HelpFormatError);
    EXPECT_THROW(HelpFile::parse("== 3 | a\npicture:\n"), HelpFormatError);
}

TEST(HelpFileName, BesideTheExecutableOrInItsSharedFolder)
{
    test::TempDir dir;
    // The steps build on each other: first no help file, then only the shared one, then both, so
    // each lookup shows which place wins.
    ASSERT_EQ(mkdir(dir.file("bin").c_str(), 0755), 0);
    const std::string exe = dir.file("bin/glimmerly");
    // Neither there: the place beside the executable, for the message.
    EXPECT_EQ(HelpFileName(exe), dir.file("bin/glimmerly.HLP"));
    // The .exe ending is replaced, not kept in front of .HLP.
    EXPECT_EQ(HelpFileName(dir.file("bin/glimmerly.exe")), dir.file("bin/glimmerly.HLP"));

    // mkdir makes one level at a time, so share must exist before share/glimmerly.
    ASSERT_EQ(mkdir(dir.file("share").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("share/glimmerly").c_str(), 0755), 0);
    test::WriteBytes(dir.file("share/glimmerly/glimmerly.HLP"), {'#'});
    // The path is put together from the executable's folder and keeps its "bin/..", which matters
    // because the strings are compared as they are.
    EXPECT_EQ(HelpFileName(exe), dir.file("bin/../share/glimmerly/glimmerly.HLP"));

    test::WriteBytes(dir.file("bin/glimmerly.HLP"), {'#'});
    // Both files exist now, and the one beside the executable comes first.
    EXPECT_EQ(HelpFileName(exe), dir.file("bin/glimmerly.HLP"));
}

TEST(HelpFileText, BlankLinesEndParagraphsAndListItemsEndWithTheirLine)
{
    // After an item, an indented line goes on with it while an unindented one starts a paragraph.
    // The eight lines under the head thus give five blocks.
    const HelpFile file = HelpFile::parse("== 33 | Main\n"
                                          "First paragraph,\n"
                                          "one sentence.\n"
                                          "\n"
                                          "Second.\n"
                                          "* item one\n"
                                          "* item two\n"
                                          "  goes on here\n"
                                          "After the list.\n");
    const HelpTopic* t = file.find(33);
    ASSERT_NE(t, nullptr);
    const std::vector<std::pair<HelpBlock::Kind, std::string>> expected = {
        {HelpBlock::Paragraph, "First paragraph, one sentence."},
        {HelpBlock::Paragraph, "Second."},
        {HelpBlock::Item, "item one"},
        {HelpBlock::Item, "item two goes on here"},
        {HelpBlock::Paragraph, "After the list."},
    };
    // Asserted first, since the loop indexes both lists by the expected count.
    ASSERT_EQ(t->blocks.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(t->blocks[i].kind, expected[i].first) << i;
        EXPECT_EQ(t->blocks[i].text, expected[i].second) << i;
    }
}

TEST(HelpFileText, OurMainTopicHasItsParagraphsAndList)
{
    const HelpFile file = HelpFile::parse(ReadText(GLIMMERLY_HELP_SOURCE));
    const HelpTopic* t = file.find(33);
    ASSERT_NE(t, nullptr);
    std::string kinds;
    // Every kind other than Item counts as p, a picture included.
    for (const HelpBlock& b : t->blocks)
        kinds += b.kind == HelpBlock::Item ? 'i' : 'p';
    EXPECT_EQ(kinds, "pppiiip");
    // A reverse search limited to position 0 can match only at the start, which makes this a test
    // for a prefix.
    EXPECT_EQ(t->blocks.back().text.rfind("Press F1 on any page", 0), 0u);
}

TEST(HelpFileText, SharedKeywordsNameTheirTopics)
{
    const HelpFile file = HelpFile::parse("== 33 | Main\nkeywords: 320x400; pages\nText.\n"
                                          "== 3 | Tile/Chop\nkeywords: 320x400; tile\nText.\n"
                                          "== 47 | Center\nkeywords: 320X400\nText.\n");
    std::vector<std::string> labels;
    for (const HelpFile::IndexEntry& e : file.index())
        labels.push_back(e.label);
    // Sharing is judged without regard to case, so 320X400 gets its title as well, yet each entry
    // keeps its own spelling. Equal keywords stand in the order of their topics, with Center last;
    // "pages" and "tile" have one topic each and stay plain.
    EXPECT_EQ(labels, (std::vector<std::string>{"320x400 (Main)", "320x400 (Tile/Chop)", "320X400 (Center)", "Center",
                                                "Main", "pages", "tile", "Tile/Chop"}));

    // A keyword that is a title is listed once, as the title; where another
    // topic shares it, only that other topic's entry names its title.
    const HelpFile titled = HelpFile::parse("== 4 | Palette\nkeywords: palette; colours\nText.\n"
                                            "== 38 | Palette dialog\nkeywords: palette; Colours; colours\nText.\n"
                                            "== 5 | Foreground\nkeywords: foreground\nText.\n");
    labels.clear();
    for (const HelpFile::IndexEntry& e : titled.index())
        labels.push_back(e.label);
    // Topic 4's "palette" and topic 5's "foreground" vanish into their titles. Topic 38's
    // "palette" stays, with its title added, and its "Colours; colours" becomes one entry in the
    // first spelling.
    EXPECT_EQ(labels, (std::vector<std::string>{"colours (Palette)", "Colours (Palette dialog)", "Foreground",
                                                "Palette", "palette (Palette dialog)", "Palette dialog"}));

    // In our own help file no two index entries read alike, and none names
    // its own title again.
    const HelpFile ours = HelpFile::parse(ReadText(GLIMMERLY_HELP_SOURCE));
    std::set<std::string> seen;
    for (const HelpFile::IndexEntry& e : ours.index()) {
        // insert reports false in second when the label was already there.
        EXPECT_TRUE(seen.insert(e.label).second) << e.label;
        const auto lower = [](std::string t) {
            // tolower is undefined for negative values, which bytes above 127 can be in a plain
            // char, hence the cast through unsigned char.
            for (char& c : t)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return t;
        };
        // A label that differs from its keyword has a title added in brackets.
        if (e.label != e.keyword) {
            EXPECT_NE(lower(e.keyword), lower(e.topic->title)) << e.label;
        }
    }
}

TEST(HelpFile, ImportDialogHasItsHelpTopics)
{
    std::ifstream in(GLIMMERLY_HELP_SOURCE);
    std::stringstream text;
    text << in.rdbuf();
    const HelpFile file = HelpFile::parse(text.str());
    for (const auto& entry : file.contents()) {
        if (entry.topic->context != 60)
            continue;
        std::vector<std::uint32_t> children;
        for (const HelpTopic* t : entry.children)
            children.push_back(t->context);
        // Compared as a list, so the order of the five children counts as well as their numbers.
        EXPECT_EQ(children, (std::vector<std::uint32_t>{53, 54, 55, 56, 57}));
        for (const std::uint32_t link : entry.topic->seeAlso)
            EXPECT_NE(file.find(link), nullptr) << link;
        // Leaves as soon as topic 60 has been checked; running out of the loop means it heads
        // nothing, and the test fails below.
        return;
    }
    FAIL() << "no topic 60 heading the contents";
}

}  // namespace
}  // namespace glimmerly
