// SPDX-License-Identifier: GPL-3.0-or-later
// The animation palette dialog driven as a user would: opened by Palette on
// a chosen bitmap, rows, details panel, edits, up-downs, Copy from above,
// the bold marks as drawn, and what reaches the file and the slot.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "gui_fixture.h"
#include "settings/ini_file.h"
#include "ui/DrawGrid.h"
#include "ui/PalForm.h"
#include "ui/UpDown.h"

namespace glimmerly {
namespace {

using test::FormRig;
using test::FullSizeWithColors;
using test::ReadBytes;

// A main window with a 320x400 animation bitmap of `colors` used indices.
struct PaletteRig : FormRig {
    // The base FormRig is built before these members, so makeForm() and dir can be used in their
    // initialisers. The members are also destroyed first, so the form is gone before the rig it
    // was made by.
    std::unique_ptr<TMainForm> form = makeForm();
    std::string path = dir.file("anim.bmp");
    // The file as it was before the form saw it. Tests compare against it to prove that cancelling
    // leaves each byte alone, and that a write touches only the colour entries that were edited.
    std::vector<std::uint8_t> before;

    // Takes the layout by value, because its pixel function is replaced here: a caller may choose
    // the colours, while the number of used indices comes from `colors` alone. The file is written
    // and remembered before it is chosen, so the slot loads the finished bitmap.
    explicit PaletteRig(int colors, test::BitmapLayout spec = {})
    {
        spec.pixel = FullSizeWithColors(colors).pixel;
        test::WriteBmp(path, spec);
        before = ReadBytes(path);
        choose(*form, form->AnimStuff, path);
    }

