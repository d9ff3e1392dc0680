// SPDX-License-Identifier: GPL-3.0-or-later
// The generator dialog driven headless: its first choices, the "GenForm"
// settings at every close, OK writing what glimmerly-cli generate writes and
// loading it into the animation slot, the colour boxes, failures that keep
// the dialog open, and the cycling sample.
#include <gtest/gtest.h>

#include <filesystem>

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "generator/generate_file.h"
#include "generator/random_below.h"
#include "logo/make_logo.h"
#include "preview/logo_picture.h"
#include "preview/palette_cycle.h"
#include "rules/gen_form_rules.h"
#include "generator/render_picture.h"
#include "gui_fixture.h"
#include "fixtures/run_command.h"
#include "platform/io_error.h"
#include "platform/replace_file.h"
#include "ui/ColorBox.h"
#include "ui/GenForm.h"
#include "ui/RadioGroup.h"

namespace glimmerly {
namespace {

using test::FormRig;
using test::ReadBytes;

// Gives back the label of the selected button, so expectations compare what the user reads. With
// no selection the index is negative, and "(none)" is returned before it could be used to look up
// a button.
std::string Chosen(const TRadioGroup* g)
{
    return g->itemIndex() < 0 ? std::string("(none)") : g->button(g->itemIndex())->text().toStdString();
}

void writeText(const std::string& path, const std::string& text) { test::WriteBytes(path, {text.begin(), text.end()}); }

// The main window with its generator dialog; the user's actions in the
// dialog are scripted, and the dialog is shown (without blocking) while
// they run. A dialog still open afterwards is closed with Cancel.
struct GenRig {
    // Declaration order matters. The temporary folder in `rig` must exist before `genFile` is
    // built from it, and members are destroyed in reverse: `gen` goes before the `form` it was
    // built on, and both go before `rig`.
    FormRig rig;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TGenForm> gen;
    // The path the generator writes to. The form asks for it through a callback that reads this
    // member at the time of the call, so a test can point it elsewhere after construction.
    std::string genFile = rig.dir.file("Glimmerly_gen.bmp");
    std::function<void(TGenForm&)> user;
    // Whether the dialog was still on screen when the script ended, noted before the rig closes
    // it. False means the script's own clicks closed it.
    bool leftOpen = false;
    int shown = 0;
    std::vector<std::uint32_t> colorAsked;
    // What the replaced colour chooser returns. An empty value stands for a chooser the user
    // cancelled, and it stays in force until a test changes it.
    std::optional<std::uint32_t> colorAnswer;

    explicit GenRig(const std::string& iniText = {})
    {
        // The settings must be on disk before the form and the dialog are built: tests look at the
        // choices taken from them straight after construction.
        if (!iniText.empty())
            writeText(rig.iniFileName, iniText);
        form = rig.makeForm();
        gen = std::make_unique<TGenForm>(form.get(), form->services());
        form->setGenForm(gen.get());
        // This callback and the two below hold `this`, so a GenRig has to stay where it was built.
        form->deps().genFileName = [this] { return genFile; };
        // Stands in for a blocking modal loop. show() returns at once, so the script runs here,
        // inside the click that opened the dialog, and whatever is still visible afterwards is
        // rejected. With no script the dialog is simply shown and closed.
        form->deps().showModal = [this](QDialog& d) {
            ++shown;
            d.show();
            if (user)
                user(*gen);
            leftOpen = d.isVisible();
            if (leftOpen)
                d.reject();
        };
        // Notes the colour the box offered as its starting point, so tests can tell which box
        // asked and how many times.
        gen->chooseColor = [this](std::uint32_t initial, QWidget*) {
            colorAsked.push_back(initial);
            return colorAnswer;
        };
    }

    // The click runs the whole exchange before it returns: the dialog opens, the script acts, the
    // dialog closes. Tests can therefore check files, slots and settings on the next line. The
    // script is kept until the next call replaces it.
    void generate(std::function<void(TGenForm&)> script)
    {
        user = std::move(script);
        Find<QPushButton>(*form, "btnGenerate")->click();
    }

