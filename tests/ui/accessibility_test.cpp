// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader finds: the accessibility tree of every form walked
// as an assistive tool walks it, through Qt's QAccessible interfaces.
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include "fixtures/logo_views.h"
#include "gui_fixture.h"
#include "helpfile/help_file.h"
#include "ui/HelpFinder.h"
#include "ui/BitmapInfoForm.h"
#include "ui/ColorBox.h"
#include "ui/DrawGrid.h"
#include "ui/ClassicForm.h"
#include "ui/GenForm.h"
#include "ui/ImportForm.h"
#include "ui/PalForm.h"
#include "ui/PreviewForm.h"

namespace glimmerly {
namespace {

// Walks the accessibility trees of the main window, the dialogs and the help window, and fails
// with a list of the nodes that lack a name. Unnamed does the walk, IsControl picks the roles that
// need a name even without focus, and Describe turns an offender into text for the failure
// message. Loaded supplies a main window with three files open, so that thumbnails and palette
// have something to show. Hidden nodes are skipped, so a form must be shown, and its page brought
// to the front, before it is walked. The last two tests look closer, at the palette grid's table
// and at label buddies.
std::string Describe(QAccessibleInterface* node)
{
    const QObject* object = node->object();
    // The object name is the best clue to the widget, its class name the next best. A node may
    // also stand for a part of a widget with no QObject behind it, which leaves only "(item)".
    std::string what = object != nullptr && !object->objectName().isEmpty() ? object->objectName().toStdString()
                       : object != nullptr                                  ? object->metaObject()->className()
                                                                            : "(item)";
    // The role is printed as its number in the QAccessible::Role enum.
    return what + " role " + std::to_string(static_cast<int>(node->role()));
}

// The roles of what a user works or reads: each needs a name, whether or
// not it takes the focus (an arrow of an up-down does not).
bool IsControl(QAccessible::Role role)
{
    // A role not listed here, such as ColumnHeader, still needs a name if its node takes the
    // focus, since Unnamed tests for either.
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::ComboBox:
    case QAccessible::Slider:
    case QAccessible::Table:
    case QAccessible::Row:
    case QAccessible::Cell:
    case QAccessible::PageTab:
    case QAccessible::Graphic:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

// Every node under `root` that a user can reach (it takes the focus) or
// that is a control or a picture, and has no name.
std::vector<std::string> Unnamed(QWidget& root)
{
    std::vector<std::string> found;
    // A std::function rather than auto, because the lambda calls itself through the captured
    // variable.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        // Also ends the walk at once if the root has no interface; the result is then empty.
        if (node == nullptr || !node->isValid())
            return;
        const QAccessible::State state = node->state();
        // Returns before the children are visited, so everything below a hidden node is left out,
        // such as the tab pages that are not in front.
        if (state.invisible)
            return;
        // Trimmed, so a name made only of spaces counts as no name.
        if ((state.focusable || IsControl(node->role())) && node->text(QAccessible::Name).trimmed().isEmpty())
            found.push_back(Describe(node));
        // Goes on below an unnamed node too, so one run lists all offenders and not just the
        // topmost.
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(&root));
    return found;
}

// The object must have an accessible interface: the result of the query is used without a test for
// null.
QString NameOf(QObject* object) { return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name); }

struct Loaded {
    // Declared before the form, which is made from it, and so destroyed after it.
    test::FormRig rig;
    std::unique_ptr<TMainForm> form = rig.makeForm();
    Loaded()
    {
        // The files must be on disk before the choose and load calls below read them.
        test::WriteBmp(rig.dir.file("anim.bmp"), test::FullSizeWithColors(16));
        test::WriteBmp(rig.dir.file("still.bmp"), test::FullSizeWithColors(16));
        test::WriteBmp(rig.dir.file("logo.SYS"), test::LogoLayout(200));
        rig.choose(*form, form->AnimStuff, rig.dir.file("anim.bmp"));
        rig.choose(*form, form->StatStuff, rig.dir.file("still.bmp"));
        form->LoadLogoFile(rig.dir.file("logo.SYS"));
        // The walk skips invisible nodes, so without this the tests would find nothing to check.
        form->show();
    }
};

TEST(Accessibility, EveryPageOfTheMainWindowNamesItsControlsAndPictures)
{
    Loaded l;
    // Only the page in front is visible to the walk, hence one walk for each page.
    for (const char* page : {"tsAnimation", "tsStatic", "tsLogo", "tsAbout"}) {
        SCOPED_TRACE(page);
        ShowPage(*l.form, page);
        // Compared with an empty list instead of testing empty(), so that a failure prints the
        // descriptions of the unnamed nodes.
        EXPECT_EQ(Unnamed(*l.form), std::vector<std::string>{});
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(l.form.get())->role(), QAccessible::Window);
    // A thumbnail is named after the file it shows.
    EXPECT_TRUE(NameOf(Find<QLabel>(*l.form, "imgAnim")).contains(QStringLiteral("anim.bmp")));
    EXPECT_TRUE(NameOf(Find<QLabel>(*l.form, "imgStat")).contains(QStringLiteral("still.bmp")));
    EXPECT_TRUE(NameOf(Find<QLabel>(*l.form, "imgLogo")).contains(QStringLiteral("logo.SYS")));
}

TEST(Accessibility, EveryDialogNamesItsControls)
{
    Loaded l;
    TBitmapInfoForm info(l.form.get(), l.form->services());
    TPalForm pal(l.form.get(), l.form->services());
    // Filled from the loaded animation bitmap, so the grid has palette rows to walk and not just
    // its frame.
    pal.LoadPalette(l.form->AnimStuff.Palette, l.form->AnimStuff.PixelCounts, l.form->AnimStuff.ColorsPresent);
    TGenForm gen(l.form.get(), l.form->services());
    gen.actSample->trigger();
    TImportForm import(l.form.get(), l.form->services());
    TClassicForm classic(l.form.get(), l.form->services());
    QDialog* dialogs[] = {&info, &pal, &gen, &import, &classic};
    for (QDialog* d : dialogs) {
        SCOPED_TRACE(d->objectName().toStdString());
        // show() returns at once where exec() would wait for a user; each dialog is hidden again
        // before the next is walked.
        d->show();
        EXPECT_EQ(Unnamed(*d), std::vector<std::string>{});
        d->hide();
    }
    // The colour boxes are reached by Tab and named with their colour.
    for (TColorBox* box : {gen.pb1, gen.pb2, gen.pb3}) {
        EXPECT_NE(box->focusPolicy() & Qt::TabFocus, 0) << box->objectName().toStdString();
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(box);
        EXPECT_EQ(node->role(), QAccessible::Button);
        EXPECT_TRUE(node->state().focusable);
    }
    // Set after the walk to show that the name follows the current colour: the arguments 0, 0, 255
    // come back as red 0, green 0, blue 255.
    gen.pb2->setColor(ColorWord(0, 0, 255));
    EXPECT_EQ(NameOf(gen.pb2), QStringLiteral("Color 2: red 0, green 0, blue 255"));
}

TEST(Accessibility, TheHelpTopicsWindowNamesItsControls)
{
    std::ifstream in(GLIMMERLY_HELP_SOURCE, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Catches a file that could not be opened as well, since a failed stream also yields an empty
    // string.
    ASSERT_FALSE(text.empty());
    const HelpFile file = HelpFile::parse(text);
    std::unique_ptr<QWidget> finder(MakeHelpFinder(file, [](std::uint32_t) {}));
    // The unique_ptr owns the window; were Qt to delete it on close as well, it would be freed
    // twice.
    finder->setAttribute(Qt::WA_DeleteOnClose, false);
    finder->show();
    auto* tabs = finder->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    for (int page = 0; page < tabs->count(); ++page) {
        SCOPED_TRACE(page);
        // Brings the page to the front, as the walk passes over the hidden ones.
        tabs->setCurrentIndex(page);
        EXPECT_EQ(Unnamed(*finder), std::vector<std::string>{});
    }
}

// The palette grid paints its cells; a screen reader gets them as a table
// of rows, each cell with the value shown, the selected row marked.
TEST(Accessibility, ThePaletteGridIsATableOfRowsAndCells)
{
    Loaded l;
    TPalForm pal(l.form.get(), l.form->services());
    const TBitmapStuff& anim = l.form->AnimStuff;
    pal.LoadPalette(anim.Palette, anim.PixelCounts, anim.ColorsPresent);
    pal.show();
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(pal.dgPalette);
    ASSERT_EQ(table->role(), QAccessible::Table);
    EXPECT_EQ(table->text(QAccessible::Name), QStringLiteral("Palette entries"));
    // The header row counts as a row: it is child 0, and the palette entries start at child 1.
    ASSERT_EQ(table->childCount(), pal.dgPalette->rowCount());
    // The header and two entries, which the loop and the selection checks below rely on.
    ASSERT_GE(table->childCount(), 3);
    QAccessibleInterface* header = table->child(0);
    ASSERT_EQ(header->childCount(), 5);
    EXPECT_EQ(header->child(1)->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(header->child(1)->text(QAccessible::Name), QStringLiteral("Red"));
    for (int row = 1; row < 3; ++row) {
        QAccessibleInterface* r = table->child(row);
        ASSERT_EQ(r->role(), QAccessible::Row);
        // child() and indexOfChild() must be inverses, or a screen reader loses its place when it
        // moves between rows.
        EXPECT_EQ(table->indexOfChild(r), row);
        // Compares pointers, so the row must hand back the very interface the table was reached
        // by.
        EXPECT_EQ(r->parent(), table);
        for (int col = 0; col < 5; ++col) {
            QAccessibleInterface* cell = r->child(col);
            EXPECT_EQ(cell->role(), QAccessible::Cell);
            EXPECT_EQ(cell->text(QAccessible::Name), pal.CellText(col, row));
            EXPECT_EQ(r->indexOfChild(cell), col);
        }
        // Looked up by the index shown in column 0, not by the row number, so the check holds
        // whatever order the rows are in.
        const RgbQuad& c = anim.Palette[static_cast<std::size_t>(pal.CellText(0, row).toInt())];
        // Each arg() fills the lowest marker left, so the calls must stay in this order. QColor's
        // name() has the form #rrggbb: 255, 0, 0 gives "#ff0000".
        EXPECT_EQ(r->text(QAccessible::Name), QStringLiteral("Index %1, Red %2, Green %3, Blue %4, Color %5")
                                                  .arg(pal.CellText(0, row))
                                                  .arg(c.rgbRed)
                                                  .arg(c.rgbGreen)
                                                  .arg(c.rgbBlue)
                                                  .arg(QColor(c.rgbRed, c.rgbGreen, c.rgbBlue).name()));
    }
    EXPECT_TRUE(table->child(1)->state().selected);
    EXPECT_FALSE(table->child(2)->state().selected);
    // Both rows are asked again after the move: the old one must lose its mark as well as the new
    // one gain it.
    pal.dgPalette->setRow(2);
    EXPECT_FALSE(table->child(1)->state().selected);
    EXPECT_TRUE(table->child(2)->state().selected);
}

// Each field is named by the label that stands before it, which is its
// buddy: Alt with the label's letter goes to the field.
TEST(Accessibility, LabelsAreTheBuddiesOfTheirFields)
{
    // Neither form below is shown: names and buddies can be read from hidden widgets.
    Loaded l;
    TPalForm pal(l.form.get(), l.form->services());
    TImportForm import(l.form.get(), l.form->services());
    const std::pair<QWidget*, const char*> fields[] = {
        {pal.edRed, "Red"}, {pal.edGreen, "Green"}, {pal.edBlue, "Blue"}, {import.seColors, "Number of colors"}};
    for (const auto& [field, name] : fields) {
        SCOPED_TRACE(name);
        bool hasBuddy = false;
        // The search takes in the labels at any depth below the field's parent; one with this
        // field as its buddy is enough.
        for (const QLabel* label : field->parentWidget()->findChildren<QLabel*>())
            hasBuddy = hasBuddy || label->buddy() == field;
        EXPECT_TRUE(hasBuddy);
        // An exact match, so a colon or a mnemonic's ampersand left in the name would fail.
        EXPECT_EQ(NameOf(field), QString::fromLatin1(name));
    }
}

}  // namespace
}  // namespace glimmerly
