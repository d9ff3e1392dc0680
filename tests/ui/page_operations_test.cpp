// SPDX-License-Identifier: GPL-3.0-or-later
// The window makes a logo: Tile/Chop, Center, Fewer Colors, Create and Load
// through scripted dialogs, each file compared byte for byte with what the
// core operation writes; refusals, failures and drops that change nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>

#include "gui_fixture.h"
#include "fixtures/child_process.h"
#include "logo/center.h"
#include "logo/make_logo.h"
#include "logo/tile_chop.h"
#include "reduce/reduce_colors.h"
#include "ui/UpDown.h"

namespace glimmerly {
namespace {

using test::BitmapLayout;
using test::FormRig;
using test::ReadBytes;

// `w` x `h` pixels using `colors` indices, so that tiling by halving keeps them all.
BitmapLayout Sized(std::int32_t w, std::int32_t h, int colors)
{
    BitmapLayout spec;
    spec.width = w;
    spec.height = h;
    // Columns 0 and 1 share an index, as do 2 and 3, so leaving out every second column loses no
    // colour. With 120 colours, (0, 0) and (1, 0) give 0, (2, 0) gives 1 and (0, 121) gives 1
    // again. `colors` must be from 1 to 256: zero would divide by zero, and more would not fit the
    // byte.
    spec.pixel = [colors](int x, int y) { return static_cast<std::uint8_t>((x / 2 + y) % colors); };
    return spec;
}

std::string Text(const QLabel* label) { return label->text().toStdString(); }

// The slot as the window reads it, for the core's reference output.
TBitmapStuff ReadSlot(const std::string& path)
{
    TBitmapStuff slot;
    EXPECT_FALSE(ReadBitmap(path, slot).has_value()) << path;
    // The test relies on the order of the status values: slots at stFullSize or later are counted,
    // earlier ones keep the count that ReadBitmap left.
    if (slot.Status >= stFullSize)
        CountColors(slot);
    return slot;
}

std::size_t FilesIn(const std::string& folder)
{
    // Counts the direct entries of the folder, subfolders included as one each; the empty braces
    // are the end iterator.
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// The steps build on each other: the resized animation sets how many colours the still may use,
// and the logo is made from the two files saved on the way. For each operation the core writes a
// ref_ file from the same input, and the form's file must equal it.
TEST(PageOperations, TypicalRunMakesTheLogoTheCoreMakes)
{
    FormRig rig;
    auto form = rig.makeForm();
    const auto& dir = rig.dir;
    test::WriteBmp(dir.file("photo.bmp"), Sized(640, 480, 200));
    test::WriteBmp(dir.file("still.bmp"), Sized(320, 400, 120));

    rig.choose(*form, form->AnimStuff, dir.file("photo.bmp"));
    EXPECT_EQ(Text(Find<QLabel>(*form, "lblAnimSize")), "640x480 (must resize)");
    ASSERT_TRUE(Find<QPushButton>(*form, "btnAnimResize")->isEnabled());

    // The reference works on a slot of its own, so the form's slot is untouched when the button is
    // clicked.
    TBitmapStuff reference = ReadSlot(dir.file("photo.bmp"));
    TileChopBitmap(reference, dir.file("ref_anim.bmp"));
    // Answers are queued before the click, because the save dialog opens and is answered inside
    // click().
    rig.dialogs.answers.push_back(dir.file("anim.bmp"));
    Find<QPushButton>(*form, "btnAnimResize")->click();
    EXPECT_EQ(rig.dialogs.shown.back().Title, "Save tiled/chopped to 320x400");
    // Each save dialog proposes a name that says what it holds, beside the source.
    EXPECT_EQ(rig.dialogs.shown.back().FileName, dir.file("photo_320x400.BMP"));
    EXPECT_EQ(ReadBytes(dir.file("anim.bmp")), ReadBytes(dir.file("ref_anim.bmp")));
    // After the save the slot holds the new file instead of the photo, so the labels and buttons
    // below describe anim.bmp.
    EXPECT_EQ(form->AnimStuff.FileName, dir.file("anim.bmp"));
    EXPECT_EQ(Text(Find<QLabel>(*form, "lblAnimSize")), "320x400 (200 colors)");
    EXPECT_FALSE(Find<QPushButton>(*form, "btnAnimResize")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(*form, "btnCreate")->isEnabled());  // the animation alone fits

    rig.choose(*form, form->StatStuff, dir.file("still.bmp"));
    // 200 animation colours and 120 still colours exceed 256. The box proposes what is left, 256 -
    // 200 = 56, and Create stays disabled until the still is reduced.
    EXPECT_EQ(Text(Find<QLabel>(*form, "lblStatColors")), "Must reduce colors");
    EXPECT_EQ(Find<QLineEdit>(*form, "edColors")->text(), "56");
    EXPECT_FALSE(Find<QPushButton>(*form, "btnCreate")->isEnabled());
    ASSERT_TRUE(Find<QPushButton>(*form, "btnFewerColors")->isEnabled());

    TBitmapStuff stillRef = ReadSlot(dir.file("still.bmp"));
    // The foreground setting is read from the form's own check box, so the reference follows its
    // default instead of assuming one.
    ReduceColors(stillRef, dir.file("ref_still56.bmp"), 56, Find<QCheckBox>(*form, "cbStatForeground")->isChecked());
    rig.dialogs.answers.push_back(dir.file("still56.bmp"));
    Find<QPushButton>(*form, "btnFewerColors")->click();
    EXPECT_EQ(rig.dialogs.shown.back().Title, "Save using 56 colors");
    EXPECT_EQ(rig.dialogs.shown.back().FileName, dir.file("still_56.BMP"));
    EXPECT_EQ(ReadBytes(dir.file("still56.bmp")), ReadBytes(dir.file("ref_still56.bmp")));
    EXPECT_EQ(Text(Find<QLabel>(*form, "lblStatColors")), "Uses 56 colors");
    ASSERT_TRUE(Find<QPushButton>(*form, "btnCreate")->isEnabled());

    TBitmapStuff logoRef;
    // Both inputs are the files the form saved above, so this reference can be made only after the
    // two earlier saves.
    MakeLogo(ReadSlot(dir.file("anim.bmp")), ReadSlot(dir.file("still56.bmp")),
             Find<QCheckBox>(*form, "cbAnimForeground")->isChecked(), dir.file("ref_logo.sys"), logoRef);
    ShowPage(*form, "tsLogo");
    rig.dialogs.answers.push_back(dir.file("logo.sys"));
    Find<QPushButton>(*form, "btnCreate")->click();
    EXPECT_EQ(rig.dialogs.shown.back().Title, "Save Merged Files as Logo Bitmap");
    EXPECT_EQ(rig.dialogs.shown.back().FileName, dir.file("LOGO.SYS"));
    EXPECT_EQ(ReadBytes(dir.file("logo.sys")), ReadBytes(dir.file("ref_logo.sys")));
    EXPECT_EQ(Text(Find<QLabel>(*form, "lblLogoName")), "logo.sys");
    // 200 and 56 colours come to 256, yet the finished logo is reported with 255.
    EXPECT_EQ(Text(Find<QLabel>(*form, "lblLogoColors")), "Uses 255 colors");
    EXPECT_TRUE(Find<QPushButton>(*form, "btnLogoDetails")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(*form, "btnPreview")->isEnabled());
    EXPECT_FALSE(Find<QLabel>(*form, "imgLogo")->pixmap().isNull());
    EXPECT_EQ(form->LogoStuff.Status, stAnimatedLogo);

    // Load shows it again, counted from its pixels.
    Find<QLabel>(*form, "lblLogoName")->clear();
    rig.dialogs.answers.push_back(dir.file("logo.sys"));
    Find<QPushButton>(*form, "btnLoad")->click();
    EXPECT_EQ(rig.dialogs.shown.back().Title, "Open Win95 Animated Logo");
    // The label was cleared before the click, so the name can be here only because Load set it.
    EXPECT_EQ(Text(Find<QLabel>(*form, "lblLogoName")), "logo.sys");
    EXPECT_EQ(Text(Find<QLabel>(*form, "lblLogoColors")), "Uses 255 colors");

    // Export proposes the logo's name as a GIF; Cancel writes nothing.
    Find<QPushButton>(*form, "btnExport")->click();
    EXPECT_EQ(rig.dialogs.shown.back().Title, "Export Animation as GIF");
    EXPECT_EQ(rig.dialogs.shown.back().FileName, dir.file("logo.GIF"));
    // No answer was queued for this dialog, and the scripted dialogs treat that as Cancel.
    EXPECT_FALSE(std::filesystem::exists(dir.file("logo.GIF")));
    EXPECT_TRUE(rig.messages.errorBoxes.empty());
    EXPECT_TRUE(rig.messages.reports.empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // the busy cursor is gone again
}

// One bitmap is smaller than 320x400 both ways, the other is wider but less high, so padding and
// cropping are both covered, once on each page.
TEST(PageOperations, CenterRefreshesEitherPage)
{
    FormRig rig;
    auto form = rig.makeForm();
    const auto& dir = rig.dir;
    test::WriteBmp(dir.file("small.bmp"), Sized(160, 100, 30));
    test::WriteBmp(dir.file("wide.bmp"), Sized(600, 300, 40));

    struct Case {
        // A reference to the form's own slot: the checks after the click see what the operation
        // put there, not a copy from when the table was built.
        TBitmapStuff& slot;
        QPushButton* center;
        QLabel* size;
        const char* source;
        const char* target;
    };
    const Case cases[] = {{form->AnimStuff, Find<QPushButton>(*form, "btnAnimCenter"),
                           Find<QLabel>(*form, "lblAnimSize"), "small.bmp", "c1.bmp"},
                          {form->StatStuff, Find<QPushButton>(*form, "btnStatCenter"),
                           Find<QLabel>(*form, "lblStatSize"), "wide.bmp", "c2.bmp"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        rig.choose(*form, c.slot, dir.file(c.source));
        ASSERT_TRUE(c.center->isEnabled());
        TBitmapStuff reference = ReadSlot(dir.file(c.source));
        // The reference goes to ref_c1.bmp or ref_c2.bmp, beside the form's output, so neither
        // overwrites the other before they are compared.
        CenterBitmap(reference, dir.file(std::string("ref_") + c.target));
        rig.dialogs.answers.push_back(dir.file(c.target));
        c.center->click();
        EXPECT_EQ(rig.dialogs.shown.back().Title, "Save centered in 320x400");
        EXPECT_EQ(ReadBytes(dir.file(c.target)), ReadBytes(dir.file(std::string("ref_") + c.target)));
        EXPECT_EQ(c.slot.Status, stFullSize);
        // Eight characters take in the size and the space after it; the colour count that may
        // follow is left out of the comparison.
        EXPECT_EQ(Text(c.size).substr(0, 8), "320x400 ");
        // A slot that already has full size has nothing left to center, so the button goes off.
        EXPECT_FALSE(c.center->isEnabled());
    }
}

TEST(PageOperations, FewerColorsWithForegroundKeepsTheTransparentColour)
{
    FormRig rig;
    auto form = rig.makeForm();
    const auto& dir = rig.dir;
    test::WriteBmp(dir.file("anim.bmp"), Sized(320, 400, 200));
    BitmapLayout still = Sized(320, 400, 120);
    // Colours about equally common, the lower-left one (index 117) among the
    // last: without the box it is folded away.
    still.pixel = [](int x, int y) { return static_cast<std::uint8_t>((x / 2 + y + 117) % 120); };
    test::WriteBmp(dir.file("still.bmp"), still);
    rig.choose(*form, form->AnimStuff, dir.file("anim.bmp"));
    rig.choose(*form, form->StatStuff, dir.file("still.bmp"));
    Find<QCheckBox>(*form, "cbStatForeground")->setChecked(true);
    ASSERT_TRUE(Find<QPushButton>(*form, "btnFewerColors")->isEnabled());

    // 117 is the formula's value at x = 0, y = 0: (0 / 2 + 0 + 117) % 120. The colour is copied
    // now, because Fewer Colors replaces the slot and its palette.
    const RgbQuad transparent = form->StatStuff.Palette[117];
    TBitmapStuff reference = ReadSlot(dir.file("still.bmp"));
    ReduceColors(reference, dir.file("ref_plain.bmp"), 56, false);
    const std::uint8_t plainCorner = FirstPixelIndex(dir.file("ref_plain.bmp"));
    // Checks the test data: without the foreground setting the corner must end up with another
    // colour. If it kept its colour anyway, the checks below would pass whether or not the box had
    // an effect.
    ASSERT_NE(ReadSlot(dir.file("ref_plain.bmp")).Palette[plainCorner], transparent);

    rig.dialogs.answers.push_back(dir.file("still56.bmp"));
    Find<QPushButton>(*form, "btnFewerColors")->click();
    const TBitmapStuff reduced = ReadSlot(dir.file("still56.bmp"));
    const std::uint8_t corner = FirstPixelIndex(dir.file("still56.bmp"));
    // Colours are compared, not indices, since the reduced file has a palette of its own and the
    // corner's index may have changed.
    EXPECT_EQ(reduced.Palette[corner], transparent);
    EXPECT_EQ(reduced.ColorsPresent, 56);
}

TEST(PageOperations, CreateShowsTheNoticeOfAGivenUpColour)
{
    FormRig rig;
    auto form = rig.makeForm();
    BitmapLayout all = Sized(320, 400, 256);
    // A row is 320 pixels wide and x advances the index by one, so each row alone runs through all
    // 256 indices.
    all.pixel = [](int x, int y) { return static_cast<std::uint8_t>((x + y * 3) % 256); };
    test::WriteBmp(rig.dir.file("all.bmp"), all);
    rig.choose(*form, form->AnimStuff, rig.dir.file("all.bmp"));
    // No still is chosen in this test: a full-size animation is enough for Create.
    ASSERT_TRUE(Find<QPushButton>(*form, "btnCreate")->isEnabled());
    rig.dialogs.answers.push_back(rig.dir.file("all.sys"));
    Find<QPushButton>(*form, "btnCreate")->click();
    // ASSERT, not EXPECT: the next line reads notices[0], which must exist.
    ASSERT_EQ(rig.messages.notices.size(), 1u);
    EXPECT_NE(rig.messages.notices[0].find("uses all 256 colors"), std::string::npos) << rig.messages.notices[0];
    // One of the 256 colours was given up, which is what the notice tells the user.
    EXPECT_EQ(Text(Find<QLabel>(*form, "lblLogoColors")), "Uses 255 colors");
}

// A logo loaded first; each refused file leaves it, its page and its buttons.
TEST(PageOperations, LoadRefusesWithItsMessagesAndKeepsTheLogo)
{
    FormRig rig;
    auto form = rig.makeForm();
    const auto& dir = rig.dir;
    BitmapLayout logo = Sized(320, 400, 30);
    // A nonzero clrImportant is what sets this file apart from the plain still below, which
    // differs in that field alone and is refused. The value 200 does not limit the count shown: 30
    // colours are counted from the pixels.
    logo.clrImportant = 200;
    test::WriteBmp(dir.file("good.sys"), logo);
    rig.dialogs.answers.push_back(dir.file("good.sys"));
    Find<QPushButton>(*form, "btnLoad")->click();
    ASSERT_EQ(Text(Find<QLabel>(*form, "lblLogoName")), "good.sys");

    BitmapLayout still = logo;
    still.clrImportant = 0;
    test::WriteBmp(dir.file("still.sys"), still);
    BitmapLayout sixteen = logo;
    // The pixels change along with clrUsed: indices stay from 0 to 15, so none points past the
    // shorter palette.
    sixteen.clrUsed = 16;
    sixteen.pixel = [](int x, int y) { return static_cast<std::uint8_t>((x + y) % 16); };
    test::WriteBmp(dir.file("sixteen.sys"), sixteen);
    BitmapLayout deep = logo;
    // 24 bits make 2^24 = 16777216 colours, the number the first error box must name.
    deep.bitCount = 24;
    test::WriteBmp(dir.file("deep.sys"), deep);
    BitmapLayout shortFile = logo;
    // The file is cut to 2078 bytes in total, while 320 * 400 = 128000 bytes of pixels are needed,
    // so reading runs past the end.
    shortFile.truncateTo = 1078 + 1000;
    test::WriteBmp(dir.file("short.sys"), shortFile);

    const std::string notLogo = " is not a Win95 animated logo bitmap";
    struct Case {
        const char* name;
        std::size_t boxes;
        std::size_t reports;
    };
    // A file of the wrong kind gets an error box, and deep.sys a second one that names its colour
    // depth first. A file that cannot be read to its end gets a report instead and no box.
    const Case cases[] = {{"still.sys", 1, 0}, {"sixteen.sys", 1, 0}, {"deep.sys", 2, 0}, {"short.sys", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lists are emptied for each file, so the counts below belong to this load alone.
        rig.messages.errorBoxes.clear();
        rig.messages.reports.clear();
        rig.dialogs.answers.push_back(dir.file(c.name));
        Find<QPushButton>(*form, "btnLoad")->click();
        // These two must stop the test on failure, since back() and [0] below need the entries to
        // exist.
        ASSERT_EQ(rig.messages.errorBoxes.size(), c.boxes);
        ASSERT_EQ(rig.messages.reports.size(), c.reports);
        if (c.boxes > 0) {
            EXPECT_EQ(rig.messages.errorBoxes.back(), "Sorry, " + dir.file(c.name) + notLogo);
        }
        if (c.boxes == 2) {
            EXPECT_NE(rig.messages.errorBoxes[0].find("16777216-color bitmap"), std::string::npos)
                << rig.messages.errorBoxes[0];
        }
        if (c.reports > 0) {
            EXPECT_EQ(rig.messages.reports[0], "Could not read short.sys: Read beyond end of file");
        }
        // The slot, the labels and the button still belong to good.sys; with four files in a row,
        // a refusal that damaged the logo would also show in the next round.
        EXPECT_EQ(form->LogoStuff.FileName, dir.file("good.sys"));
        EXPECT_EQ(Text(Find<QLabel>(*form, "lblLogoName")), "good.sys");
        EXPECT_EQ(Text(Find<QLabel>(*form, "lblLogoColors")), "Uses 30 colors");
        EXPECT_TRUE(Find<QPushButton>(*form, "btnPreview")->isEnabled());
    }
}

TEST(PageOperations, WrongExtensionsAndCancelWriteNothing)
{
    FormRig rig;
    auto form = rig.makeForm();
    const auto& dir = rig.dir;
    test::WriteBmp(dir.file("photo.bmp"), Sized(640, 480, 100));
    test::WriteBmp(dir.file("still.bmp"), Sized(320, 400, 200));
    rig.choose(*form, form->AnimStuff, dir.file("photo.bmp"));
    rig.choose(*form, form->StatStuff, dir.file("still.bmp"));
    // Counted after both sources are written, so a later difference can come only from a button.
    const std::size_t before = FilesIn(dir.path());

    struct Case {
        QPushButton* button;
        std::optional<std::string> answer;
        const char* message;  // nullptr: cancelled
    };
    // The names with a wrong extension belong to no existing file, so the refusal rests on the
    // name alone. A row without an answer stands for Cancel and expects no message.
    const Case cases[] = {
        {Find<QPushButton>(*form, "btnAnimResize"), dir.file("out.png"), "Extension must be .BMP"},
        {Find<QPushButton>(*form, "btnAnimCenter"), dir.file("out.sys"), "Extension must be .BMP"},
        {Find<QPushButton>(*form, "btnCreate"), std::nullopt, nullptr},
        {Find<QPushButton>(*form, "btnAnimResize"), std::nullopt, nullptr},
        {Find<QPushButton>(*form, "btnLoad"), dir.file("logo.bmp"), "Extension must be .SYS"},
        {Find<QPushButton>(*form, "btnLoad"), std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        rig.messages.errorBoxes.clear();
        rig.dialogs.answers.push_back(c.answer);
        // click() does nothing on a disabled button, and Create is off while the photo has the
        // wrong size. Enabling it by hand lets the click reach the handler.
        c.button->setEnabled(true);
        c.button->click();
        if (c.message) {
            ASSERT_EQ(rig.messages.errorBoxes.size(), 1u);
            EXPECT_EQ(rig.messages.errorBoxes[0], c.message);
        } else {
            EXPECT_TRUE(rig.messages.errorBoxes.empty());
        }
        EXPECT_EQ(FilesIn(dir.path()), before);
        EXPECT_EQ(form->AnimStuff.FileName, dir.file("photo.bmp"));
        EXPECT_EQ(Text(Find<QLabel>(*form, "lblAnimSize")), "640x480 (must resize)");
        EXPECT_EQ(form->LogoStuff.Status, stEmpty);
    }
}

// Tests run as root, who may write anywhere: the save runs with the
// effective user id of "nobody" so that a read-only folder is one.
class AsNobody {
public:
    // The order matters: seteuid is tried only when running as root. For another user, or if the
    // change fails, active_ is false and the test goes on under the current id.
    AsNobody() : active_(::geteuid() == 0 && ::seteuid(test::kNobody) == 0) {}
    ~AsNobody()
    {
        // Only the effective id was changed, so the process may still take 0 back. If that fails,
        // later tests would run as the wrong user, and a destructor cannot return an error, so the
        // process ends.
        if (active_ && ::seteuid(0) != 0)
            std::abort();
    }
    // A copy would restore the id a second time, or too early, when the first of the two goes.
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;

private:
    // True only if this object changed the id, so the destructor undoes nothing it did not do.
    bool active_;
};

TEST(PageOperations, ReadOnlyTargetFolderReportsTheErrorAndKeepsEverything)
{
    FormRig rig;
    auto form = rig.makeForm();
    const auto& dir = rig.dir;
    std::filesystem::create_directory(dir.file("out"));
    test::WriteBmp(dir.file("photo.bmp"), Sized(640, 480, 100));
    // The target exists already, with three bytes that are no bitmap: a failed save must not
    // truncate or replace it.
    test::WriteBytes(dir.file("out/anim.bmp"), {1, 2, 3});
    rig.choose(*form, form->AnimStuff, dir.file("photo.bmp"));
    const TBitmapStuff before = form->AnimStuff;
    // The folder "out" exists by now and counts as one entry, here and in the check at the end.
    const std::size_t filesBefore = FilesIn(dir.path());

    // Everyone may read the source; nobody may write either folder.
    std::filesystem::permissions(dir.path(), std::filesystem::perms(0555));
    // 0555 lets everyone read and enter but nobody write. Root is not held by these bits, hence
    // the change of user below.
    std::filesystem::permissions(dir.file("out"), std::filesystem::perms(0555));
    rig.dialogs.answers.push_back(dir.file("out/anim.bmp"));
    {
        // The block ends the change of user before the permissions are put back: "nobody" does not
        // own these folders and could not change them.
        const AsNobody nobody;
        Find<QPushButton>(*form, "btnAnimResize")->click();
    }
    // Write permission is given back before the checks, so that a failing ASSERT cannot leave
    // folders whose contents an ordinary user is unable to delete.
    std::filesystem::permissions(dir.path(), std::filesystem::perms(0700));
    std::filesystem::permissions(dir.file("out"), std::filesystem::perms(0755));

    ASSERT_EQ(rig.messages.reports.size(), 1u);
    EXPECT_EQ(rig.messages.reports[0], "Could not save anim.bmp: File access denied");
    EXPECT_EQ(ReadBytes(dir.file("out/anim.bmp")), (std::vector<std::uint8_t>{1, 2, 3}));
    // One entry means that no temporary or half-written file stayed beside anim.bmp.
    EXPECT_EQ(FilesIn(dir.file("out")), 1u);
    EXPECT_EQ(FilesIn(dir.path()), filesBefore);
    EXPECT_EQ(form->AnimStuff.FileName, before.FileName);
    EXPECT_EQ(form->AnimStuff.Status, stMustResize);
    EXPECT_EQ(Text(Find<QLabel>(*form, "lblAnimSize")), "640x480 (must resize)");
    EXPECT_TRUE(Find<QPushButton>(*form, "btnAnimResize")->isEnabled());
    // The busy cursor must go on the failing path as well as after a successful save.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Drops a list of files on the window with the given page in front; true
// when the window took the drop. Only the drop event itself is delivered.
bool DropOnly(TMainForm& form, const char* page, const QList<QUrl>& urls)
{
    ShowPage(form, page);
    // The events hold a pointer to this object, so it must outlive both sendEvent calls.
    QMimeData data;
    data.setUrls(urls);
    // A drop is preceded by an enter event, as in a real drag. The answer to it is not looked at:
    // the result is that of the drop alone.
    QDragEnterEvent enter(QPoint(200, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    QDropEvent drop(QPointF(200, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);
    return drop.isAccepted();
}

// The same, and what the drop leads to once the event has returned.
void Drop(TMainForm& form, const char* page, const QList<QUrl>& urls)
{
    DropOnly(form, page, urls);
    // The form posts the work a drop leads to; this delivers it at once, without running an event
    // loop.
    QCoreApplication::sendPostedEvents();
}

QUrl File(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }

TEST(PageOperations, ADropReturnsBeforeItsBoxOrDialogOpens)
{
    FormRig rig;
    auto form = rig.makeForm();
    const auto& dir = rig.dir;
    test::WriteBmp(dir.file("anim.bmp"), Sized(320, 400, 50));
    test::WriteBytes(dir.file("notes.txt"), {'h', 'i'});

    // Refused: not taken, and its box comes afterwards.
    EXPECT_FALSE(DropOnly(*form, "tsAnimation", {File(dir.file("notes.txt"))}));
    // No box yet: it comes with the posted events on the next line, after the drop has returned.
    EXPECT_TRUE(rig.messages.errorBoxes.empty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(rig.messages.errorBoxes.size(), 1u);

    // Taken: the file is read once the drop has ended, on the page it was dropped on.
    EXPECT_TRUE(DropOnly(*form, "tsAnimation", {File(dir.file("anim.bmp"))}));
    EXPECT_EQ(form->AnimStuff.FileName, "");
    // Another page comes to the front between the drop and its work. The file must still go to the
    // animation slot, so the page has to be remembered at the drop, not looked up later.
    ShowPage(*form, "tsStatic");
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(form->AnimStuff.FileName, dir.file("anim.bmp"));
    EXPECT_EQ(form->StatStuff.FileName, "");
}

TEST(PageOperations, DroppedFilesAreChosenOrLoadedOrRefused)
{
    FormRig rig;
    auto form = rig.makeForm();
    const auto& dir = rig.dir;
    EXPECT_TRUE(form->acceptDrops());
    test::WriteBmp(dir.file("anim.bmp"), Sized(320, 400, 50));
    test::WriteBmp(dir.file("still.BMP"), Sized(320, 400, 20));
    BitmapLayout logo = Sized(320, 400, 30);
    logo.clrImportant = 100;
    test::WriteBmp(dir.file("logo.sys"), logo);
    test::WriteBytes(dir.file("notes.txt"), {'h', 'i'});

    Drop(*form, "tsAnimation", {File(dir.file("anim.bmp"))});
    EXPECT_EQ(form->AnimStuff.FileName, dir.file("anim.bmp"));
    EXPECT_EQ(Text(Find<QLabel>(*form, "lblAnimColors")), "Uses 50 colors");

    Drop(*form, "tsStatic", {File(dir.file("still.BMP"))});
    EXPECT_EQ(form->StatStuff.FileName, dir.file("still.BMP"));
    // 50 and 20 colours fit into 256 together and both bitmaps have full size, so Create is
    // offered.
    EXPECT_TRUE(Find<QPushButton>(*form, "btnCreate")->isEnabled());

    // The same file as the other slot holds is refused by the same test as Choose.
    Drop(*form, "tsStatic", {File(dir.file("anim.bmp"))});
    ASSERT_EQ(rig.messages.errorBoxes.size(), 1u);
    EXPECT_EQ(rig.messages.errorBoxes[0],
              "You cannot use the same file for the animation bitmap and the static bitmap");
    EXPECT_EQ(form->StatStuff.FileName, dir.file("still.BMP"));

    Drop(*form, "tsLogo", {File(dir.file("logo.sys"))});
    EXPECT_EQ(form->LogoStuff.FileName, dir.file("logo.sys"));
    EXPECT_EQ(Text(Find<QLabel>(*form, "lblLogoColors")), "Uses 30 colors");

    struct Refused {
        const char* page;
        QList<QUrl> urls;
        // The start of the expected message; the box may say more after it.
        const char* message;
    };
    // The rows cover a wrong extension on two pages, two files at once, an address that is no
    // local file, and a page that takes no bitmap.
    const Refused refused[] = {
        {"tsAnimation", {File(dir.file("notes.txt"))}, "Cannot use notes.txt: Extension must be .BMP"},
        {"tsLogo", {File(dir.file("notes.txt"))}, "Cannot use notes.txt: Extension must be .SYS"},
        {"tsStatic", {File(dir.file("anim.bmp")), File(dir.file("logo.sys"))}, "Drop one file at a time"},
        {"tsAnimation", {QUrl("https://example.org/logo.bmp")}, "Only a file from this computer can be dropped here"},
        {"tsAbout", {File(dir.file("anim.bmp"))}, "Drop a bitmap on page"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.message);
        rig.messages.errorBoxes.clear();
        Drop(*form, r.page, r.urls);
        ASSERT_EQ(rig.messages.errorBoxes.size(), 1u);
        // rfind with position 0 can match only at the very start, so this is a "begins with" test.
        EXPECT_EQ(rig.messages.errorBoxes[0].rfind(r.message, 0), 0u) << rig.messages.errorBoxes[0];
        // The three slots were filled above, and each refusal must leave them as they are.
        EXPECT_EQ(form->AnimStuff.FileName, dir.file("anim.bmp"));
        EXPECT_EQ(form->StatStuff.FileName, dir.file("still.BMP"));
        EXPECT_EQ(form->LogoStuff.FileName, dir.file("logo.sys"));
    }
}

TEST(PageOperations, ALogoOrABitmapDroppedOnTheWrongPageGoesHome)
{
    FormRig rig;
    auto form = rig.makeForm();
    const auto& dir = rig.dir;
    BitmapLayout logo = Sized(320, 400, 30);
    logo.clrImportant = 100;
    test::WriteBmp(dir.file("LOGO.SYS"), logo);
    test::WriteBmp(dir.file("anim.bmp"), Sized(320, 400, 50));
    test::WriteBytes(dir.file("notes.txt"), {'h', 'i'});

    Drop(*form, "tsAnimation", {File(dir.file("LOGO.SYS"))});
    EXPECT_EQ(form->LogoStuff.FileName, dir.file("LOGO.SYS"));
    EXPECT_EQ(form->AnimStuff.FileName, "");
    // The form itself changed the page: Drop had put tsAnimation in front.
    EXPECT_EQ(PageInFront(*form), "tsLogo");
    EXPECT_EQ(Text(Find<QLabel>(*form, "lblLogoColors")), "Uses 30 colors");
    // Going to another page is told as a notice, not as an error, since the file was used.
    EXPECT_EQ(rig.messages.notices,
              std::vector<std::string>{"LOGO.SYS is a logo: it is loaded on page \"Logo bitmap\""});

    // Drop first brings tsAnimation back to the front. A text file belongs on no page, so it is
    // refused by the rule of the page it was dropped on.
    Drop(*form, "tsAnimation", {File(dir.file("notes.txt"))});
    EXPECT_EQ(rig.messages.errorBoxes, std::vector<std::string>{"Cannot use notes.txt: Extension must be .BMP"});

    // Emptied so that the comparison below sees the second notice alone.
    rig.messages.notices.clear();
    Drop(*form, "tsLogo", {File(dir.file("anim.bmp"))});
    EXPECT_EQ(form->AnimStuff.FileName, dir.file("anim.bmp"));
    EXPECT_EQ(PageInFront(*form), "tsAnimation");
    EXPECT_EQ(rig.messages.notices,
              std::vector<std::string>{"anim.bmp is a bitmap: it is chosen on page \"Animation bitmap\""});
    EXPECT_EQ(form->LogoStuff.FileName, dir.file("LOGO.SYS")) << "the logo stays";
}

}  // namespace
}  // namespace glimmerly
