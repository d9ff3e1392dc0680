// SPDX-License-Identifier: GPL-3.0-or-later
// A help topic as rich text: its own characters escaped, its lists closed
// where the paragraphs go on, and its links only to topics that exist.
#include <gtest/gtest.h>

#include "helpfile/help_file.h"
#include "ui/help_topic_html.h"

namespace glimmerly {
namespace {

TEST(TopicHtml, EscapesTextClosesListsAndLinksOnlyExistingTopics)
{
    const HelpFile file = HelpFile::parse("== 33 | Tom & <Jerry>\n"
                                          "A paragraph with <b> in it.\n"
                                          "* one\n"
                                          "* two\n"
                                          "\n"
                                          "Between the lists.\n"
                                          "* last\n"
                                          "see: 34 99 35\n"
                                          "\n"
                                          "== 34 | Second \"quoted\"\n"
                                          "Text.\n"
                                          "\n"
                                          "== 35 | Third\n"
                                          "Text.\n");
    const HelpTopic& topic = *file.find(33);
    const std::string body = "<h3>Tom &amp; &lt;Jerry&gt;</h3><p>A paragraph with &lt;b&gt; in it.</p>"
                             "<ul><li>one</li><li>two</li></ul><p>Between the lists.</p><ul><li>last</li></ul>";
    EXPECT_EQ(TopicHtml(file, topic, true),
              body + "<p><b>See also:</b> <a href=\"topic:34\">Second &quot;quoted&quot;</a>, "
                     "<a href=\"topic:35\">Third</a></p>");
    // A pop-up has no links to follow.
    EXPECT_EQ(TopicHtml(file, topic, false), body);
    EXPECT_EQ(TopicHtml(file, *file.find(35), true), "<h3>Third</h3><p>Text.</p>");
}

TEST(TopicHtml, APictureShowsInTheTopicWindowOnlyAfterItsListEnds)
{
    const HelpFile file = HelpFile::parse("== 61 | Shot\n* item\npicture: a&b.png\nAfter.\n");
    EXPECT_EQ(TopicHtml(file, *file.find(61), true),
              "<h3>Shot</h3><ul><li>item</li></ul><p><img src=\"a&amp;b.png\"></p><p>After.</p>");
    // A pop-up has no folder to find it in.
    EXPECT_EQ(TopicHtml(file, *file.find(61), false), "<h3>Shot</h3><ul><li>item</li></ul><p>After.</p>");
}

}  // namespace
}  // namespace glimmerly