    // Reads the settings file afresh at each call, so it sees what was really written and not what
    // the dialog holds. The result is -99 when the key is absent, which is how tests tell "not
    // stored" from a stored 0.
    int stored(const char* key) const { return IniFile(rig.iniFileName).readInteger("GenForm", key, -99); }
};

// What the dialog's sample shows at each tick is what the logo made from
// the generated file shows there, the logo's wide pixels seen once.
TEST(GenForm, TheSampleCyclesAsTheMergedLogoDoes)
{
    const struct {
        int shape, colors, width;
    } cases[] = {
        {shCircle, 64, 8},  // uses 48 of its 64 colours
        {shSpiral, 16, 1},
        {shRandom, 36, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(kShapeNames[static_cast<std::size_t>(c.shape)]));
        test::TempDir dir;
        GenSettings settings;
        settings.shape = c.shape;
        settings.colors = c.colors;
        settings.width = c.width;
        RandomState = 12345;
        // Copied before either render, so the sample and the full picture start from the same
        // seed, 12345. As they draw from separate variables, the order in which the two arguments
        // below are evaluated makes no difference.
        std::uint32_t state = RandomState;
        const LogoBandSample sample = SampleAsLogo(RenderSample(settings, RandomState), RenderPicture(settings, state));
        GenerateFile(dir.file("gen.bmp"), settings);

        // `stat` stays empty, so the logo is made from the animation alone and its colours can be
        // compared directly with the sample's.
        TBitmapStuff anim, stat, logo;
        ASSERT_EQ(ReadBitmap(dir.file("gen.bmp"), anim), std::nullopt);
        CountColors(anim);
        MakeLogo(anim, stat, false, dir.file("logo.SYS"), logo);
        const LogoPictureLoad load = LoadLogoPicture(dir.file("logo.SYS"));
        // Must stop the test on failure, since the picture is dereferenced on the next line.
        ASSERT_TRUE(load.accepted());
        const LogoPicture& picture = *load.picture;
        EXPECT_EQ(sample.firstCycled, picture.firstCycled);
        // Tick 0 checks the unturned palette, and the later ones go round the band. For a band of
        // 16 colours, tick 47 is 15 steps into the third turn and tick 100 is 4 steps into the
        // seventh, so an error in wrapping would show.
        for (const std::uint64_t tick : {0u, 1u, 5u, 47u, 100u}) {
            const ColorTable logoColors = picture.paletteAt(tick);
            const ColorTable sampleColors = PaletteAtTick(sample.palette, sample.firstCycled, tick);
            // Mismatches are counted, so a wrong palette gives one failure per tick and not one
            // per pixel.
            int differ = 0;
            for (int j = 0; j < kSampleHeight; ++j)
                for (int i = 0; i < kSampleWidth; ++i) {
                    const RgbQuad& s = sampleColors[sample.pixels[static_cast<std::size_t>(j * kSampleWidth + i)]];
                    // A sample pixel stands for a square of kSampleStep by kSampleStep picture
                    // pixels and is compared with the one at its middle. With a step of 5, sample
                    // row 0 looks at stored row 2 and row 1 at stored row 7.
                    const int storedRow = kSampleStep * j + kSampleStep / 2;
                    // The column is doubled because a logo pixel covers two columns of the
                    // picture. The row is flipped because stored rows run the other way from the
                    // logo's: of 400 rows, stored row 2 is row 397 here.
                    const RgbQuad& l = logoColors[picture.indexAt(2 * (kSampleStep * i + kSampleStep / 2),
                                                                  kFullHeight - 1 - storedRow)];
                    // Compares the colours reached through the two palettes, not the palette
                    // indexes, and of those just red, green and blue.
                    differ += std::tie(s.rgbRed, s.rgbGreen, s.rgbBlue) != std::tie(l.rgbRed, l.rgbGreen, l.rgbBlue);
                }
            EXPECT_EQ(differ, 0) << "tick " << tick;
        }
    }
}

TEST(GenForm, AltGOnTheAnimationPageOpensIt)
{
    GenRig r;
    r.form->show();
    r.form->activateWindow();
    // Key shortcuts are delivered to the active window, so the key press must wait for the
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(r.form.get()));
    Find<QPushButton>(*r.form, "btnAnimChoose")->setFocus();
    QTest::keyClick(r.form.get(), Qt::Key_G, Qt::AltModifier);
    // A button's letter presses it after a moment, as a click shows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.shown == 1; }, 2000));
}

// Built without a settings file, so these are the built-in choices. Sizes and places are exact,
// which makes a moved or resized control fail here by name.
TEST(GenForm, WithoutSettingsShowsTheDefaultsInThePartsLayout)
{
    GenRig r;
    const TGenForm& g = *r.gen;
    EXPECT_TRUE(g.isHidden());
    EXPECT_EQ(g.windowTitle().toStdString(), "Glimmerly Animated Background Generator");
    EXPECT_EQ(g.size(), QSize(488, 199));
    EXPECT_EQ(Chosen(g.rgShape), "Brocade");
    EXPECT_EQ(Chosen(g.rgDirection), "Out / Right / Up");
    EXPECT_EQ(Chosen(g.rgGradient), "1 -> 2 -> 3");
    EXPECT_EQ(Chosen(g.rgColors), "36");
    EXPECT_EQ(Chosen(g.rgWidth), "2");
    EXPECT_EQ(g.pb1->color(), ColorWord(255, 0, 0));
    EXPECT_EQ(g.pb2->color(), ColorWord(0, 0, 255));
    EXPECT_EQ(g.pb3->color(), ColorWord(0, 255, 0));

    const struct {
        const QWidget* w;
        QRect place;
        THelpContext context;
    } controls[] = {
        {g.rgShape, {8, 8, 193, 185}, THelpContext::GenShape},
        {g.rgDirection, {208, 8, 121, 65}, THelpContext::GenDirection},
        {g.rgGradient, {208, 112, 121, 81}, THelpContext::GenGradient},
        {g.rgColors, {336, 8, 89, 153}, THelpContext::GenColors},
        {g.rgWidth, {432, 8, 49, 153}, THelpContext::GenWidth},
        {g.btnCancel, {336, 168, 73, 25}, THelpContext::GenCancel},
        {g.btnOK, {412, 168, 69, 25}, THelpContext::GenOK},
        {g.pnlClient, {0, 0, 488, 199}, THelpContext::GeneratorWindow},
        {g.pb1, {209, 80, 33, 25}, THelpContext::None},
        {g.pb2, {252, 80, 33, 25}, THelpContext::None},
        {g.pb3, {295, 80, 33, 25}, THelpContext::None},
    };
    for (const auto& c : controls) {
        EXPECT_EQ(c.w->geometry(), c.place) << c.w->objectName().toStdString();
        EXPECT_EQ(HelpContextOf(c.w), c.context) << c.w->objectName().toStdString();
    }
    EXPECT_EQ(HelpContextOf(&g), THelpContext::GeneratorWindow);
    // Twenty shapes in two columns put items 0 to 9 in the first and item 10 at the top of the
    // second, level with item 0.
    EXPECT_EQ(g.rgShape->count(), 20);
    EXPECT_EQ(g.rgShape->button(19)->text().toStdString(), "Vert Waves");
    // Two columns, filled column by column.
    EXPECT_EQ(g.rgShape->button(10)->text().toStdString(), "Mandel II");
    EXPECT_GT(g.rgShape->button(10)->x(), g.rgShape->button(9)->x());
    EXPECT_EQ(g.rgShape->button(10)->y(), g.rgShape->button(0)->y());
    // Items are counted from 0, so the last of the 16 colour choices, item 15, reads 64, and the
    // last width, item 7, reads 8.
    EXPECT_EQ(g.rgColors->button(15)->text().toStdString(), "64");
    EXPECT_EQ(g.rgWidth->button(7)->text().toStdString(), "8");
    EXPECT_TRUE(g.btnOK->isDefault());
    EXPECT_EQ(g.pb1->tag(), 49);
    EXPECT_EQ(g.actColor3->shortcut(), QKeySequence(Qt::ALT | Qt::Key_3));
}

// The file stores item numbers, not the values on the buttons: Width=3 selects the fourth width,
// "4". A number past the end gives the last item (99 becomes "Vert Waves"), while a negative one
// gives the default, "36", and not the first item.
TEST(GenForm, StoredItemsOutsideTheirGroupsAreBroughtIn)
{
    GenRig r("[GenForm]\nShape=99\nColors=-5\nWidth=3\nLeft=100\nTop=50\n");
    EXPECT_EQ(r.gen->frameGeometry().topLeft(), QPoint(100, 50));
    EXPECT_EQ(Chosen(r.gen->rgShape), "Vert Waves");
    EXPECT_EQ(Chosen(r.gen->rgColors), "36");
    EXPECT_EQ(Chosen(r.gen->rgWidth), "4");
}

// Choices are kept even when the dialog is cancelled; what Cancel holds back is the file, the load
// into the slot and the foreground tick.
TEST(GenForm, CancelStoresTheChangedChoicesAndGeneratesNothing)
{
    GenRig r;
    r.colorAnswer = ColorWord(1, 2, 3);
    r.generate([](TGenForm& g) {
        g.rgShape->button(16)->click();
        g.rgDirection->button(1)->click();
        g.rgGradient->button(0)->click();
        g.rgColors->button(3)->click();
        g.rgWidth->button(5)->click();
        g.actColor2->trigger();
        g.btnCancel->click();
    });
    EXPECT_FALSE(r.leftOpen);
    EXPECT_EQ(r.colorAsked, std::vector<std::uint32_t>{ColorWord(0, 0, 255)});
    EXPECT_FALSE(std::filesystem::exists(r.genFile));
    EXPECT_EQ(r.form->AnimStuff.Status, stEmpty);
    EXPECT_FALSE(Find<QCheckBox>(*r.form, "cbStatForeground")->isChecked());
    EXPECT_EQ(r.stored("Shape"), 16);
    EXPECT_EQ(r.stored("Direction"), 1);
    EXPECT_EQ(r.stored("Gradient"), 0);
    EXPECT_EQ(r.stored("Colors"), 3);
    EXPECT_EQ(r.stored("Width"), 5);
    // A colour is stored as one number with red in the lowest byte and green in the next: pure red
    // is 255 and pure green is 255 * 256 = 65280.
    EXPECT_EQ(r.stored("Color1"), 255);
    EXPECT_EQ(r.stored("Color2"), static_cast<int>(ColorWord(1, 2, 3)));
    EXPECT_EQ(r.stored("Color3"), 65280);
    // The position depends on the window system, so the test asks just that one was written.
    EXPECT_NE(r.stored("Left"), -99);
    EXPECT_NE(r.stored("Top"), -99);

    // The next start takes them up again.
    GenRig again;
    // The second rig has its own folder and has already built its form and dialog there, so the
    // file is copied over whatever is present, and a further dialog is built afterwards to read
    // it.
    std::filesystem::copy_file(r.rig.iniFileName, again.rig.iniFileName,
                               std::filesystem::copy_options::overwrite_existing);
    TGenForm restarted(again.form.get(), again.form->services());
    EXPECT_EQ(Chosen(restarted.rgShape), "Spiral");
    EXPECT_EQ(restarted.pb2->color(), ColorWord(1, 2, 3));
}

TEST(GenForm, OkWritesWhatTheCommandLineWritesAndLoadsIt)
{
    GenRig r;
    r.colorAnswer = ColorWord(0x10, 0x20, 0x30);
    r.generate([](TGenForm& g) {
        g.rgShape->button(12)->click();  // "Random": the seed decides every pixel
        g.rgDirection->button(1)->click();
        g.rgGradient->button(3)->click();
        g.rgColors->button(15)->click();
        g.rgWidth->button(7)->click();
        g.actColor1->trigger();
        // Set last, right before OK, so that nothing done while making the choices can move the
        // seed on from the 4242 given to the command line below.
        RandomState = 4242;
        g.btnOK->click();
    });
    EXPECT_FALSE(r.leftOpen);
    EXPECT_TRUE(r.rig.messages.reports.empty());
    EXPECT_TRUE(r.rig.messages.errorBoxes.empty());
    EXPECT_EQ(r.stored("Colors"), 15);
    EXPECT_EQ(r.stored("Width"), 7);

    const std::string reference = r.rig.dir.file("cli.bmp");
    // These arguments must repeat the script's choices by value: colour item 15 is 64, width item
    // 7 is 8, and box 1's answer is 102030 in hexadecimal. Boxes 2 and 3 were not touched, so
    // their default blue and green are spelled out.
    const test::CommandResult cli =
        test::RunCommand({GLIMMERLY_CLI_PATH, "generate", reference,  "--shape",  "Random",  "--direction", "in",
                          "--gradient",       "3",        "--colors", "64",       "--width", "8",           "--color1",
                          "102030",           "--color2", "0000FF",   "--color3", "00FF00",  "--seed",      "4242"});
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    EXPECT_EQ(ReadBytes(r.genFile), ReadBytes(reference));

    TMainForm& f = *r.form;
    EXPECT_EQ(f.AnimStuff.FileName, r.genFile);
    EXPECT_EQ(f.AnimStuff.Status, stFullSize);
    EXPECT_EQ(Find<QLabel>(f, "lblAnimName")->text().toStdString(), "Glimmerly_gen.bmp");
    EXPECT_EQ(Find<QLabel>(f, "lblAnimSize")->text().toStdString(), "320x400 (64 colors)");
    EXPECT_FALSE(Find<QLabel>(f, "imgAnim")->pixmap().isNull());
    // OK ticks the static picture's foreground box and leaves the animation's clear.
    EXPECT_TRUE(Find<QCheckBox>(f, "cbStatForeground")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(f, "cbAnimForeground")->isChecked());
}

TEST(GenForm, GeneratingTwiceOverwritesTheFileAndReloadsIt)
{
    GenRig r;
    r.generate([](TGenForm& g) { g.btnOK->click(); });
    EXPECT_EQ(Find<QLabel>(*r.form, "lblAnimSize")->text().toStdString(), "320x400 (36 colors)");
    r.generate([](TGenForm& g) {
        g.rgShape->button(1)->click();
        g.rgColors->button(0)->click();
        RandomState = 7;
        g.btnOK->click();
    });
    EXPECT_EQ(r.shown, 2);
    EXPECT_TRUE(r.rig.messages.reports.empty());
    EXPECT_EQ(Find<QLabel>(*r.form, "lblAnimSize")->text().toStdString(), "320x400 (4 colors)");
    EXPECT_EQ(r.form->AnimStuff.ColorsPresent, 4);
    // Sets just what the script changed. The files can match byte for byte only while the defaults
    // of GenSettings agree with the dialog's for the remaining choices.
    GenSettings circle;
    circle.shape = shCircle;
    circle.colors = 4;
    GenerateFile(r.rig.dir.file("ref.bmp"), circle);
    EXPECT_EQ(ReadBytes(r.genFile), ReadBytes(r.rig.dir.file("ref.bmp")));
    // No temporary file may stay beside the generated one once it has been replaced.
    EXPECT_FALSE(std::filesystem::exists(TempFileName(r.genFile)));
}

// The file being overwritten is also the one loaded in the static slot. Generating must still
// succeed, and both slots then name the same file.
TEST(GenForm, TheStaticSlotMayHoldTheGeneratedFile)
{
    GenRig r;
    GenerateFile(r.genFile, GenSettings{});
    r.rig.choose(*r.form, r.form->StatStuff, r.genFile);
    ASSERT_EQ(r.form->StatStuff.FileName, r.genFile);
    r.generate([](TGenForm& g) { g.btnOK->click(); });
    EXPECT_TRUE(r.rig.messages.errorBoxes.empty());
    EXPECT_EQ(r.form->AnimStuff.FileName, r.genFile);
    EXPECT_EQ(r.form->AnimStuff.Status, stFullSize);
    EXPECT_EQ(r.form->StatStuff.FileName, r.genFile);
}

TEST(GenForm, AFailedWriteKeepsTheDialogOpenWithItsChoices)
{
    GenRig r;
    GenerateFile(r.genFile, GenSettings{});
    const std::vector<std::uint8_t> old = ReadBytes(r.genFile);
    const std::string missing = r.rig.dir.file("gone/Glimmerly_gen.bmp");
    // The settings folder is not one the user chose: the message names the
    // file and what is wrong with its folder.
    const std::string expected =
        "Could not save Glimmerly_gen.bmp: its folder " + r.rig.dir.file("gone") + " does not exist";

    // The slot is filled from the good file first; only then does `genFile` move to a folder that
    // does not exist. This order gives the test an earlier picture whose survival it can check.
    r.form->ChooseFile(r.form->AnimStuff, r.genFile);
    r.genFile = missing;
    bool openAfterOk = false;
    r.generate([&](TGenForm& g) {
        g.rgShape->button(3)->click();
        g.btnOK->click();
        // Has to be read inside the script, because the rig rejects the dialog as soon as the
        // script returns.
        openAfterOk = g.isVisible();
        EXPECT_EQ(Chosen(g.rgShape), "Diamond");
    });
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(r.rig.messages.reports, std::vector<std::string>{expected});
    EXPECT_FALSE(std::filesystem::exists(r.rig.dir.file("gone")));
    // The slot keeps what it had, and so does the earlier generated file.
    EXPECT_EQ(r.form->AnimStuff.FileName, r.rig.dir.file("Glimmerly_gen.bmp"));
    EXPECT_EQ(ReadBytes(r.rig.dir.file("Glimmerly_gen.bmp")), old);
    EXPECT_FALSE(Find<QCheckBox>(*r.form, "cbStatForeground")->isChecked());
}

TEST(GenForm, ColourBoxesTakeTheDigitColourByContrast)
{
    GenRig r;
    TColorBox& box = *r.gen->pb1;
    const struct {
        std::uint8_t red, green, blue;
        // Greys 117 and 118 lie on either side of the turning point. By the usual
        // relative-luminance formula white on 117 has a contrast of about 4.61 against 4.56 for
        // black, while on 118 black leads by 4.62 to 4.54. Pure blue and pure red have the same
        // average brightness yet need different digits, so a plain average would fail.
        QColor text;
    } cases[] = {
        {117, 117, 117, Qt::white}, {118, 118, 118, Qt::black}, {0, 0, 255, Qt::white}, {255, 0, 0, Qt::black}};
    for (const auto& c : cases) {
        box.setColor(ColorWord(c.red, c.green, c.blue));
        EXPECT_EQ(box.textColor(), c.text) << int{c.red} << "," << int{c.green} << "," << int{c.blue};
        // The digit is drawn in that colour, inside a black outline.
        const QImage painted = box.grab().toImage();
        EXPECT_EQ(QColor(painted.pixel(0, 0)), QColor(Qt::black));
        EXPECT_EQ(QColor(painted.pixel(3, 3)), QColor(c.red, c.green, c.blue));
        // Counts pixels of exactly the text colour, four pixels in from the edge so that the black
        // outline is not taken for a black digit. Smoothed edges do not count, hence the low
        // threshold.
        int digit = 0;
        for (int y = 4; y < painted.height() - 4; ++y)
            for (int x = 4; x < painted.width() - 4; ++x)
                digit += QColor(painted.pixel(x, y)) == c.text;
        EXPECT_GT(digit, 5) << int{c.red};
    }
}

// A box reached by Tab opens its colour with Space or Enter, so no mouse is needed.
TEST(GenForm, SpaceOrEnterOnAFocusedColourBoxAsksForItsColour)
{
    GenRig r;
    TGenForm& g = *r.gen;
    r.colorAnswer = ColorWord(1, 2, 3);
    g.show();
    QApplication::setActiveWindow(&g);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&g));
    const std::uint32_t before = g.pb1->color();
    g.pb1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(g.pb1, Qt::Key_Space);
    EXPECT_EQ(r.colorAsked, std::vector<std::uint32_t>{before});
    EXPECT_EQ(g.pb1->color(), ColorWord(1, 2, 3));
    g.pb3->setFocus(Qt::TabFocusReason);
    QTest::keyClick(g.pb3, Qt::Key_Return);
    // The size is checked as well as the colour, so a key press that asked twice would be noticed.
    ASSERT_EQ(r.colorAsked.size(), 2u);
    EXPECT_EQ(g.pb3->color(), ColorWord(1, 2, 3));
    EXPECT_TRUE(g.isVisible()) << "Enter on a colour box is not OK";

    // A screen reader's "press" on the box does the same.
    QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(g.pb2)->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(r.colorAsked.size(), 3u);
    EXPECT_EQ(g.pb2->color(), ColorWord(1, 2, 3));
}

