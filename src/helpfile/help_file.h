// SPDX-License-Identifier: GPL-3.0-or-later
// The help file: topics keyed by context number, in a small text format of
// our own, and the look-ups of its contents, index and search pages.
//
//   # a comment
//   == 33 | Title of the topic
//   keywords: first keyword; second keyword
//   A paragraph, over as many lines as it likes; a blank line ends it.
//
//   * a list item, one line (lines indented under it continue it)
//   see: 34 35
//
// A window or page topic (33 to 39) heads the contents; the control topics
// that follow it in the file are listed under it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace glimmerly {

struct HelpBlock {
    // A picture's text is the name of its file, which lies beside the help file.
    enum Kind { Paragraph, Item, Picture } kind = Paragraph;
    std::string text;
};

struct HelpTopic {
    std::uint32_t context = 0;
    std::string title;
    std::vector<std::string> keywords;
    std::vector<HelpBlock> blocks;
    std::vector<std::uint32_t> seeAlso;
};

class HelpFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HelpFile {
public:
    // Throws HelpFormatError naming the line that is not understood.
    static HelpFile parse(const std::string& text);

    const std::vector<HelpTopic>& topics() const { return topics_; }
    const HelpTopic* find(std::uint32_t context) const;

    struct ContentsEntry {
        const HelpTopic* topic;
        std::vector<const HelpTopic*> children;
    };
    std::vector<ContentsEntry> contents() const;

    struct IndexEntry {
        std::string keyword;
        const HelpTopic* topic;
        std::string label;  // as the index lists it: the keyword, with its topic's title when shared
    };
    // Every keyword and every title, sorted without regard to case.
    std::vector<IndexEntry> index() const;

    // Topics that hold every word of `words` (title, keywords or text),
    // without regard to case, in file order.
    std::vector<const HelpTopic*> search(const std::string& words) const;

private:
    std::vector<HelpTopic> topics_;
};

}  // namespace glimmerly

namespace glimmerly {

// True for the context numbers of single controls (shown as pop-ups);
// 33 to 39 are windows and pages (shown as full topics).
bool IsPopupContext(std::uint32_t context);

// Where the help file is: the executable's path with its extension
// replaced by ".HLP" (appended when it has none). An installed program
// whose folder holds no such file finds it in ../share/glimmerly/.
std::string HelpFileName(const std::string& executablePath);

}  // namespace glimmerly
