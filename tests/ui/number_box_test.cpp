// SPDX-License-Identifier: GPL-3.0-or-later
// Every number box uses what was typed: before the button that uses the
// number, on Enter, and when the focus leaves it; a text that is no number
// in range is refused naming the box (or, in the palette, follows the
// palette's own rule).
#include <gtest/gtest.h>

#include <filesystem>

#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "gui_fixture.h"
#include "ui/ImportForm.h"
#include "ui/NumberBox.h"
#include "ui/PalForm.h"
#include "ui/UpDown.h"

namespace glimmerly {
namespace {

using test::FormRig;
using test::FullSizeWithColors;

// Selecting everything first makes insert() replace the old text, so an empty text clears the box.
// Neither Enter nor a focus change follows: the new text stands in the box until something takes
// it.
void typeOver(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    edit->insert(text);
}

// The static page with a 200-colour animation and a 120-colour still: Fewer
// Colors offered for up to 56.
struct ReduceRig : FormRig {
    // The base FormRig is constructed before this member and destroyed after it, so the form can
    // rely on the rig for its whole life.
    std::unique_ptr<TMainForm> form = makeForm();
    ReduceRig()
    {
        test::WriteBmp(dir.file("anim.bmp"), FullSizeWithColors(200));
        test::WriteBmp(dir.file("still.bmp"), FullSizeWithColors(120));
        // The limit comes from the pair: 256 - 200 animation colours leaves 56 for the still,
        // which has 120 and so must be reduced.
        choose(*form, form->AnimStuff, dir.file("anim.bmp"));
        choose(*form, form->StatStuff, dir.file("still.bmp"));
        ShowPage(*form, "tsStatic");
    }
    TNumberBox* box() { return Find<TNumberBox>(*form, "edColors"); }
    int colorsOf(const std::string& path)
    {
        // The saved file is read into a slot of its own and counted there, so the result does not
        // depend on what the form believes. ReadBitmap returns a value on failure, hence the check
        // for none.
        TBitmapStuff slot;
        EXPECT_FALSE(ReadBitmap(path, slot).has_value());
        CountColors(slot);
        return slot.ColorsPresent;
    }
};

TEST(NumberBox, FewerColorsUsesTheTypedNumber)
{
    const struct {
        const char* typed;
        std::optional<int> used;  // none: refused, naming the box
    } cases[] = {{"30", 30}, {" 2 ", 2}, {"56", 56}, {"1", {}}, {"57", {}}, {"abc", {}}, {"", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new rig for each case: a still already reduced to 30 colours would change what the
        // next case starts from.
        ReduceRig rig;
        ASSERT_TRUE(Find<QPushButton>(*rig.form, "btnFewerColors")->isEnabled());
        typeOver(rig.box(), QString::fromLatin1(c.typed));
        const std::string out = rig.dir.file("out.bmp");
        const std::size_t asked = rig.dialogs.shown.size();
        // The answer is queued for refused cases too. If the dialog opened by mistake it would get
        // a path, and the dialog count would show it, as would a file written there.
        rig.dialogs.answers.push_back(out);
        // click() does not move the focus, so the button's own handler has to take the text still
        // waiting in the box.
        Find<QPushButton>(*rig.form, "btnFewerColors")->click();
        if (c.used) {
            ASSERT_EQ(rig.dialogs.shown.size(), asked + 1);
            EXPECT_EQ(rig.dialogs.shown.back().Title, "Save using " + std::to_string(*c.used) + " colors");
            EXPECT_EQ(rig.colorsOf(out), *c.used);
            EXPECT_EQ(rig.messages.errorBoxes, std::vector<std::string>{});
        } else {
            EXPECT_EQ(rig.dialogs.shown.size(), asked) << "refused before the save dialog";
            EXPECT_FALSE(std::filesystem::exists(out));
            EXPECT_EQ(rig.messages.errorBoxes,
                      std::vector<std::string>{"Number of colors must be a whole number from 2 to 56"});
        }
    }
}

TEST(NumberBox, EnterAndLeavingTheBoxTakeTheNumberTheArrowsStepFrom)
{
    ReduceRig rig;
    TUpDown* upDown = Find<TUpDown>(*rig.form, "udColors");
    typeOver(rig.box(), QStringLiteral("30"));
    QTest::keyClick(rig.box(), Qt::Key_Return);
    EXPECT_EQ(upDown->position(), 30);

    typeOver(rig.box(), QStringLiteral("20"));
    // The event is sent straight to the box, so the test does not depend on the window system
    // giving or taking the focus.
    QFocusEvent leaving(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(rig.box(), &leaving);
    EXPECT_EQ(rig.box()->value(), 20);
    EXPECT_EQ(upDown->position(), 20);
    // One step from 20 gives 21; a step from the earlier 30 would give 31.
    upDown->stepBy(1);
    EXPECT_EQ(rig.box()->text(), "21");
    EXPECT_EQ(rig.box()->value(), 21);

    // Text that is no number is not taken: the number stays the last one.
    typeOver(rig.box(), QStringLiteral("x"));
    QTest::keyClick(rig.box(), Qt::Key_Return);
    EXPECT_EQ(rig.box()->value(), 21);
}

TEST(NumberBox, PaletteEditsFollowThePalettesRuleAndMoveTheirUpDown)
{
    FormRig rig;
    auto form = rig.makeForm();
    test::WriteBmp(rig.dir.file("anim.bmp"), FullSizeWithColors(4));
    rig.choose(*form, form->AnimStuff, rig.dir.file("anim.bmp"));
    const struct {
        const char* typed;
        std::optional<int> component;  // none: the colour keeps its value
    } cases[] = {{"30", 30}, {"255", 255}, {"256", {}}, {"-1", {}}, {"abc", 0}, {"", 0}};
    // Set before the click below, because the cases run while that click holds the modal dialog
    // open. The cast to a reference throws if another kind of dialog appears.
    rig.onModal = [&](QDialog& d) {
        auto& dialog = dynamic_cast<TPalForm&>(d);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            // Each case starts from a known 9. Without it "256" would follow "255" and leave 255,
            // so the expected value would depend on the order of the cases.
            typeOver(dialog.edGreen, QStringLiteral("9"));
            typeOver(dialog.edGreen, QString::fromLatin1(c.typed));
            // The palette entry follows the text as it is edited, with no Enter or focus change.
            // "abc" and an empty text give 0, while 256 and -1 leave the 9.
            EXPECT_EQ(dialog.workPalette()[0].rgbGreen, c.component.value_or(9));
            if (c.component && *c.component != 0) {
                EXPECT_EQ(dialog.udGreen->position(), *c.component) << "the arrows step from the typed value";
            }
        }
    };
    Find<QPushButton>(*form, "btnPalette")->click();
}

TEST(NumberBox, ImportColoursAreTakenOnOkOrRefusedNamingTheBox)
{
    const struct {
        const char* typed;
        std::optional<int> used;
    } cases[] = {{"30", 30}, {"256", 256}, {"1", {}}, {"257", {}}, {"many", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Refused in the window's error box, over the dialog.
        test::RecordingMessages messages;
        const TFormServices services("", &messages, nullptr, nullptr);
        TImportForm form(nullptr, services);
        // A reference, so boxes recorded by the click further down are seen through it.
        const std::vector<std::string>& refused = messages.errorBoxes;
        TImportRequest request{"/d/holiday.jpg", 640, 400, {}};
        // 56 is none of the typed numbers, so finding it after a refusal shows that the old value
        // was kept.
        request.proposed.colors = 56;
        form.ShowRequest(request);
        typeOver(form.seColors, QString::fromLatin1(c.typed));
        form.btnOK->click();
        if (c.used) {
            EXPECT_EQ(form.result(), QDialog::Accepted);
            EXPECT_EQ(form.Options().colors, *c.used);
            EXPECT_TRUE(refused.empty());
        } else {
            EXPECT_NE(form.result(), QDialog::Accepted);
            EXPECT_EQ(refused, std::vector<std::string>{"Number of colors must be a whole number from 2 to 256"});
            EXPECT_EQ(form.Options().colors, 56) << "the number before stays";
        }
    }
}

}  // namespace
}  // namespace glimmerly
