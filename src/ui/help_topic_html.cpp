// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help_topic_html.h"

#include <QString>

namespace glimmerly {
namespace {

// Turns a help topic into one HTML string: a single pass over its blocks opens and closes a list
// as runs of items begin and end, then links to related topics are added. Titles, texts and
// picture names are escaped here first, so markup characters in them show as plain text.
QString html(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

}  // namespace

std::string TopicHtml(const HelpFile& file, const HelpTopic& topic, bool withLinks)
{
    QString out = QStringLiteral("<h3>%1</h3>").arg(html(topic.title));
    bool inList = false;
    for (const HelpBlock& b : topic.blocks) {
        // A pop-up has no folder to find a picture in; the topic window has.
        if (b.kind == HelpBlock::Picture && !withLinks)
            continue;
        // Two items and then a paragraph open one list before the first item and close it before
        // the paragraph. A picture skipped above never gets here, so items on both sides of it
        // stay in one list.
        if (b.kind == HelpBlock::Item && !inList)
            out += QStringLiteral("<ul>");
        if (b.kind != HelpBlock::Item && inList)
            out += QStringLiteral("</ul>");
        inList = b.kind == HelpBlock::Item;
        if (b.kind == HelpBlock::Picture)
            out += QStringLiteral("<p><img src=\"%1\"></p>").arg(html(b.text));
        else
            out += inList ? QStringLiteral("<li>%1</li>").arg(html(b.text))
                          : QStringLiteral("<p>%1</p>").arg(html(b.text));
    }
    // A topic that ends with an item leaves its list open after the loop.
    if (inList)
        out += QStringLiteral("</ul>");
    if (withLinks && !topic.seeAlso.empty()) {
        out += QStringLiteral("<p><b>See also:</b> ");
        bool first = true;
        for (const std::uint32_t context : topic.seeAlso) {
            // A number without a topic in the file is left out; `first` changes only once a link
            // is written, so no comma can lead.
            if (const HelpTopic* other = file.find(context)) {
                // The title is filled in last, so a "%1" within it is not taken for a place
                // marker.
                out += (first ? QString() : QStringLiteral(", ")) +
                       QStringLiteral("<a href=\"topic:%1\">%2</a>").arg(context).arg(html(other->title));
                first = false;
            }
        }
        out += QStringLiteral("</p>");
    }
    return out.toStdString();
}

}  // namespace glimmerly
