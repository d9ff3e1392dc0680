// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the help file and its contents, index and search (see help_file.h).
#include "helpfile/help_file.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "platform/file_status.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace glimmerly {
namespace {

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

std::uint32_t parseContext(const std::string& text, int lineNo)
{
    if (text.empty() || text.size() > 4 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw HelpFormatError("line " + std::to_string(lineNo) + ": \"" + text + "\" is not a context number");
    return static_cast<std::uint32_t>(std::stoul(text));
}

}  // namespace

HelpFile HelpFile::parse(const std::string& text)
{
    HelpFile file;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    bool inParagraph = false;
    bool inItem = false;
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string line = Trim(raw);
        const bool indented = !raw.empty() && (raw[0] == ' ' || raw[0] == '\t');
        // A list item ends with its line unless the next one is indented
        // under it: the text after a list is a paragraph of its own.
        if (inItem && !indented)
            inParagraph = false;
        inItem = false;
        if (startsWith(line, "#"))
            continue;
        if (startsWith(line, "==")) {
            const auto bar = line.find('|');
            if (bar == std::string::npos)
                throw HelpFormatError("line " + std::to_string(lineNo) + ": a topic needs \"== number | title\"");
            HelpTopic topic;
            topic.context = parseContext(Trim(line.substr(2, bar - 2)), lineNo);
            topic.title = Trim(line.substr(bar + 1));
            if (file.find(topic.context))
                throw HelpFormatError("line " + std::to_string(lineNo) + ": topic " + std::to_string(topic.context) +
                                      " appears twice");
            file.topics_.push_back(topic);
            inParagraph = false;
            continue;
        }
        if (line.empty()) {
            inParagraph = false;
            continue;
        }
        if (file.topics_.empty())
            throw HelpFormatError("line " + std::to_string(lineNo) + ": text before the first topic");
        HelpTopic& topic = file.topics_.back();
        if (startsWith(line, "keywords:")) {
            std::istringstream words(line.substr(9));
            std::string word;
            while (std::getline(words, word, ';'))
                if (!Trim(word).empty())
                    topic.keywords.push_back(Trim(word));
            inParagraph = false;
        } else if (startsWith(line, "see:")) {
            std::istringstream numbers(line.substr(4));
            std::string number;
            while (numbers >> number)
                topic.seeAlso.push_back(parseContext(number, lineNo));
            inParagraph = false;
        } else if (startsWith(line, "picture:")) {
            // Only a name: the picture lies beside the help file, never elsewhere.
            const std::string name = Trim(line.substr(8));
            if (name.empty() || name.find_first_of("/\\") != std::string::npos)
                throw HelpFormatError("line " + std::to_string(lineNo) + ": a picture is a file name without a folder");
            topic.blocks.push_back({HelpBlock::Picture, name});
            inParagraph = false;
        } else if (startsWith(line, "* ")) {
            topic.blocks.push_back({HelpBlock::Item, Trim(line.substr(2))});
            inParagraph = true;
            inItem = true;
        } else if (inParagraph) {
            topic.blocks.back().text += " " + line;
            inItem = topic.blocks.back().kind == HelpBlock::Item;
        } else {
            topic.blocks.push_back({HelpBlock::Paragraph, line});
            inParagraph = true;
        }
    }
    return file;
}

const HelpTopic* HelpFile::find(std::uint32_t context) const
{
    for (const HelpTopic& t : topics_)
        if (t.context == context)
            return &t;
    return nullptr;
}

std::vector<HelpFile::ContentsEntry> HelpFile::contents() const
{
    std::vector<ContentsEntry> entries;
    for (const HelpTopic& t : topics_) {
        if (!IsPopupContext(t.context) || entries.empty())
            entries.push_back({&t, {}});
        else
            entries.back().children.push_back(&t);
    }
    return entries;
}

std::vector<HelpFile::IndexEntry> HelpFile::index() const
{
    std::vector<IndexEntry> entries;
    for (const HelpTopic& t : topics_) {
        entries.push_back({t.title, &t, {}});
        // A keyword that is its topic's title (in any case) is listed once,
        // as the title; so is a keyword given twice.
        std::vector<std::string> listed{LowerCase(t.title)};
        for (const std::string& k : t.keywords) {
            if (std::find(listed.begin(), listed.end(), LowerCase(k)) != listed.end())
                continue;
            listed.push_back(LowerCase(k));
            entries.push_back({k, &t, {}});
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const IndexEntry& a, const IndexEntry& b) {
        return LowerCase(a.keyword) < LowerCase(b.keyword);
    });
    // A keyword of several topics is listed once per topic, each entry
    // naming its topic (unless the keyword is that title), so that the
    // reader can tell them apart.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string key = LowerCase(entries[i].keyword);
        const bool shared = (i > 0 && LowerCase(entries[i - 1].keyword) == key) ||
                            (i + 1 < entries.size() && LowerCase(entries[i + 1].keyword) == key);
        entries[i].label = shared && key != LowerCase(entries[i].topic->title)
                               ? entries[i].keyword + " (" + entries[i].topic->title + ")"
                               : entries[i].keyword;
    }
    return entries;
}

std::vector<const HelpTopic*> HelpFile::search(const std::string& words) const
{
    std::vector<std::string> wanted;
    std::istringstream in(LowerCase(words));
    std::string w;
    while (in >> w)
        wanted.push_back(w);
    std::vector<const HelpTopic*> found;
    if (wanted.empty())
        return found;
    for (const HelpTopic& t : topics_) {
        std::string all = t.title;
        for (const std::string& k : t.keywords)
            all += " " + k;
        for (const HelpBlock& b : t.blocks)
            all += " " + b.text;
        all = LowerCase(all);
        if (std::all_of(wanted.begin(), wanted.end(),
                        [&](const std::string& x) { return all.find(x) != std::string::npos; }))
            found.push_back(&t);
    }
    return found;
}

}  // namespace glimmerly

namespace glimmerly {

bool IsPopupContext(std::uint32_t context)
{
    // 1 to 32 and 40 to 50: the pop-ups of single controls; 33 to 39: the
    // windows and pages. 51 to 59: the pop-ups of the logo's export and
    // install and of importing a picture; 60 and above: the topics of the
    // windows those open.
    return (context >= 1 && context <= 32) || (context >= 40 && context <= 59);
}

std::string HelpFileName(const std::string& executablePath)
{
    const std::string beside = WithoutExtension(executablePath) + ".HLP";
    if (FileExists(beside))
        return beside;
    const std::string shared =
        FolderOf(executablePath) + "/../share/glimmerly/" + WithoutExtension(BaseNameOf(executablePath)) + ".HLP";
    if (FileExists(shared))
        return shared;
    return beside;
}

}  // namespace glimmerly