    // Presses Palette and lets `user` work the dialog while it is open.
    void openPalette(const std::function<void(TPalForm&)>& user)
    {
        // The handler must be in place before the button is clicked, since the dialog is worked
        // from inside that click. When openPalette returns, the tests read the slot, the file and
        // the messages at once.
        onModal = [user](QDialog& d) {
            // A cast to a reference throws std::bad_cast if another dialog turns up, so a wrong
            // window cannot be worked by mistake.
            auto& dialog = dynamic_cast<TPalForm&>(d);
            // Shown here so that the tests can tell by isVisible() whether an action closed the
            // dialog or kept it open.
            dialog.show();
            user(dialog);
        };
        Find<QPushButton>(*form, "btnPalette")->click();
    }
};

// Replaces the edit's text in one change, as a paste over a selection does.
void typeOver(QLineEdit* edit, const QString& text)
{
    // Selecting first makes insert() replace the old text in a single step. Clearing and then
    // inserting would pass through an empty text, which the dialog takes as 0: typing "256" over a
    // green of 40 would then leave 0 instead of the untouched 40.
    edit->selectAll();
    edit->insert(text);
}

// Sets the fourth byte to 0 so that two entries can be compared by colour alone. Copying a colour
// keeps the target's own rgbReserved, so a plain comparison of the entries could fail although
// red, green and blue agree.
RgbQuad rgbOf(const RgbQuad& q) { return {q.rgbBlue, q.rgbGreen, q.rgbRed, 0}; }

TEST(PalForm, LayoutCaptionsRolesAndHelpContexts)
{
    // Six used indices are what the row count of 7 further down rests on: one header row and rows
    // 1 to 6.
    PaletteRig rig(6);
    ASSERT_TRUE(Find<QPushButton>(*rig.form, "btnPalette")->isEnabled());
    rig.openPalette([](TPalForm& d) {
        EXPECT_EQ(d.windowTitle(), "Glimmerly Animation Palette Adjustment");
        EXPECT_EQ(d.size(), QSize(385, 257));
        // Equal minimum and maximum sizes mean that the user cannot resize the dialog, which is
        // why fixed rectangles can be checked below.
        EXPECT_EQ(d.minimumSize(), d.maximumSize());
        EXPECT_TRUE(d.windowFlags() & Qt::WindowContextHelpButtonHint);
        EXPECT_EQ(d.font().family(), "Arial");
        EXPECT_EQ(d.font().pixelSize(), 12);
        EXPECT_EQ(HelpContextOf(&d), THelpContext::PaletteWindow);

        // One line per control. The caption is null for whatever is not a push button; the loop
        // reads it only after the cast to QPushButton succeeds, so a button added here needs a
        // real caption.
        const struct {
            QWidget* widget;
            const char* caption;
            QRect geometry;
            THelpContext help;
        } controls[] = {
            {d.pnlClient, nullptr, {0, 0, 385, 257}, THelpContext::PaletteWindow},
            {d.dgPalette, nullptr, {8, 8, 222, 241}, THelpContext::PaletteEntries},
            {d.edRed, nullptr, {296, 32, 41, 23}, THelpContext::Red},
            {d.edGreen, nullptr, {296, 60, 41, 23}, THelpContext::Green},
            {d.edBlue, nullptr, {296, 88, 41, 23}, THelpContext::Blue},
            {d.udRed, nullptr, {337, 32, 12, 23}, THelpContext::RedUpDown},
            {d.udGreen, nullptr, {337, 60, 12, 23}, THelpContext::GreenUpDown},
            {d.udBlue, nullptr, {337, 88, 12, 23}, THelpContext::BlueUpDown},
            {d.btnChangeBmp, "C&hange bitmap file", {240, 192, 137, 25}, THelpContext::ChangeBitmapFile},
            {d.btnCancel, "Ca&ncel", {240, 224, 137, 25}, THelpContext::PaletteCancel},
            {d.btnCopyAbove, "&Copy from above", {240, 120, 137, 25}, THelpContext::CopyFromAbove},
        };
        for (const auto& c : controls) {
            // The object name goes into the failure message, because the loop would otherwise not
            // say which control is out of place.
            const std::string name = c.widget->objectName().toStdString();
            EXPECT_EQ(c.widget->geometry(), c.geometry) << name;
            EXPECT_EQ(HelpContextOf(c.widget), c.help) << name;
            if (auto* b = qobject_cast<QPushButton*>(c.widget)) {
                EXPECT_EQ(b->text().toStdString(), c.caption) << name;
            }
        }
        EXPECT_TRUE(d.btnChangeBmp->isDefault());
        // The up-downs have the range of one colour byte, the same 0 to 255 that the edits accept.
        for (TUpDown* ud : {d.udRed, d.udGreen, d.udBlue}) {
            EXPECT_EQ(ud->min(), 0);
            EXPECT_EQ(ud->max(), 255);
        }
        // These labels are looked up by their text, mnemonic sign included. Each shares the y of
        // its edit and ends at 240 + 48 = 288, eight pixels before the edits at 296.
        for (const auto& [text, y] :
             std::vector<std::pair<QString, int>>{{"Index: ", 8}, {"&Red:", 32}, {"&Green:", 60}, {"&Blue:", 88}}) {
            QLabel* found = nullptr;
            for (QLabel* l : d.findChildren<QLabel*>())
                if (l->text() == text)
                    found = l;
            // A failed ASSERT leaves only the lambda it stands in, not the whole test; here it
            // keeps the next lines from using a null label.
            ASSERT_NE(found, nullptr) << text.toStdString();
            EXPECT_EQ(found->geometry(), QRect(240, y, 48, 17));
            EXPECT_TRUE(found->alignment() & Qt::AlignRight);
        }
        EXPECT_EQ(d.lblIndex->pos(), QPoint(296, 8));
        EXPECT_EQ(d.dgPalette->colCount(), 5);
        EXPECT_EQ(d.dgPalette->defaultColWidth(), 40);
        EXPECT_EQ(d.dgPalette->defaultRowHeight(), 16);
        EXPECT_EQ(d.dgPalette->rowCount(), 7) << "a header row and one row per used index";
        // Row 0 is the header, so the first entry is selected on opening. The index shown is the
        // row less one, hence "0" for row 1; later tests rely on the same offset.
        EXPECT_EQ(d.dgPalette->row(), 1);
        EXPECT_EQ(d.lblIndex->text(), "0");
    });
    // Checked after the dialog has ended: exactly one modal window was opened by the click. It
    // also proves that the handler above ran, without which its checks would pass unnoticed.
    EXPECT_EQ(rig.modalShown, std::vector<std::string>{"PalForm"});
}

// Walks the button through the states of the slot: nothing loaded, a bitmap that must be resized,
// a full size bitmap in the static slot, and at last a full size one in the animation slot, which
// alone enables it.
TEST(PalForm, PaletteButtonFollowsTheAnimationSlot)
{
    FormRig rig;
    auto form = rig.makeForm();
    EXPECT_FALSE(Find<QPushButton>(*form, "btnPalette")->isEnabled());
    // 640x480 is not the 320x400 of a full size bitmap. The slot accepts the file as stMustResize,
    // and having a bitmap is therefore not enough to enable Palette.
    test::BitmapLayout wide;
    wide.width = 640;
    wide.height = 480;
    test::WriteBmp(rig.dir.file("wide.bmp"), wide);
    rig.choose(*form, form->AnimStuff, rig.dir.file("wide.bmp"));
    EXPECT_EQ(form->AnimStuff.Status, stMustResize);
    EXPECT_FALSE(Find<QPushButton>(*form, "btnPalette")->isEnabled());
    test::WriteBmp(rig.dir.file("full.bmp"), FullSizeWithColors(3));
    rig.choose(*form, form->StatStuff, rig.dir.file("full.bmp"));
    EXPECT_FALSE(Find<QPushButton>(*form, "btnPalette")->isEnabled()) << "a static bitmap has no Palette";
    rig.choose(*form, form->AnimStuff, std::nullopt);
    test::WriteBmp(rig.dir.file("anim.bmp"), FullSizeWithColors(3));
    rig.choose(*form, form->AnimStuff, rig.dir.file("anim.bmp"));
    // The status is checked along with the button, so that a failure shows whether the loading or
    // the enabling went wrong.
    EXPECT_EQ(form->AnimStuff.Status, stFullSize);
    EXPECT_TRUE(Find<QPushButton>(*form, "btnPalette")->isEnabled());
}

// The smallest list: the first row is also the last. There is no row above to copy from, and Down
// has nowhere to go, so neither the selection nor the disabled button may change.
TEST(PalForm, OneUsedIndexGivesOneRowAndNoCopyFromAbove)
{
    PaletteRig rig(1);
    rig.openPalette([](TPalForm& d) {
        EXPECT_EQ(d.dgPalette->rowCount(), 2);
        EXPECT_FALSE(d.btnCopyAbove->isEnabled());
        QTest::keyClick(d.dgPalette, Qt::Key_Down);
        EXPECT_EQ(d.dgPalette->row(), 1);
        EXPECT_FALSE(d.btnCopyAbove->isEnabled());
    });
}

TEST(PalForm, SelectingARowFillsThePanelAndChangesNoColour)
{
    PaletteRig rig(6);
    // A copy of the table taken before the dialog opens, against which the working palette is
    // compared once the selection has moved about.
    const ColorTable slotPalette = rig.form->AnimStuff.Palette;
    rig.openPalette([&](TPalForm& d) {
        // Two presses go from row 1 to row 3, which is palette index 2.
        QTest::keyClick(d.dgPalette, Qt::Key_Down);
        QTest::keyClick(d.dgPalette, Qt::Key_Down);
        EXPECT_EQ(d.dgPalette->row(), 3);
        EXPECT_EQ(d.lblIndex->text(), "2");
        EXPECT_EQ(d.edRed->text(), QString::number(slotPalette[2].rgbRed));
        EXPECT_EQ(d.edGreen->text(), QString::number(slotPalette[2].rgbGreen));
        EXPECT_EQ(d.edBlue->text(), QString::number(slotPalette[2].rgbBlue));
        // The up-down must follow the selection as well, or its next step would start from the
        // value of the row selected before.
        EXPECT_EQ(d.udGreen->position(), slotPalette[2].rgbGreen);
        EXPECT_TRUE(d.btnCopyAbove->isEnabled());
        // A click on a data cell of row 5 selects it.
        const QRect cell = d.dgPalette->cellRect(2, 5);
        // cellRect() takes column, then row, and its rectangle is in the viewport's coordinates.
        // The click therefore goes to the viewport rather than to the grid itself.
        QTest::mouseClick(d.dgPalette->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(d.dgPalette->row(), 5);
        EXPECT_EQ(d.lblIndex->text(), "4");
        // Back on the first row, Copy from above must be disabled again, since only the header
        // lies above it.
        QTest::keyClick(d.dgPalette, Qt::Key_Home);
        EXPECT_EQ(d.lblIndex->text(), "0");
        EXPECT_FALSE(d.btnCopyAbove->isEnabled());
        // Filling the edits changes their text just as typing does. The whole table is compared,
        // reserved bytes included, to show that merely visiting rows never writes to the working
        // palette.
        EXPECT_EQ(d.workPalette(), slotPalette);
    });
}

// Each press copies the colour above into the selected row and then moves down one. From row 2,
// index 1 takes index 0, index 2 takes the new index 1, and index 3 the new index 2. All three end
// up with index 0's colour, and row 5 is selected.
TEST(PalForm, ThreeCopiesFromRowTwoColourRowsTwoToFourAndWriteThemBack)
{
    PaletteRig rig(6);
    const ColorTable slotPalette = rig.form->AnimStuff.Palette;
    rig.openPalette([&](TPalForm& d) {
        QTest::keyClick(d.dgPalette, Qt::Key_Down);
        ASSERT_EQ(d.dgPalette->row(), 2);
        for (int press = 0; press < 3; ++press)
            d.btnCopyAbove->click();
        EXPECT_EQ(d.dgPalette->row(), 5);
        EXPECT_EQ(d.lblIndex->text(), "4");
        // The panel must show index 4 as it was found: the last press moved there but copied
        // nothing into it.
        EXPECT_EQ(d.edRed->text(), QString::number(slotPalette[4].rgbRed));
        EXPECT_EQ(d.edGreen->text(), QString::number(slotPalette[4].rgbGreen));
        EXPECT_EQ(d.edBlue->text(), QString::number(slotPalette[4].rgbBlue));
        for (std::size_t i : {1u, 2u, 3u}) {
            EXPECT_EQ(rgbOf(d.workPalette()[i]), rgbOf(slotPalette[0])) << i;
            // Only red, green and blue are copied; each target keeps its own reserved byte.
            EXPECT_EQ(d.workPalette()[i].rgbReserved, slotPalette[i].rgbReserved) << i;
        }
        EXPECT_EQ(d.workPalette()[4], slotPalette[4]);
        EXPECT_EQ(rig.form->AnimStuff.Palette, slotPalette) << "nothing reaches the slot before the file";
        // Pressed inside the dialog's own handler, this writes the file and closes the dialog; the
        // slot is looked at after openPalette returns.
        d.btnChangeBmp->click();
    });
    // The expected table is built one component at a time, so that the reserved bytes stay as they
    // were in the slot.
    ColorTable expected = slotPalette;
    for (std::size_t i : {1u, 2u, 3u}) {
        expected[i].rgbRed = slotPalette[0].rgbRed;
        expected[i].rgbGreen = slotPalette[0].rgbGreen;
        expected[i].rgbBlue = slotPalette[0].rgbBlue;
    }
    EXPECT_EQ(rig.form->AnimStuff.Palette, expected);
    TBitmapStuff reread;
    // ReadBitmap gives back an empty optional on success. Reading the file anew checks what is on
    // disk, independent of what the form holds in memory.
    ASSERT_EQ(ReadBitmap(rig.path, reread), std::nullopt);
    EXPECT_EQ(reread.Palette, expected);
    const std::vector<std::uint8_t> after = ReadBytes(rig.path);
    ASSERT_EQ(after.size(), rig.before.size());
    // The colour table starts at byte 54, after 14 bytes of file header and 40 of info header,
    // with four bytes per entry. Indices 1 to 3 fill bytes 58 to 69; each byte outside that range
    // must be as before.
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i < 54 + 4 || i >= 54 + 16) {
            ASSERT_EQ(after[i], rig.before[i]) << "byte " << i;
        }
    }
    EXPECT_TRUE(rig.messages.reports.empty());
}

// Uses all 256 indices, so that the list is longer than the grid and has to scroll. While it can,
// the selected row stays at the same height on screen and the rows move past it.
TEST(PalForm, CopyFromAboveScrollsSoTheSelectionKeepsItsPlace)
{
    PaletteRig rig(256);
    rig.openPalette([](TPalForm& d) {
        TDrawGrid* grid = d.dgPalette;
        // Counts data rows only, without the header: the check near the end expects the last page
        // to start at rowCount() - visible.
        const int visible = grid->visibleRowCount();
        // With more than five rows in view, the two Up presses after End stay inside the last page
        // and do not scroll it.
        ASSERT_GT(visible, 5);
        // Stops two rows short of the last visible one. With 14 visible rows this is 11 presses,
        // from row 1 to row 12, and the view has not scrolled yet.
        for (int i = 1; i < visible - 2; ++i)
            QTest::keyClick(grid, Qt::Key_Down);
        ASSERT_EQ(grid->topRow(), 1);
        const int place = grid->row() - grid->topRow();
        // Row and top row both grow by one with each press, so their difference, the place on
        // screen, stays the same.
        for (int press = 1; press <= 4; ++press) {
            d.btnCopyAbove->click();
            EXPECT_EQ(grid->topRow(), 1 + press);
            EXPECT_EQ(grid->row() - grid->topRow(), place);
        }
        // At the end of the list the view stops and the selection walks on.
        QTest::keyClick(grid, Qt::Key_End);
        // From row 256 the two presses lead to row 254 with the last page in view. One more copy
        // selects row 255, while the top row, already as far down as it goes, stays.
        QTest::keyClick(grid, Qt::Key_Up);
        QTest::keyClick(grid, Qt::Key_Up);
        const int top = grid->topRow();
        ASSERT_EQ(top, grid->rowCount() - visible);
        d.btnCopyAbove->click();
        EXPECT_EQ(grid->topRow(), top);
        EXPECT_EQ(grid->row(), 255);
    });
}

TEST(PalForm, CopyFromAboveOnTheLastRowCopiesAndStays)
{
    PaletteRig rig(3);
    const ColorTable slotPalette = rig.form->AnimStuff.Palette;
    rig.openPalette([&](TPalForm& d) {
        // Three used indices fill rows 1 to 3, so End selects index 2.
        QTest::keyClick(d.dgPalette, Qt::Key_End);
        ASSERT_EQ(d.dgPalette->row(), 3);
        d.btnCopyAbove->click();
        EXPECT_EQ(d.dgPalette->row(), 3);
        EXPECT_EQ(d.lblIndex->text(), "2");
        EXPECT_EQ(rgbOf(d.workPalette()[2]), rgbOf(slotPalette[1]));
        // The selection did not move, yet the edits must show the copied colour: the panel has to
        // be refilled after a copy even when the row stays the same.
        EXPECT_EQ(d.edRed->text(), QString::number(slotPalette[1].rgbRed));
        EXPECT_EQ(d.edBlue->text(), QString::number(slotPalette[1].rgbBlue));
        EXPECT_TRUE(d.btnCopyAbove->isEnabled());
    });
}

TEST(PalForm, EditsOutsideTheRangeLeaveTheColourAndNonNumbersSetZero)
{
    PaletteRig rig(4);
    const ColorTable slotPalette = rig.form->AnimStuff.Palette;
    rig.openPalette([&](TPalForm& d) {
        QTest::keyClick(d.dgPalette, Qt::Key_Down);
        const std::uint8_t green = slotPalette[1].rgbGreen;
        // A green of 0 would make the next checks worthless, since an ignored text and a text
        // taken as 0 would leave the same value.
        ASSERT_NE(green, 0);
        // The nearest whole numbers outside 0 to 255. They are ignored, neither clamped to the
        // limits nor cut down to one byte, which would turn 256 into 0 and -1 into 255.
        for (const char* ignored : {"256", "-1"}) {
            typeOver(d.edGreen, QString::fromLatin1(ignored));
            EXPECT_EQ(d.workPalette()[1].rgbGreen, green) << ignored;
            EXPECT_EQ(d.edGreen->text(), ignored) << "the edit keeps the text";
        }
        // A text that is no number counts as 0 rather than being ignored. The 77 after it shows
        // that the edit goes on working from there.
        typeOver(d.edGreen, QStringLiteral("abc"));
        EXPECT_EQ(d.workPalette()[1].rgbGreen, 0);
        typeOver(d.edGreen, QStringLiteral("77"));
        EXPECT_EQ(d.workPalette()[1].rgbGreen, 77);
        d.edGreen->clear();
        EXPECT_EQ(d.workPalette()[1].rgbGreen, 0) << "an empty edit counts 0 at once";
        // Typed key by key, each text is taken as it stands: 9, 91, then 910 is ignored.
        d.edBlue->clear();
        QTest::keyClicks(d.edBlue, "91");
        EXPECT_EQ(d.workPalette()[1].rgbBlue, 91);
        QTest::keyClicks(d.edBlue, "0");
        EXPECT_EQ(d.edBlue->text(), "910");
        EXPECT_EQ(d.workPalette()[1].rgbBlue, 91);
        // The up-downs move the value from what the edit shows.
        typeOver(d.edRed, QStringLiteral("254"));
        // The step starts from the typed 254 and gives 255. The second step stays at 255 instead
        // of going round to 0, and five down from there is 250.
        d.udRed->stepBy(1);
        EXPECT_EQ(d.edRed->text(), "255");
        EXPECT_EQ(d.workPalette()[1].rgbRed, 255);
        d.udRed->stepBy(1);
        EXPECT_EQ(d.workPalette()[1].rgbRed, 255) << "no wrap-around";
        d.udRed->stepBy(-5);
        EXPECT_EQ(d.workPalette()[1].rgbRed, 250);
        EXPECT_EQ(rgbOf(d.workPalette()[0]), rgbOf(slotPalette[0])) << "only the selected row changes";
    });
}

TEST(PalForm, ChangedValuesAreBoldAndAChangeUndoneDrawsRegularAgain)
{
    PaletteRig rig(4);
    rig.openPalette([](TPalForm& d) {
        QTest::keyClick(d.dgPalette, Qt::Key_Down);
        // Taken after the row is selected, so that this picture and the two later ones have the
        // same selection and differ only by what the edit changes.
        const QImage found = d.dgPalette->grab().toImage();
        const QString oldRed = d.edRed->text();
        // Same width of digits, so only the weight can tell the two apart.
        const QString other = QString::number(oldRed.toInt() == 111 ? 222 : 111).right(oldRed.size());
        typeOver(d.edRed, other);
        // Guards the digits chosen above: they are cut to the length of the old value, so an old
        // 11 would get 11 again and nothing would have changed.
        ASSERT_NE(d.workPalette()[1].rgbRed, oldRed.toInt());
        const QImage changed = d.dgPalette->grab().toImage();
        EXPECT_NE(changed, found);
        typeOver(d.edRed, oldRed);
        // Bold depends on whether the value differs from the one found on opening, not on whether
        // it was ever edited. Typing the old value back must therefore restore the picture
        // exactly.
        EXPECT_EQ(d.dgPalette->grab().toImage(), found) << "the row draws as it did before the change";
    });
}

TEST(PalForm, OnlyTheComponentThatDiffersIsBold)
{
    PaletteRig rig(4);
    const ColorTable slotPalette = rig.form->AnimStuff.Palette;
    rig.openPalette([&](TPalForm& d) {
        // Row 2 takes row 3's red: the same text, drawn bold in row 2 only.
        QTest::keyClick(d.dgPalette, Qt::Key_Down);
        typeOver(d.edRed, QString::number(slotPalette[2].rgbRed));
        // Moves the selection to row 4, away from the two rows compared, so that the highlight
        // cannot make their cells look different.
        QTest::keyClick(d.dgPalette, Qt::Key_End);
        // Pictures one cell. Column 1 holds red and column 3 blue; the rectangle is in viewport
        // coordinates, so the viewport is what gets grabbed.
        const auto cell = [&](int col, int row) {
            return d.dgPalette->viewport()->grab(d.dgPalette->cellRect(col, row)).toImage();
        };
        EXPECT_NE(cell(1, 2), cell(1, 3)) << "bold and regular look different";
        // Row 2's blue as found, and row 3's blue made equal to it but changed.
        const QImage blueFound = cell(3, 2);
        // One Up from row 4 selects row 3. Its blue gets row 2's value, and both cells then show
        // the same digits. End follows again, to take the highlight off row 3 before it is
        // pictured.
        QTest::keyClick(d.dgPalette, Qt::Key_Up);
        typeOver(d.edBlue, QString::number(slotPalette[1].rgbBlue));
        QTest::keyClick(d.dgPalette, Qt::Key_End);
        EXPECT_NE(cell(3, 3), blueFound);
        EXPECT_EQ(cell(3, 2), blueFound) << "row 2's blue was never changed: regular";
    });
}

// Row 1 is selected from the start, so its swatch is pictured with the selection on it. The
// highlight must not tint the colour.
TEST(PalForm, SwatchShowsTheWorkingColourAlsoInTheSelectedRow)
{
    PaletteRig rig(3);
    rig.openPalette([](TPalForm& d) {
        typeOver(d.edRed, QStringLiteral("10"));
        typeOver(d.edGreen, QStringLiteral("20"));
        typeOver(d.edBlue, QStringLiteral("30"));
        // Column 4 is the swatch. Two opposite corners and the middle are looked at, so a frame or
        // a margin inside the cell would be noticed too.
        const QRect swatch = d.dgPalette->cellRect(4, 1);
        const QImage image = d.dgPalette->viewport()->grab(swatch).toImage();
        for (const QPoint p : {QPoint(0, 0), QPoint(image.width() - 1, image.height() - 1),
                               QPoint(image.width() / 2, image.height() / 2)})
            EXPECT_EQ(image.pixelColor(p), QColor(10, 20, 30)) << p.x() << "," << p.y();
    });
}

TEST(PalForm, CancelEscapeAndTheCloseBoxWriteNothing)
{
    const std::function<void(TPalForm&)> ways[] = {
        [](TPalForm& d) { d.btnCancel->click(); },
        [](TPalForm& d) { QTest::keyClick(d.edRed, Qt::Key_Escape); },
        [](TPalForm& d) { d.close(); },
    };
    // Each way out gets its own rig with a fresh file and form, so that one round cannot hide what
    // another left behind.
    for (const auto& leave : ways) {
        PaletteRig rig(5);
        const ColorTable slotPalette = rig.form->AnimStuff.Palette;
        rig.openPalette([&](TPalForm& d) {
            // Three kinds of edit on three rows: red typed into index 0, a copy into index 1 which
            // moves on to row 3, and blue stepped for index 2. The ASSERT then makes sure there is
            // something to lose.
            typeOver(d.edRed, QStringLiteral("1"));
            QTest::keyClick(d.dgPalette, Qt::Key_Down);
            d.btnCopyAbove->click();
            d.udBlue->stepBy(3);
            ASSERT_NE(d.workPalette(), slotPalette);
            leave(d);
            EXPECT_FALSE(d.isVisible());
            // The result is looked at together with the visibility, because Rejected is 0, which
            // is also the result of a dialog nobody has answered yet.
            EXPECT_EQ(d.result(), QDialog::Rejected);
        });
        EXPECT_EQ(ReadBytes(rig.path), rig.before);
        EXPECT_EQ(rig.form->AnimStuff.Palette, slotPalette);
        EXPECT_TRUE(rig.messages.reports.empty());
    }
}

TEST(PalForm, ChangeBitmapFileReloadsTheThumbnail)
{
    // With a single used index each pixel of the bitmap has the colour of entry 0, so the
    // thumbnail may be checked at any point after the change.
    PaletteRig rig(1);
    rig.openPalette([](TPalForm& d) {
        typeOver(d.edRed, QStringLiteral("1"));
        typeOver(d.edGreen, QStringLiteral("2"));
        typeOver(d.edBlue, QStringLiteral("3"));
        QTest::keyClick(d.edBlue, Qt::Key_Return);  // Enter presses the default button
    });
    // RgbQuad lists blue first: the typed red 1, green 2 and blue 3 are stored as {3, 2, 1, 0}.
    EXPECT_EQ(rig.form->AnimStuff.Palette[0], (RgbQuad{3, 2, 1, 0}));
    const QImage thumb = Find<QLabel>(*rig.form, "imgAnim")->pixmap().toImage();
    ASSERT_FALSE(thumb.isNull());
    EXPECT_EQ(thumb.pixelColor(10, 10), QColor(1, 2, 3));
}

TEST(PalForm, FailedWriteIsReportedAndKeepsTheDialogWithItsEdits)
{
    PaletteRig rig(4);
    const ColorTable slotPalette = rig.form->AnimStuff.Palette;
    const QImage thumbBefore = Find<QLabel>(*rig.form, "imgAnim")->pixmap().toImage();
    // A QPointer turns null by itself when its object is deleted. It shows after the call that the
    // dialog was destroyed once it had closed.
    QPointer<TPalForm> opened;
    rig.openPalette([&](TPalForm& d) {
        opened = &d;
        typeOver(d.edRed, QStringLiteral("9"));
        // The file disappears while the dialog is open, so the write has nothing to work on. The
        // press must report this and not create a new file in its place.
        ASSERT_EQ(::unlink(rig.path.c_str()), 0);
        d.btnChangeBmp->click();
        EXPECT_EQ(rig.messages.reports, std::vector<std::string>{"Could not change anim.bmp: File not found"});
        EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
        EXPECT_EQ(d.result(), 0);
        EXPECT_EQ(d.workPalette()[0].rgbRed, 9) << "with the user's edit";
        EXPECT_EQ(d.edRed->text(), "9");
        // The confirmed palette stays empty until a write has succeeded, so a failed attempt
        // cannot pass the edits on to the slot.
        EXPECT_EQ(d.confirmedPalette(), std::nullopt);
        // Once the file is back, the same press writes it.
        test::WriteBmp(rig.path, test::FullSizeWithColors(4));
        // The same dialog and the same edit are used again. The number of reports stays at one,
        // which shows that the second press went through.
        d.btnChangeBmp->click();
        EXPECT_EQ(rig.messages.reports.size(), 1u);
    });
    EXPECT_TRUE(opened.isNull());
    EXPECT_EQ(rig.form->AnimStuff.Palette[0].rgbRed, 9);
    TBitmapStuff reread;
    ASSERT_EQ(ReadBitmap(rig.path, reread), std::nullopt);
    EXPECT_EQ(reread.Palette[0].rgbRed, 9);
    (void)slotPalette;
    (void)thumbBefore;
}

TEST(PalForm, EveryAltCCopiesOneRowHoweverFastThePressesCome)
{
    PaletteRig rig(6);
    const ColorTable slotPalette = rig.form->AnimStuff.Palette;
    rig.openPalette([&](TPalForm& d) {
        // Alt+C is the mnemonic of "&Copy from above", and Qt gives shortcuts only to the active
        // window. Without the wait the presses could go nowhere.
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        QTest::keyClick(d.dgPalette, Qt::Key_Down);
        ASSERT_EQ(d.dgPalette->row(), 2);
        // Each press must have copied and moved on before the next arrives. A single press lost on
        // the way would leave the selection at row 4 instead of row 5.
        for (int press = 0; press < 3; ++press)
            QTest::keyClick(&d, Qt::Key_C, Qt::AltModifier);  // no wait between presses
        EXPECT_EQ(d.dgPalette->row(), 5);
        for (std::size_t i : {1u, 2u, 3u})
            EXPECT_EQ(rgbOf(d.workPalette()[i]), rgbOf(slotPalette[0])) << i;
        EXPECT_EQ(d.workPalette()[4], slotPalette[4]);
    });
}

TEST(PalForm, RemembersWhereItWasClosed)
{
    PaletteRig rig(2);
    {
        // The block ends this object before the dialog opens, so the dialog finds the two values
        // in the settings file.
        IniFile ini(rig.iniFileName);
        ini.writeInteger("PalForm", "Left", 21);
        ini.writeInteger("PalForm", "Top", 43);
    }
    rig.openPalette([](TPalForm& d) {
        // The stored position is that of the window with its frame, which is why frameGeometry()
        // is compared here.
        EXPECT_EQ(d.frameGeometry().topLeft(), QPoint(21, 43));
        // Both numbers differ from the ones stored above, so values merely left over in the file
        // cannot pass for newly saved ones.
        d.move(65, 87);
        d.btnCancel->click();
    });
    // Opened anew to see what closing the dialog left in the file. The default of 0 stands for a
    // missing key and matches neither expected value.
    const IniFile ini(rig.iniFileName);
    EXPECT_EQ(ini.readInteger("PalForm", "Left", 0), 65);
    EXPECT_EQ(ini.readInteger("PalForm", "Top", 0), 87);
}

TEST(PalForm, F1OpensItsOwnTopic)
{
    PaletteRig rig(2);
    rig.openPalette([&](TPalForm& d) {
        // The green edit has a help context of its own, yet F1 pressed in it opens the topic of
        // the whole palette window.
        QTest::keyClick(d.edGreen, Qt::Key_F1);
        ASSERT_FALSE(rig.viewer.calls.empty());
        EXPECT_EQ(rig.viewer.calls.back(), (test::RecordingHelpViewer::Call{"topic", THelpContext::PaletteWindow}));
    });
}

}  // namespace
}  // namespace glimmerly