TEST(GenForm, DoubleClickOrAltDigitAsksForThatBoxsColour)
{
    GenRig r;
    TGenForm& g = *r.gen;
    r.colorAnswer = ColorWord(9, 9, 9);
    // The mouse event goes straight to the box, so the dialog need not be on screen yet. The Alt+2
    // shortcut further down does need a shown, active window.
    QTest::mouseDClick(g.pb3, Qt::LeftButton);
    EXPECT_EQ(r.colorAsked, std::vector<std::uint32_t>{ColorWord(0, 255, 0)});
    EXPECT_EQ(g.pb3->color(), ColorWord(9, 9, 9));

    r.colorAnswer.reset();  // cancelled: the box keeps its colour
    g.show();
    QApplication::setActiveWindow(&g);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&g));
    QTest::keyClick(&g, Qt::Key_2, Qt::AltModifier);
    EXPECT_EQ(r.colorAsked.back(), ColorWord(0, 0, 255));
    EXPECT_EQ(g.pb2->color(), ColorWord(0, 0, 255));
    g.reject();
}

TEST(GenForm, TheSampleFollowsTheChoicesAndCyclesLikeTheLogo)
{
    GenRig r;
    TGenForm& g = *r.gen;
    EXPECT_FALSE(g.sampleShown());
    EXPECT_TRUE(g.sampleImage().isNull());
    g.actSample->trigger();
    ASSERT_TRUE(g.sampleShown());
    EXPECT_EQ(g.size(), QSize(640, 199));
    EXPECT_EQ(g.btnOK->geometry(), QRect(412, 168, 69, 25));
    // The image is 64 pixels wide but its label 128, while both are 80 high: the sample is shown
    // with pixels twice as wide as they are tall.
    EXPECT_EQ(g.imgSample->size(), QSize(128, 80));
    ASSERT_EQ(g.sampleImage().size(), QSize(64, 80));

    g.rgColors->button(0)->click();  // 4 colours: the logo's band is 252..255
    // A separate copy, so that later ticks and choices cannot change what the comparisons below
    // are made against.
    const QImage first = g.sampleImage().copy();
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            ASSERT_GE(first.pixelIndex(x, y), 252) << x << "," << y;
    const QList<QRgb> before = first.colorTable();
    // One tick moves the band by one place: entry 252 takes the colour of 253, and so on, and 255
    // takes the old 252. The pixels keep their indexes.
    g.sampleTick();
    const QList<QRgb> after = g.sampleImage().colorTable();
    for (int k = 252; k < 255; ++k)
        EXPECT_EQ(after[k], before[k + 1]) << k;
    EXPECT_EQ(after[255], before[252]);
    // Three more ticks make four in all, a full turn of a four-colour band, so the palette is back
    // where it began.
    for (int t = 1; t < 4; ++t)
        g.sampleTick();
    EXPECT_EQ(g.sampleImage().colorTable(), before);

    g.rgShape->button(shSpiral)->click();
    EXPECT_NE(g.sampleImage(), first);

    // It turns only while the dialog is on screen.
    EXPECT_FALSE(g.SampleTimer->isActive());
    g.show();
    EXPECT_TRUE(g.SampleTimer->isActive());
    EXPECT_EQ(g.SampleTimer->interval(), 100);
    g.reject();
    EXPECT_FALSE(g.SampleTimer->isActive());
    EXPECT_EQ(r.stored("Sample"), 1) << "the view is remembered";
    {
        // A new dialog on the same form takes the view from the stored settings, so it opens at
        // the wider size without the action being triggered.
        TGenForm again(r.form.get(), r.form->services());
        EXPECT_TRUE(again.sampleShown());
        EXPECT_EQ(again.size(), QSize(640, 199));
    }
    g.actSample->trigger();
    EXPECT_EQ(g.size(), QSize(488, 199));
    // The dialog is already hidden here, yet reject() must still store the changed view.
    g.reject();
    EXPECT_EQ(r.stored("Sample"), 0);
    TGenForm hidden(r.form.get(), r.form->services());
    EXPECT_FALSE(hidden.sampleShown());
}

}  // namespace
}  // namespace glimmerly
