// SPDX-License-Identifier: GPL-3.0-or-later
// The theme's descriptor and script. The script is one fixed body after a
// table of numbers that says what each picture's files hold.
#include "plymouth/theme_script.h"

#include "plymouth/theme_writer.h"

namespace glimmerly {
namespace {

// Builds a theme's two text files as strings; the theme writer puts them on disk. ThemeDescriptor
// points Plymouth's script plugin at the installed folder and script. ThemeScript writes one table
// for each of the three pictures and appends a body that is the same for every theme, so all
// differences lie in the tables and the shape flag. At boot the body picks a picture by Plymouth's
// mode, works out its place, and loads files by key, multiple and tick; its refresh function then
// swaps the moving band.
constexpr const char* kThemesFolder = "/usr/share/plymouth/themes/";

// Writes one picture's layout as script assignments: slot "logo" with a width of 640 gives
// "logo.width = 640;". The slot is the variable the body reads, while the key starts the picture's
// file names, and an empty key means there is no such picture. A field renamed here must be
// renamed in the body too.
std::string PictureTable(const std::string& slot, const ThemePicture& p)
{
    const auto line = [&](const std::string& field, long long value) {
        return slot + "." + field + " = " + std::to_string(value) + ";\n";
    };
    // The key goes between quotes unescaped, so it must hold no quote or backslash. Sizes and band
    // rows are those at multiple 1, and the body scales them: a band_top of 300 in a picture 400
    // high, shown 800 high, lands 600 rows down. largest_area matters only to the 4:3 fill: on a
    // 1920x1200 screen the fill is 1600x1200, or 1920000 pixels, and a limit of 480000 shrinks
    // each side by half to 800x600.
    return slot + ".key = \"" + p.key + "\";\n" + line("width", p.width) + line("height", p.height) +
           line("ticks", p.ticks) + line("band_top", p.bandTop) + line("band_rows", p.bandRows) +
           line("still", p.still() ? 1 : 0) + line("max_multiple", p.maxMultiple) + line("largest_area", p.largestArea);
}

// What every theme does with the table above it. Plymouth calls refresh 50
// times a second; every fifth call is one tick of the logo, 100 ms.
constexpr const char* kScriptBody = R"PLY(
Window.SetBackgroundTopColor(0, 0, 0);
Window.SetBackgroundBottomColor(0, 0, 0);
screen_x = Window.GetX();
screen_y = Window.GetY();
screen_w = Window.GetWidth();
screen_h = Window.GetHeight();

calls_per_tick = 5;
calls = 0;
tick = 0;
shown.key = "";
still_sprite = Sprite();
band_sprite = Sprite();
still_sprite.SetZ(1);
band_sprite.SetZ(2);

# The picture's place on the screen: at the largest whole multiple of its
# size that fits (as large as was written), or filling the largest 4:3
# rectangle, within the memory the pictures may take.
fun place(p) {
  if (fill_four_by_three) {
    w = screen_w;
    h = Math.Int(screen_w * 3 / 4);
    if (h > screen_h) {
      h = screen_h;
      w = Math.Int(screen_h * 4 / 3);
    }
    if (w * h > p.largest_area) {
      shrink = Math.Sqrt(p.largest_area / (w * h));
      w = Math.Int(w * shrink);
      h = Math.Int(h * shrink);
    }
    global.multiple = 1;
    global.shown_w = w;
    global.shown_h = h;
  } else {
    k = Math.Int(screen_w / p.width);
    if (Math.Int(screen_h / p.height) < k)
      k = Math.Int(screen_h / p.height);
    if (k < 1)
      k = 1;
    if (k > p.max_multiple)
      k = p.max_multiple;
    global.multiple = k;
    global.shown_w = p.width * k;
    global.shown_h = p.height * k;
  }
  global.shown_left = screen_x + Math.Int((screen_w - shown_w) / 2);
  global.shown_top = screen_y + Math.Int((screen_h - shown_h) / 2);
}

fun band_image(p, t) {
  image = Image(p.key + "-" + multiple + "-" + t + ".png");
  if (fill_four_by_three) {
    top = Math.Int(p.band_top * shown_h / p.height);
    bottom = Math.Int((p.band_top + p.band_rows) * shown_h / p.height);
    image = image.Scale(shown_w, bottom - top);
  }
  return image;
}

fun show(p) {
  global.shown = p;
  global.tick = 0;
  global.calls = 0;
  band_sprite.SetImage(Image("special://none"));
  place(p);
  if (p.still) {
    image = Image(p.key + "-" + multiple + ".png");
    if (fill_four_by_three)
      image = image.Scale(shown_w, shown_h);
    still_sprite.SetImage(image);
    still_sprite.SetPosition(shown_left, shown_top, 1);
  } else {
    still_sprite.SetImage(Image("special://none"));
  }
  band_sprite.SetImage(band_image(p, 0));
  band_sprite.SetPosition(shown_left, shown_top + Math.Int(p.band_top * shown_h / p.height), 2);
  place_text();
}

fun refresh() {
  if (shown.ticks > 1) {
    global.calls = calls + 1;
    if (calls >= calls_per_tick) {
      global.calls = 0;
      global.tick = tick + 1;
      if (tick >= shown.ticks)
        global.tick = 0;
      band_sprite.SetImage(band_image(shown, tick));
    }
  }
}
Plymouth.SetRefreshFunction(refresh);

# Text goes below the picture, or at the foot of the screen when the
# picture leaves no room, white on black so that it can be read: where it
# lies over the picture, a black strip (the one-pixel black.png, scaled)
# is put behind it.
backdrop_sprite = Sprite();
backdrop_sprite.SetZ(9);
message_shown = 0;
entry_shown = 0;
message_sprite = Sprite();
prompt_sprite = Sprite();
entry_sprite = Sprite();
message_sprite.SetZ(10);
prompt_sprite.SetZ(10);
entry_sprite.SetZ(10);
line_height = 24;

fun text_top() {
  top = shown_top + shown_h + Math.Int(line_height / 2);
  if (top + 3 * line_height > screen_y + screen_h)
    top = screen_y + screen_h - 3 * line_height;
  return top;
}

fun centre(sprite, image, row) {
  sprite.SetImage(image);
  if (image)
    sprite.SetX(screen_x + Math.Int((screen_w - image.GetWidth()) / 2));
  sprite.SetY(text_top() + row * line_height);
}

fun place_backdrop() {
  top = text_top();
  if ((message_shown || entry_shown) && top < shown_top + shown_h) {
    backdrop_sprite.SetImage(Image("black.png").Scale(screen_w, 3 * line_height + line_height / 2));
    backdrop_sprite.SetPosition(screen_x, top - Math.Int(line_height / 4), 9);
    backdrop_sprite.SetOpacity(1);
  } else {
    backdrop_sprite.SetOpacity(0);
  }
}

fun place_text() {
  place_backdrop();
  if (message_image)
    centre(message_sprite, message_image, 0);
  if (prompt_image)
    centre(prompt_sprite, prompt_image, 1);
  if (entry_image)
    centre(entry_sprite, entry_image, 2);
}

message_image = NULL;
prompt_image = NULL;
entry_image = NULL;

fun display_message(text) {
  global.message_image = Image.Text(text, 1, 1, 1);
  centre(message_sprite, message_image, 0);
  message_sprite.SetOpacity(1);
  global.message_shown = 1;
  place_backdrop();
}
Plymouth.SetDisplayMessageFunction(display_message);

fun hide_message(text) {
  message_sprite.SetOpacity(0);
  global.message_shown = 0;
  place_backdrop();
}
Plymouth.SetHideMessageFunction(hide_message);

fun show_entry(prompt, entry) {
  global.prompt_image = Image.Text(prompt, 1, 1, 1);
  global.entry_image = Image.Text(entry + "_", 1, 1, 1);
  centre(prompt_sprite, prompt_image, 1);
  centre(entry_sprite, entry_image, 2);
  prompt_sprite.SetOpacity(1);
  entry_sprite.SetOpacity(1);
  global.entry_shown = 1;
  place_backdrop();
}

fun display_password(prompt, bullets) {
  stars = "";
  i = 0;
  while (i < bullets) {
    stars = stars + "*";
    i++;
  }
  if (prompt == "")
    prompt = "Password";
  show_entry(prompt, stars);
}
Plymouth.SetDisplayPasswordFunction(display_password);

fun display_question(prompt, entry) {
  show_entry(prompt, entry);
}
Plymouth.SetDisplayQuestionFunction(display_question);

fun display_normal() {
  prompt_sprite.SetOpacity(0);
  entry_sprite.SetOpacity(0);
  global.entry_shown = 0;
  place_backdrop();
}
Plymouth.SetDisplayNormalFunction(display_normal);

mode = Plymouth.GetMode();
if ((mode == "shutdown" || mode == "reboot") && wait.key != "") {
  show(wait);
} else if ((mode == "shutdown" || mode == "reboot") && shutdown.key != "") {
  show(shutdown);
} else {
  show(logo);
}

# The last moment Plymouth tells a theme of is its quit: the "safe to turn
# off" screen is put up then, for a splash that is kept to the end.
fun quit() {
  if ((mode == "shutdown" || mode == "reboot") && shutdown.key != "" && shown.key != shutdown.key)
    show(shutdown);
}
Plymouth.SetQuitFunction(quit);
)PLY";

// A file name as it may stand on a line of the key file: no control
// character, so that no name can start a line of its own.
std::string OnOneLine(const std::string& text)
{
    std::string line;
    // The cast matters where char is signed: bytes of a UTF-8 name from 0x80 up would be negative
    // and turn into "?". A line break in a name does become "?".
    for (const char c : text)
        line += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return line;
}

}  // namespace

