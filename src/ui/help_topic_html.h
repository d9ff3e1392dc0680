// SPDX-License-Identifier: GPL-3.0-or-later
// A help topic as rich text: its title, its paragraphs and lists, and its
// "See also" links to other topics.
#pragma once

#include <string>

#include "helpfile/help_file.h"

namespace glimmerly {

// A topic as the topic window shows it; a pop-up leaves out the links.
std::string TopicHtml(const HelpFile& file, const HelpTopic& topic, bool withLinks);

}  // namespace glimmerly
