// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of the file dialogs (see file_dialog_rules.h).
#include "rules/file_dialog_rules.h"

#include <algorithm>

#include "platform/file_status.h"
#include "platform/folder_list.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace glimmerly {
namespace {

// Empty pieces are kept, so the places of the others never shift: "a||b" gives three parts, and an
// empty string gives one empty part.
std::vector<std::string> splitOn(const std::string& s, char sep)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + 1;
    }
}

}  // namespace

std::vector<NameFilter> ParseNameFilters(const std::string& filter)
{
    std::vector<NameFilter> filters;
    const std::vector<std::string> parts = splitOn(filter, '|');
    // Takes the parts two at a time. A last description with no patterns after it is dropped:
    // "A|*.a|B" yields one filter, and an empty text yields none.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        NameFilter f;
        for (const std::string& p : splitOn(parts[i + 1], ';'))
            if (!Trim(p, " ").empty())
                f.patterns.push_back(Trim(p, " "));
        f.description = Trim(parts[i], " ");
        // Any opening parenthesis counts as showing the patterns. Otherwise they are joined with
        // spaces: "Pictures|*.png; *.gif" becomes "Pictures (*.png *.gif)".
        if (f.description.find('(') == std::string::npos) {
            std::string shown;
            for (const std::string& p : f.patterns)
                shown += (shown.empty() ? "" : " ") + p;
            f.description += " (" + shown + ")";
        }
        filters.push_back(f);
    }
    return filters;
}

// `defaultExt` comes without its dot. An empty path or one ending in a slash has no file name to
// extend and is returned unchanged.
std::string WithDefaultExtension(const std::string& path, const std::string& defaultExt)
{
    if (ExtensionDot(path) != std::string::npos || defaultExt.empty() || path.empty() || path.back() == '/')
        return path;
    return path + "." + defaultExt;
}

// Goes through the whole list even after a match, since a second match makes the answer ambiguous
// and an exact name further on still wins.
std::string ExtensionCaseVariant(const std::string& fileName, const std::vector<std::string>& folderEntries)
{
    const std::string stem = WithoutExtension(fileName);
    const std::string ext = ExtensionOf(fileName);
    std::string found;
    int count = 0;
    for (const std::string& entry : folderEntries) {
        if (entry == fileName)
            return entry;
        // The stem must match letter for letter; only the extension may differ in case. A name
        // without an extension can only match exactly.
        if (!ext.empty() && WithoutExtension(entry) == stem && SameTextIgnoringCase(ExtensionOf(entry), ext)) {
            found = entry;
            ++count;
        }
    }
    // Asked for photo.BMP with both photo.bmp and photo.Bmp in the folder, count is 2 and the
    // answer is empty rather than a guess.
    return count == 1 ? found : std::string();
}

std::string ResolveOpenName(const std::string& path)
{
    if (path.empty() || FileExists(path))
        return path;
    const std::string name = BaseNameOf(path);
    const std::string variant = ExtensionCaseVariant(name, FolderEntries(FolderOf(path)));
    // Only the name at the end is replaced, so the folder stays as it was typed: "/pics/photo.BMP"
    // keeps its first 15 - 9 = 6 characters and gets "photo.bmp" after them.
    return variant.empty() ? path : path.substr(0, path.size() - name.size()) + variant;
}

DialogSize FileDialogSize(const IniFile& ini, int screenWidth, int screenHeight)
{
    // std::clamp needs its lower bound not to exceed the upper one, hence the max. On a screen
    // narrower than the least width the least width wins: 320 pixels across still gives 400.
    const auto fit = [](std::int32_t value, int least, int most) {
        return std::clamp(value, least, std::max(least, most));
    };
    return {fit(ini.readInteger("FileDialog", "Width", 760), 400, screenWidth),
            fit(ini.readInteger("FileDialog", "Height", 480), 300, screenHeight)};
}

// Both values are set in memory first so that they reach the file in one write. IniWriteError from
// save() passes to the caller.
void SaveFileDialogSize(IniFile& ini, DialogSize size)
{
    ini.setInteger("FileDialog", "Width", size.width);
    ini.setInteger("FileDialog", "Height", size.height);
    ini.save();
}

}  // namespace glimmerly
