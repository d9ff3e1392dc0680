// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/drop_rules.h"

#include "platform/paths.h"
#include "import/import_rules.h"
#include "platform/file_status.h"
#include "slots/extension_rule.h"

namespace glimmerly {

namespace {

// A folder (one that a name with a slash after it still leads to) is
// handed to the reader, which says it is a folder: an extension is no
// help to someone who dropped a folder.
bool isFolder(const std::string& path) { return !path.empty() && FileExists(path + "/"); }

}  // namespace

// Decides in order: the number of items, whether a local file is among them, then the file's name
// against the page. Outcomes that take the file are built as whole values at their return; the
// refusals all go through d, whose kind is Refuse from the start.
DropDecision DecideDrop(DropPage page, const std::vector<std::string>& localFiles, int otherItems)
{
    DropDecision d;
    // Counted before the empty test, so two web addresses and no file (0 + 2) get this message,
    // while a single one goes on to the next.
    if (localFiles.size() + static_cast<std::size_t>(otherItems) > 1) {
        d.message = "Drop one file at a time";
        return d;
    }
    if (localFiles.empty()) {
        d.message = "Only a file from this computer can be dropped here";
        return d;
    }
    const std::string& path = localFiles.front();
    const std::string name = BaseNameOf(path);
    const bool folder = isFolder(path);
    // Fills the d of the enclosing function and returns a copy; kind needs no setting here.
    auto refuse = [&](const std::string& why) {
        d.message = "Cannot use " + name + ": " + why;
        return d;
    };
    switch (page) {
    case DropPage::Animation:
    case DropPage::Static:
        // Asked before the extension tests, because a name such as photo.png would otherwise be
        // refused for not ending in .BMP.
        if (IsImportPictureName(path))
            return {DropDecision::Import, path, {}, page, {}};
        // ExtensionRefusal gives a text when the extension does not fit, so "no refusal" means the
        // name is a logo's. A folder called old.SYS is kept out and stays with the page it was
        // dropped on.
        if (!folder && !ExtensionRefusal(path, ".SYS"))
            return {DropDecision::Load,
                    path,
                    {},
                    DropPage::Logo,
                    name + " is a logo: it is loaded on page \"Logo bitmap\""};
        // A folder passes even without .BMP and reaches Choose below.
        if (const auto refused = ExtensionRefusal(path, ".BMP"); refused && !folder)
            return refuse(*refused);
        return {DropDecision::Choose, path, {}, page, {}};
    // The mirror of the bitmap pages, with no import step: photo.png dropped here is refused for
    // not being .SYS.
    case DropPage::Logo:
        if (!folder && !ExtensionRefusal(path, ".BMP"))
            return {DropDecision::Choose,
                    path,
                    {},
                    DropPage::Animation,
                    name + " is a bitmap: it is chosen on page \"Animation bitmap\""};
        if (const auto refused = ExtensionRefusal(path, ".SYS"); refused && !folder)
            return refuse(*refused);
        return {DropDecision::Load, path, {}, DropPage::Logo, {}};
    case DropPage::Help:
        break;
    }
    d.message = "Drop a bitmap on page \"Animation bitmap\" or \"Static bitmap\", or a logo on page \"Logo bitmap\"";
    return d;
}

}  // namespace glimmerly