// The theme's name is used unfiltered, so it must have passed ThemeNameProblem; the logo's file
// name can be anything and goes through OnOneLine.
std::string ThemeDescriptor(const std::string& name, const std::string& logoFileName)
{
    // This is the place the theme has on the running system, even when it is written to an export
    // folder or installed under another root. Renaming the folder afterwards would break both
    // paths below.
    const std::string folder = kThemesFolder + name;
    const std::string logoName = OnOneLine(logoFileName);
    // The mark has to be the very first bytes: IsOurThemeFolder compares them before a folder may
    // be replaced, installed or removed.
    return std::string(kDescriptorMark) + " from " + logoName +
           "\n"
           "[Plymouth Theme]\n"
           "Name=" +
           name +
           "\n"
           "Description=The Windows 95 start-up logo " +
           logoName +
           ", as Glimmerly's preview shows it\n"
           "ModuleName=script\n"
           "\n"
           "[script]\n"
           "ImageDir=" +
           folder +
           "\n"
           "ScriptFile=" +
           folder + "/" + name + ".script\n";
}

// Call this after WritePictures, which may lower maxMultiple. With the earlier value the script
// could ask for a multiple whose files were not written.
std::string ThemeScript(const ThemePicture& logo, const ThemePicture& wait, const ThemePicture& shutdown,
                        ScreenShape shape)
{
    std::string script = "# Made by Glimmerly: the pictures this theme shows, then how it shows them.\n";
    // Must match the shape the pictures were made in: 1 makes the body scale them to a 4:3
    // rectangle, 0 makes it show them at a whole multiple.
    script += std::string("fill_four_by_three = ") + (shape == ScreenShape::Monitor4x3 ? "1" : "0") + ";\n";
    script += PictureTable("logo", logo);
    // A screen that was not supplied still gets its table, with an empty key for the body to test.
    // In shutdown or reboot mode the body shows wait if it has a key, else shutdown if that has
    // one, else the logo.
    script += PictureTable("wait", wait);
    script += PictureTable("shutdown", shutdown);
    // The body comes last because it calls show as it loads and needs the tables by then. On a
    // 1920x1080 screen a 640x400 picture fits 3 times across but 2 times down, so it is shown at
    // 1280x800, 320 from the left and 140 from the top. Text then starts at 140 + 800 + 12 = 952,
    // and its three 24-pixel lines fit. On 640x480 they would not, so text moves up to 408, over
    // the picture's last rows, and gets the black strip.
    return script + kScriptBody;
}

}  // namespace glimmerly
