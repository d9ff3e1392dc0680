// SPDX-License-Identifier: GPL-3.0-or-later
// The window's theme export and its notice.
#include "plymouth/theme_export.h"

#include "plymouth/theme_name.h"
#include "plymouth/theme_writer.h"

namespace glimmerly {

// Writes a logo's theme into a chosen folder and turns the outcome into one text for the window.
// ExportThemeFolder names the theme after the logo, hands the request to the theme writer, and
// passes both paths through ShellWord for the command it shows. ShellWord leaves a plain word
// alone and puts other text in single quotes.
std::string ShellWord(const std::string& text)
{
    // An empty text counts as not plain: unquoted it would vanish from the command, so it comes
    // back as ''.
    bool plain = !text.empty();
    for (const char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              std::string("-_./:=+,@%").find(c) != std::string::npos))
            plain = false;
    if (plain)
        return text;
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the word, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

ThemeExport ExportThemeFolder(const std::string& logoPath, const std::string& dir, ScreenShape shape)
{
    ThemeRequest request;
    request.logoPath = logoPath;
    request.name = ThemeNameFor(logoPath);
    request.shape = shape;
    ThemeExport result;
    try {
        const ThemeWritten written = WritePlymouthTheme(request, dir);
        result.written = true;
        result.text =
            "Wrote the Plymouth boot theme \"" + request.name + "\" to " + written.folder +
            ".\n\nTo make it this computer's boot theme, run in a terminal:\n\n  sudo glimmerly-cli plymouth " +
            ShellWord(logoPath) + " " + ShellWord(dir) + " --name " + request.name +
            (shape == ScreenShape::Monitor4x3 ? " --shape 4:3" : "") + " --install\n  sudo update-initramfs -u";
    } catch (const ThemeRefusal& e) {
        result.text = e.what();
    }
    return result;
}

}  // namespace glimmerly
