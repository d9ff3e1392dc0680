// SPDX-License-Identifier: GPL-3.0-or-later
// The window's import route driven headless: a picture chosen through
// "Other pictures" or dropped on a page goes through the import dialog and a
// save dialog into the slot, checked as Choose checks any bitmap; cancels
// and refusals change nothing and write nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include "ui/NumberBox.h"
#include <QTabWidget>
#include <QUrl>

#include "fixtures/pictures.h"
#include "fixtures/run_command.h"
#include "fixtures/whole_picture.h"
#include "gui_fixture.h"
#include "import/import_picture.h"
#include "import/import_rules.h"
#include "ui/HelpViewer.h"
#include "ui/ImportForm.h"
#include "ui/ImportRoute.h"

namespace glimmerly {
namespace {

using test::FormRig;
using test::ReadBytes;

// File dialogs that also say which filter the user had when accepting.
struct FilteredDialogs : test::ScriptedDialogs {
    std::deque<int> filters;  // nothing left: the filter the dialog opened with
    // Takes one answer and, if one is queued, one filter for each dialog. With no filter queued it
    // reports the dialog's own FilterIndex, so a test can queue a filter for the open dialog
    // alone.
    std::optional<TFileChoice> choose(QWidget* owner, const TFileDialog& dialog) override
    {
        std::optional<std::string> name = run(owner, dialog);
        int filter = dialog.FilterIndex;
        // The filter is taken off before the check for Cancel, so a cancelled dialog uses up its
        // own entry and the next dialog does not get it by mistake.
        if (!filters.empty()) {
            filter = filters.front();
            filters.pop_front();
        }
        if (!name)
            return std::nullopt;
        return TFileChoice{*name, filter};
    }
};

// The import dialog's answers in turn; nothing left, or nullopt, is Cancel.
// An answer without options of its own accepts what the dialog proposed.
struct ScriptedImport : TImportDialogRunner {
    // An answer written as {} accepts the proposal, {false, ...} cancels, and {true, options}
    // replaces the proposal with the test's own options.
    struct Answer {
        bool accept = true;
        std::optional<ImportOptions> options;
    };
    std::deque<Answer> answers;
    std::vector<TImportRequest> shown;
    std::optional<ImportOptions> run(QWidget*, const TFormServices&, const TImportRequest& request) override
    {
        // The request is stored before it is answered, so a test can examine what was proposed
        // even when the dialog is then cancelled.
        shown.push_back(request);
        if (answers.empty())
            return std::nullopt;
        // A copy, not a reference: pop_front on the next line destroys the element.
        const Answer a = answers.front();
        answers.pop_front();
        if (!a.accept)
            return std::nullopt;
        return a.options ? *a.options : request.proposed;
    }
};

// A main window whose Choose dialog and import dialog are scripted.
struct ImportRig : FormRig {
    // The order of these members matters. The form's initializer takes the addresses of importDm
    // and import, so both must exist before it, and being declared last the form is destroyed
    // first, while everything it points to is still alive.
    FilteredDialogs files;
    TDM1 importDm{files};
    ScriptedImport import;
    std::unique_ptr<TMainForm> form = makeImportForm();

    std::unique_ptr<TMainForm> makeImportForm()
    {
        auto f = makeForm();
        // makeForm has already attached the base rig's dialogs; this replaces them, so answers
        // belong in `files` and those put in `dialogs` would not be read.
        f->setDialogs(&importDm);
        f->deps().importDialog = &import;
        return f;
    }

    // Choose on the slot's page, through filter `filter`, answering the
    // open dialog with `picture` and, when asked, the save dialog with `target`.
    void choose(TBitmapStuff& slot, int filter, const std::string& picture, std::optional<std::string> target = {})
    {
        // Queues everything first and then clicks, since the click runs the whole route before it
        // returns. Without a target a save dialog finds the queue empty and is cancelled; if the
        // route stops before the save dialog, the target stays queued and the caller has to clear
        // it.
        files.filters.push_back(filter);
        files.answers.push_back(picture);
        if (target)
            files.answers.push_back(*target);
        (&slot == &form->AnimStuff ? Find<QPushButton>(*form, "btnAnimChoose")
                                   : Find<QPushButton>(*form, "btnStatChoose"))
            ->click();
    }
};

// A 24-bit gradient of far more than 256 colours.
QImage Gradient(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // Red and green grow along the two sides and blue along the diagonal. At 400 pixels wide the
    // last column has red 399 * 255 / 400 = 254, so the values stay within a byte.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x + y) % 256));
    return image;
}

void Save(const QImage& image, const std::string& path, const char* format)
{
    // An ASSERT in a helper leaves only the helper: the test is marked failed but goes on with the
    // file missing.
    ASSERT_TRUE(image.save(QString::fromStdString(path), format)) << path;
}

std::string Text(const QLabel* label) { return label->text().toStdString(); }

std::size_t FilesIn(const std::string& folder)
{
    // Counts the entries directly in the folder, without going into subfolders. Taken before and
    // after a step, an equal count shows that no file was left behind.
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// What the core writes for the same picture and options, for comparison.
std::vector<std::uint8_t> CoreImport(const std::string& picture, const std::string& target,
                                     const ImportOptions& options)
{
    // The reference goes to a file and is read back, so the comparison covers the headers and the
    // colour table as well as the pixels. It adds a file to the target's folder, which matters to
    // a test that counts files.
    WriteImportedPicture(ImportPictureFile(picture, options), target);
    return ReadBytes(target);
}

TEST(ImportRoute, PngThroughOtherPicturesBecomesTheSlotsBitmap)
{
    // Beside a 200-colour animation, the proposed count lets Create go on;
    // 256 colours, chosen by the user, leave the static page to reduce them.
    const struct {
        const char* what;
        // The proposed count is 256 less the animation's 200, which is 56. Together they just fill
        // the palette, so Create is enabled; with 256 of its own the static bitmap no longer fits
        // beside the animation.
        std::optional<int> colors;  // nothing: the proposed count
        bool createEnabled;
        const char* statColors;
    } cases[] = {
        {"proposed", std::nullopt, true, "Uses 56 colors"},
        {"all 256", 256, false, "Must reduce colors"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ImportRig rig;
        const auto& dir = rig.dir;
        test::WriteBmp(dir.file("anim.bmp"), test::FullSizeWithColors(200));
        rig.choose(rig.form->AnimStuff, kBitmapFilter, dir.file("anim.bmp"));
        ASSERT_EQ(rig.form->AnimStuff.FileName, dir.file("anim.bmp"));
        Save(Gradient(400, 300), dir.file("photo.png"), "PNG");
        // Read before the import, to show at the end that the source picture has not been altered.
        const std::vector<std::uint8_t> source = ReadBytes(dir.file("photo.png"));

        ImportOptions chosen;
        chosen.colors = c.colors.value_or(56);
        chosen.fit = true;
        // In the proposed row the answer carries no options, so the dialog's own proposal is what
        // gets imported and `chosen` is not used.
        rig.import.answers.push_back({true, c.colors ? std::optional<ImportOptions>(chosen) : std::nullopt});
        rig.choose(rig.form->StatStuff, kOtherPicturesFilter, dir.file("photo.png"), dir.file("photo.BMP"));

        ASSERT_EQ(rig.import.shown.size(), 1u);
        const TImportRequest& asked = rig.import.shown[0];
        EXPECT_EQ(asked.source, dir.file("photo.png"));
        EXPECT_EQ(asked.width, 400);
        EXPECT_EQ(asked.height, 300);
        EXPECT_EQ(asked.proposed.colors, 56);
        EXPECT_TRUE(asked.proposed.dither);
        // The picture is 400x300, not the logo's 320x400, so fitting is proposed.
        EXPECT_TRUE(asked.proposed.fit);
        // The last dialog shown is the save dialog; the open dialogs for the animation and for the
        // picture come before it in the list.
        const TFileDialog& save = rig.files.shown.back();
        EXPECT_EQ(save.Title, "Save imported picture as");
        EXPECT_EQ(save.kind, TFileDialog::Save);
        EXPECT_EQ(save.FileName, dir.file("photo.BMP"));  // proposed beside the picture

        // The streamed text is evaluated only when the check fails, and then there is at least one
        // box, so reading element 0 here is in range.
        EXPECT_TRUE(rig.messages.errorBoxes.empty()) << rig.messages.errorBoxes[0];
        EXPECT_TRUE(rig.messages.reports.empty());
        EXPECT_EQ(rig.form->StatStuff.FileName, dir.file("photo.BMP"));
        EXPECT_EQ(rig.form->StatStuff.Status, stFullSize);
        // An upper bound and not an equality: reducing a picture to 56 colours may leave some of
        // them unused.
        EXPECT_LE(rig.form->StatStuff.ColorsPresent, c.colors.value_or(56));
        EXPECT_EQ(Text(Find<QLabel>(*rig.form, "lblStatName")), "photo.BMP");
        // rfind with position 0 looks only at the start of the text, so this is a test for a
        // prefix; the label may say more after the size.
        EXPECT_EQ(Text(Find<QLabel>(*rig.form, "lblStatSize")).rfind("320x400", 0), 0u)
            << Text(Find<QLabel>(*rig.form, "lblStatSize"));
        EXPECT_EQ(Find<QPushButton>(*rig.form, "btnCreate")->isEnabled(), c.createEnabled);
        EXPECT_EQ(Find<QPushButton>(*rig.form, "btnFewerColors")->isEnabled(), !c.createEnabled);
        // The expected text is built from the count found in the bitmap, because that may be below
        // the 56 asked for.
        if (c.createEnabled)
            EXPECT_EQ(Text(Find<QLabel>(*rig.form, "lblStatColors")),
                      "Uses " + std::to_string(rig.form->StatStuff.ColorsPresent) + " colors");
        else
            EXPECT_EQ(Text(Find<QLabel>(*rig.form, "lblStatColors")), c.statColors);
        EXPECT_FALSE(Find<QLabel>(*rig.form, "imgStat")->pixmap().isNull());
        // The route puts a busy cursor on while it works; one left behind would stay over the
        // whole application and spoil the tests that follow.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        // The very bitmap the core writes, and the picture untouched.
        EXPECT_EQ(ReadBytes(dir.file("photo.BMP")),
                  CoreImport(dir.file("photo.png"), dir.file("ref.BMP"), c.colors ? chosen : asked.proposed));
        EXPECT_EQ(ReadBytes(dir.file("photo.png")), source);
    }
}

// Each side is below the 16384 limit, so only the total of 52.8 million pixels stands in the way.
// The picture can still be imported when it is reduced to the logo's size, and the dialog has to
// say so.
TEST(ImportRoute, APictureTooLargeUnfittedIsOfferedFitAndRefusedBeforeTheSaveDialog)
{
    // 8000x6600 in one bit a pixel: a whole picture of 52.8 million pixels
    // in a few kilobytes, which decodes (reduced, for the fit) in a moment.
    QImage large(8000, 6600, QImage::Format_Mono);
    large.fill(1);
    ImportRig rig;
    const std::string huge = rig.dir.file("huge.png");
    Save(large, huge, "PNG");
    const struct {
        const char* what;
        bool fit;
    } cases[] = {{"Fit turned off", false}, {"Fit kept", true}};
    // Both rows share one window. The refused row has to run first, since it expects the static
    // slot still to be empty and the second row fills it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rig.messages.errorBoxes.clear();
        rig.import.shown.clear();
        rig.files.shown.clear();
        // The refused row never reaches the save dialog, so its target is still queued. Left
        // there, it would answer the open dialog of the next row.
        rig.files.answers.clear();
        ImportOptions answer;
        answer.colors = 16;
        answer.fit = c.fit;
        rig.import.answers.push_back({true, answer});
        rig.choose(rig.form->StatStuff, kOtherPicturesFilter, huge, rig.dir.file("out.bmp"));
        ASSERT_EQ(rig.import.shown.size(), 1u);
        // The same sentence is expected twice: as the reason in the import dialog and, when the
        // user turns Fit off all the same, as the error box.
        const std::string reason = huge + " is 8000x6600 pixels, more than the 50 million a picture may have as it is; "
                                          "\"Fit to the logo\" brings it in";
        EXPECT_EQ(rig.import.shown[0].fitReason, reason);
        EXPECT_TRUE(rig.import.shown[0].proposed.fit) << "Fit is offered";
        for (const std::string& m : rig.messages.errorBoxes)
            EXPECT_EQ(m.find("--"), std::string::npos) << "no command-line option in the window";
        if (!c.fit) {
            // One dialog only: the refusal comes before the user is asked for a file name.
            EXPECT_EQ(rig.files.shown.size(), 1u) << "no save dialog after the open dialog";
            EXPECT_EQ(rig.messages.errorBoxes, std::vector<std::string>{reason});
            EXPECT_EQ(rig.form->StatStuff.FileName, "");

            // The dialog shows the reasons it was given.
            TImportForm form(nullptr, rig.form->services());
            // The scripted runner answered in place of the real dialog, so a form is built here
            // and given the recorded request to see what the user would have read.
            form.ShowRequest(rig.import.shown[0]);
            // isHidden asks about the label itself. The form is never shown, so isVisible would be
            // false whatever the label's state.
            EXPECT_FALSE(form.lblReasons->isHidden());
            EXPECT_EQ(form.lblReasons->text().toStdString(), reason);
            EXPECT_GT(form.height(), 137);
        } else {
            EXPECT_TRUE(rig.messages.errorBoxes.empty()) << rig.messages.errorBoxes[0];
            EXPECT_EQ(rig.form->StatStuff.FileName, rig.dir.file("out.bmp"));
            EXPECT_EQ(rig.form->StatStuff.Status, stFullSize);
        }
    }
}

// The proposal is what the other slot leaves of 256 colours, but only a bitmap that is already
// full size counts. An empty slot, or a bitmap that must be resized first, leaves all 256.
TEST(ImportRoute, ProposedColorsFollowTheOtherSlot)
{
    const struct {
        const char* what;
        const char* other;  // the bitmap in the animation slot, or nullptr
        test::BitmapLayout spec;
        // With 120 colours taken 136 remain. With all 256 taken nothing remains, and the proposal
        // is held at 2, the smallest count the import dialog accepts.
        int expected;
        // Rows that leave this out expect the dialog to give no explanation.
        std::optional<std::string> reason = {};
    } cases[] = {
        {"empty", nullptr, {}, 256},
        {"must resize", "wide.bmp",
         [] {
             // 640x480 has to be resized before it can be used, so its 100 colours must not lower
             // the proposal.
             test::BitmapLayout s = test::FullSizeWithColors(100);
             s.width = 640;
             s.height = 480;
             return s;
         }(),
         256},
        {"full size, 120 colors", "full.bmp", test::FullSizeWithColors(120), 136,
         "The animation bitmap uses 120 colors, which leaves 136; to keep more, choose or generate an animation "
         "bitmap with fewer colors first"},
        {"full size, 256 colors", "full.bmp", test::FullSizeWithColors(256), 2,
         "The animation bitmap uses 256 colors, which leaves no room for this picture; to make a logo of both, "
         "choose or generate an animation bitmap with fewer colors first"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a new window, as a bitmap chosen in one row would otherwise still be in
        // the animation slot for the next.
        ImportRig rig;
        const auto& dir = rig.dir;
        if (c.other) {
            test::WriteBmp(dir.file(c.other), c.spec);
            rig.choose(rig.form->AnimStuff, kBitmapFilter, dir.file(c.other));
            ASSERT_EQ(rig.form->AnimStuff.FileName, dir.file(c.other));
        }
        Save(Gradient(320, 400), dir.file("logo-sized.png"), "PNG");
        // No import answer is queued, so the dialog is cancelled at once; the recorded request is
        // all this test needs.
        rig.choose(rig.form->StatStuff, kOtherPicturesFilter, dir.file("logo-sized.png"));
        ASSERT_EQ(rig.import.shown.size(), 1u);
        EXPECT_EQ(rig.import.shown[0].proposed.colors, c.expected);
        EXPECT_FALSE(rig.import.shown[0].proposed.fit);  // 320x400 already: fitting would halve it
        EXPECT_EQ(rig.import.shown[0].colorsReason, c.reason) << "the dialog says where the number comes from";
    }
    // The same rule for the animation slot beside a full-size static bitmap.
    ImportRig rig;
    test::WriteBmp(rig.dir.file("still.bmp"), test::FullSizeWithColors(30));
    rig.choose(rig.form->StatStuff, kBitmapFilter, rig.dir.file("still.bmp"));
    Save(Gradient(64, 64), rig.dir.file("p.png"), "PNG");
    rig.choose(rig.form->AnimStuff, kOtherPicturesFilter, rig.dir.file("p.png"));
    ASSERT_EQ(rig.import.shown.size(), 1u);
    // The static bitmap uses 30 colours, which leaves 256 - 30 = 226.
    EXPECT_EQ(rig.import.shown[0].proposed.colors, 226);
}

// One window goes through every way of stopping the route. Since no row may change anything, the
// slot, the file count and the bytes of both possible victims are compared with the same starting
// values after each.
TEST(ImportRoute, CancelsAndRefusedTargetsChangeNothing)
{
    ImportRig rig;
    const auto& dir = rig.dir;
    // The two bitmaps use 40 and 20 colours and fit together, so Create is enabled from the start
    // and has to stay so.
    test::WriteBmp(dir.file("anim.bmp"), test::FullSizeWithColors(40));
    test::WriteBmp(dir.file("still.bmp"), test::FullSizeWithColors(20));
    rig.choose(rig.form->AnimStuff, kBitmapFilter, dir.file("anim.bmp"));
    rig.choose(rig.form->StatStuff, kBitmapFilter, dir.file("still.bmp"));
    Save(Gradient(200, 100), dir.file("photo.png"), "PNG");
    Save(Gradient(200, 100), dir.file("deep.bmp"), "BMP");  // 24-bit: Choose refuses it
    const std::vector<std::uint8_t> anim = ReadBytes(dir.file("anim.bmp"));
    const std::vector<std::uint8_t> deep = ReadBytes(dir.file("deep.bmp"));
    // Counted once all the pictures are written, so any further file in the folder comes from the
    // route.
    const std::size_t files = FilesIn(dir.path());
    rig.messages.errorBoxes.clear();

    const struct {
        const char* what;
        const char* picture;
        // An accepted import dialog is followed by the save dialog, so this also decides how many
        // file dialogs a row expects.
        bool acceptImport;
        std::optional<std::string> target;  // the save dialog's answer; nothing: Cancel
        // The message may stand anywhere in the box, since most of them follow a path; the report
        // further down has to start with its text.
        const char* message;                // the error box, or nullptr
        const char* report = nullptr;       // the report, told before any decoding
    } cases[] = {
        {"import dialog cancelled", "photo.png", false, std::nullopt, nullptr},
        {"save dialog cancelled", "photo.png", true, std::nullopt, nullptr},
        {"not a .BMP", "photo.png", true, dir.file("photo.gif"), "Extension must be .BMP"},
        {"the picture itself", "deep.bmp", true, dir.file("deep.bmp"),
         "is the picture being imported; write the bitmap to another file"},
        {"the other slot's file", "photo.png", true, dir.file("anim.bmp"),
         "You cannot use the same file for the animation bitmap and the static bitmap"},
        {"a folder that is not there", "photo.png", true, dir.file("gone/photo.bmp"), nullptr,
         "Could not save photo.bmp: its folder "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rig.messages.errorBoxes.clear();
        rig.messages.reports.clear();
        int progressShown = 0;
        // With no delay even a very short import shows its dialog at once; otherwise a small
        // picture could be imported unnoticed and the count would stay at 0.
        ImportProgress().delayMs = 0;
        // ImportProgress gives settings shared by the whole program, and this hook refers to a
        // local of the loop body. Both are put back below before the row ends.
        ImportProgress().shown = [&](QProgressDialog& progress) {
            // Reading the picture comes before the questions; importing only after them.
            progressShown += progress.labelText().startsWith(QStringLiteral("Importing")) ? 1 : 0;
        };
        // The list of dialogs grows from row to row, so the check below is made on the difference.
        const std::size_t savesBefore = rig.files.shown.size();
        rig.import.answers.push_back({c.acceptImport, std::nullopt});
        rig.files.filters.push_back(kOtherPicturesFilter);
        rig.files.answers.push_back(dir.file(c.picture));
        // Queued even when it is nullopt, which the save dialog takes as Cancel.
        rig.files.answers.push_back(c.target);
        Find<QPushButton>(*rig.form, "btnStatChoose")->click();
        // In the row that cancels the import dialog no save dialog opens and its answer is left
        // over, so the queue is emptied before the next row.
        rig.files.answers.clear();

        // Only the open dialog, and the save dialog once the import dialog was accepted.
        EXPECT_EQ(rig.files.shown.size(), savesBefore + (c.acceptImport ? 2u : 1u));
        if (c.message) {
            ASSERT_EQ(rig.messages.errorBoxes.size(), 1u);
            EXPECT_NE(rig.messages.errorBoxes[0].find(c.message), std::string::npos) << rig.messages.errorBoxes[0];
        } else {
            EXPECT_TRUE(rig.messages.errorBoxes.empty());
        }
        // The missing folder is told through the report and not through an error box, so the two
        // lists are checked apart.
        if (c.report) {
            ASSERT_EQ(rig.messages.reports.size(), 1u);
            EXPECT_EQ(rig.messages.reports[0].rfind(c.report, 0), 0u) << rig.messages.reports[0];
        } else {
            EXPECT_TRUE(rig.messages.reports.empty());
        }
        // Back to the defaults, which also drops the hook holding a reference to progressShown
        // before that variable goes out of scope.
        ImportProgress() = TImportProgress{};
        EXPECT_EQ(progressShown, 0) << "no import started";
        EXPECT_EQ(FilesIn(dir.path()), files);
        // The slot still names the bitmap chosen at the start: neither a cancel nor a refusal
        // empties it.
        EXPECT_EQ(rig.form->StatStuff.FileName, dir.file("still.bmp"));
        EXPECT_EQ(Text(Find<QLabel>(*rig.form, "lblStatName")), "still.bmp");
        EXPECT_TRUE(Find<QPushButton>(*rig.form, "btnCreate")->isEnabled());
        // These are the two existing files that rows of the table give as their target; an import
        // written before the checks would have replaced one of them.
        EXPECT_EQ(ReadBytes(dir.file("anim.bmp")), anim);
        EXPECT_EQ(ReadBytes(dir.file("deep.bmp")), deep);
    }
}

// The filter decides the route. Under the bitmap filter nothing is imported; under "Other
// pictures" the import dialog opens only for what Choose itself would refuse.
TEST(ImportRoute, BitmapsGoByFilterAndByWhatChooseTakes)
{
    ImportRig rig;
    const auto& dir = rig.dir;
    Save(Gradient(320, 400), dir.file("deep.bmp"), "BMP");
    test::WriteBmp(dir.file("plain.bmp"), test::FullSizeWithColors(30));
    Save(Gradient(32, 32), dir.file("photo.png"), "PNG");

    // Through the bitmap filter Choose is as it was: a 24-bit bitmap is
    // refused, and so is another extension, each pointing to "Other pictures".
    rig.choose(rig.form->AnimStuff, kBitmapFilter, dir.file("deep.bmp"));
    ASSERT_EQ(rig.messages.errorBoxes.size(), 1u);
    EXPECT_NE(rig.messages.errorBoxes[0].find("Only 256-color bitmaps can be used."), std::string::npos)
        << rig.messages.errorBoxes[0];
    rig.choose(rig.form->AnimStuff, kBitmapFilter, dir.file("photo.png"));
    ASSERT_EQ(rig.messages.errorBoxes.size(), 2u);
    EXPECT_EQ(rig.messages.errorBoxes[1], "Extension must be .BMP\n\nChoose it under \"Other pictures\" to import it "
                                          "as a 256-color bitmap.");
    // Neither refusal led into the import dialog: the box names the other filter, but the user has
    // to choose it.
    EXPECT_TRUE(rig.import.shown.empty());
    EXPECT_EQ(rig.form->AnimStuff.FileName, "");

    // Through "Other pictures" a bitmap Choose takes is chosen as it is ...
    rig.choose(rig.form->AnimStuff, kOtherPicturesFilter, dir.file("plain.bmp"));
    EXPECT_TRUE(rig.import.shown.empty());
    EXPECT_EQ(rig.form->AnimStuff.FileName, dir.file("plain.bmp"));
    EXPECT_EQ(rig.importDm.OpenBitmapDialog.FilterIndex, kOtherPicturesFilter);  // shown next time

    // ... and one it refuses is imported, beside it under a name of its own.
    rig.import.answers.push_back({});
    rig.choose(rig.form->StatStuff, kOtherPicturesFilter, dir.file("deep.bmp"), dir.file("deep-8bit.BMP"));
    ASSERT_EQ(rig.import.shown.size(), 1u);
    // For a .bmp source the usual proposal, the same name with .BMP, would point at the picture
    // itself, so the proposed name gets "-8bit" added.
    EXPECT_EQ(rig.files.shown.back().FileName, dir.file("deep-8bit.BMP"));
    EXPECT_EQ(rig.form->StatStuff.FileName, dir.file("deep-8bit.BMP"));
    EXPECT_EQ(rig.form->StatStuff.Status, stFullSize);
    // Still the two boxes from the bitmap filter, so neither step under "Other pictures" raised
    // another.
    EXPECT_EQ(rig.messages.errorBoxes.size(), 2u);
}

TEST(ImportRoute, PicturesThatCannotBeDecodedAreRefusedNamingTheFile)
{
    ImportRig rig;
    const auto& dir = rig.dir;
    Save(Gradient(64, 64), dir.file("whole.png"), "PNG");
    std::vector<std::uint8_t> cut = ReadBytes(dir.file("whole.png"));
    // Half the file keeps a good header and loses the end of the data, so the damage shows only
    // when the picture is really decoded.
    cut.resize(cut.size() / 2);
    test::WriteBytes(dir.file("cut.png"), cut);
    // Only the first four of the eight bytes of a PNG signature, so the name says PNG but the
    // content is not recognised.
    test::WriteBytes(dir.file("fake.png"), {0x89, 'P', 'N', 'G'});
    test::WriteBytes(dir.file("empty.jpg"), {});
    test::BitmapLayout wide;
    // Only 100000 pixels in all, far below the limit on the total; it is the length of one side
    // that has this picture refused.
    wide.width = 100000;
    wide.height = 1;
    wide.bitCount = 24;
    test::WriteBmp(dir.file("wide.bmp"), wide);

    // A header promising 8000x6600 pixels, and nothing after it.
    test::WritePngHeaderOnly(dir.file("header-only.png"), 8000, 6600);
    const std::size_t files = FilesIn(dir.path());

    // The whole picture is read before any question: damage anywhere in it
    // is told before a dialog opens, and nothing is written.
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"cut.png", "is truncated or damaged"},
        {"header-only.png", "is truncated or damaged"},
        {"fake.png", "is not a picture that can be imported"},
        {"empty.jpg", "is empty."},
        {"wide.bmp", "is 100000x1 pixels; pictures of more than 16384 pixels a side cannot be imported."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig.messages.errorBoxes.clear();
        rig.import.shown.clear();
        rig.files.shown.clear();
        // An accepting answer is queued although no dialog is expected: if the route did go on, it
        // would run through to a written file and the checks below would catch it.
        rig.import.answers.push_back({});
        rig.choose(rig.form->AnimStuff, kOtherPicturesFilter, dir.file(c.name), dir.file("OUT.BMP"));
        ASSERT_EQ(rig.messages.errorBoxes.size(), 1u);
        const std::string& box = rig.messages.errorBoxes[0];
        // The box has to start with the full path of the picture, so the user knows which file is
        // meant.
        EXPECT_EQ(box.rfind(dir.file(c.name), 0), 0u) << box;
        EXPECT_NE(box.find(c.message), std::string::npos) << box;
        EXPECT_TRUE(rig.import.shown.empty()) << "no import dialog";
        EXPECT_EQ(rig.files.shown.size(), 1u) << "no dialog after the open dialog";
        EXPECT_EQ(FilesIn(dir.path()), files);
        EXPECT_TRUE(rig.messages.reports.empty());
        EXPECT_TRUE(rig.form->AnimStuff.FileName.empty());
        // The refusal leaves both the save target and the import answer unread; they must not
        // serve the next row.
        rig.files.answers.clear();
        rig.import.answers.clear();
    }
}

TEST(ImportRoute, DroppedPictureGoesTheSameWay)
{
    ImportRig rig;
    const auto& dir = rig.dir;
    Save(Gradient(640, 480), dir.file("photo.png"), "PNG");
    rig.import.answers.push_back({});
    rig.files.answers.push_back(dir.file("dropped.bmp"));

    // The animation page is brought to the front first, and its slot is the one the dropped
    // picture ends up in.
    ShowPage(*rig.form, "tsAnimation");
    // Both events keep only a pointer to this object, so it has to outlive them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.file("photo.png")))});
    QDragEnterEvent enter(QPoint(200, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rig.form.get(), &enter);
    QDropEvent drop(QPointF(200, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rig.form.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(rig.import.shown.empty()) << "the dialog opens after the drop has returned";
    // Runs what the drop has put in the queue. The dialogs are scripted, so the whole import is
    // over when this returns.
    QCoreApplication::sendPostedEvents();

    ASSERT_EQ(rig.import.shown.size(), 1u);
    EXPECT_EQ(rig.import.shown[0].source, dir.file("photo.png"));
    // The static slot is empty, so all 256 colours are proposed.
    EXPECT_EQ(rig.import.shown[0].proposed.colors, 256);
    // The drop takes the place of the open dialog, which makes the save dialog the first one
    // shown.
    ASSERT_EQ(rig.files.shown.size(), 1u);
    EXPECT_EQ(rig.files.shown[0].Title, "Save imported picture as");
    EXPECT_TRUE(rig.messages.errorBoxes.empty());
    EXPECT_EQ(rig.form->AnimStuff.FileName, dir.file("dropped.bmp"));
    EXPECT_EQ(rig.form->AnimStuff.Status, stFullSize);
    EXPECT_TRUE(Find<QPushButton>(*rig.form, "btnCreate")->isEnabled());  // the animation alone fits
}

// The real form is used here without being shown: a request goes in, the controls are changed, and
// the options are read back from them.
TEST(ImportForm, ShowsTheRequestAndGivesBackTheOptions)
{
    const TFormServices services("", nullptr, nullptr, nullptr);
    TImportForm form(nullptr, services);
    EXPECT_EQ(form.windowTitle(), "Import Picture");
    EXPECT_EQ(HelpContextOf(&form), THelpContext::ImportWindow);
    // The number box and its label share one context, so help is the same whichever of the two is
    // asked about.
    const struct {
        QWidget* control;
        THelpContext context;
    } contexts[] = {{form.seColors, THelpContext::ImportColors}, {form.lblColors, THelpContext::ImportColors},
                    {form.cbDither, THelpContext::ImportDither}, {form.cbFit, THelpContext::ImportFit},
                    {form.btnOK, THelpContext::ImportOK},        {form.btnCancel, THelpContext::ImportCancel}};
    for (const auto& c : contexts)
        EXPECT_EQ(HelpContextOf(c.control), c.context) << c.control->objectName().toStdString();
    EXPECT_EQ(form.seColors->minimum(), 2);
    EXPECT_EQ(form.seColors->maximum(), 256);
    EXPECT_TRUE(form.btnOK->isDefault());

    // Dithering is not set here, and the check below finds it ticked: it is on by default in the
    // options.
    TImportRequest request{"/d/holiday.jpg", 1920, 1080, {}};
    request.proposed.colors = 56;
    request.proposed.fit = true;
    form.ShowRequest(request);
    // The label gives the file's name without its folder, then the size in pixels.
    EXPECT_EQ(form.lblPicture->text(), "holiday.jpg, 1920x1080");
    EXPECT_EQ(form.seColors->value(), 56);
    EXPECT_TRUE(form.cbDither->isChecked());
    EXPECT_TRUE(form.cbFit->isChecked());

    form.seColors->setValue(300);  // beyond the range: held at 256
    form.cbDither->setChecked(false);
    form.cbFit->setChecked(false);
    // Read from the controls as they are now; the request shown before still says 56 colours,
    // dithered and fitted.
    const ImportOptions options = form.Options();
    EXPECT_EQ(options.colors, 256);
    EXPECT_FALSE(options.dither);
    EXPECT_FALSE(options.fit);
}

TEST(ImportForm, QtChooseDialogOpensWithItsFilterAndReportsTheOneShown)
{
    test::TempDir dir;
    // One byte of content is enough, as the dialog goes by the names; b.PNG has its extension in
    // capitals and d.txt belongs to no picture filter.
    for (const char* name : {"a.bmp", "b.PNG", "c.jpg", "d.txt"})
        test::WriteBytes(dir.file(name), {1});
    test::ScriptedDialogs runner;
    TDM1 dm(runner);
    QFileDialog first;
    ConfigureFileDialog(first, dm.OpenBitmapDialog);
    EXPECT_EQ(ShownFilterIndex(first), 1);

    dm.OpenBitmapDialog.FilterIndex = kOtherPicturesFilter;
    // a.bmp would match the bitmap filter too, so the check below shows that a preset file does
    // not change the filter asked for.
    dm.OpenBitmapDialog.FileName = dir.file("a.bmp");
    QFileDialog qt;
    ConfigureFileDialog(qt, dm.OpenBitmapDialog);
    EXPECT_EQ(qt.selectedNameFilter(),
              "Other pictures (*.PNG *.JPG *.JPEG *.GIF *.WEBP *.BMP *.TGA *.PSD *.PNM *.PPM *.PGM)");
    EXPECT_EQ(ShownFilterIndex(qt), kOtherPicturesFilter);
    // Stands for the user picking another filter. ShownFilterIndex must follow the open dialog and
    // not the FilterIndex it was set up with.
    qt.selectNameFilter(qt.nameFilters().first());
    EXPECT_EQ(ShownFilterIndex(qt), kBitmapFilter);
}

}  // namespace
}  // namespace glimmerly

namespace glimmerly {
namespace {

// A bitmap written byte by byte: BITMAPINFOHEADER, optional bit masks, a
// colour table the pixels do not use, then the rows (bottom first).
std::vector<std::uint8_t> DirectBmpWithColorTable(int bitCount, int w, int h)
{
    std::vector<std::uint8_t> b;
    // BMP numbers are little-endian: the low byte goes first here, and the low half first in u32,
    // whatever the byte order of the machine.
    auto u16 = [&](std::uint32_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xffff);
        u16(v >> 16);
    };
    // In the 16-bit case three masks of four bytes follow the header, which moves the colour table
    // and the pixels 12 bytes further on.
    const bool masks = bitCount == 16;
    const std::uint32_t tableEntries = 16;
    // Rows are padded to a multiple of four bytes. At a width of 33 a 16-bit row has 66 bytes and
    // becomes 68, and a 24-bit row has 99 and becomes 100.
    const std::uint32_t rowSize = (static_cast<std::uint32_t>(w * bitCount / 8) + 3) & ~3U;
    // File header, info header, masks and the 64-byte table add up to 130 for 16 bits and 118 for
    // 24. A reader that takes the pixels to start right after the header would read the table as
    // pixels.
    const std::uint32_t offBits = 14 + 40 + (masks ? 12 : 0) + tableEntries * 4;
    b.push_back('B');
    b.push_back('M');
    u32(offBits + rowSize * static_cast<std::uint32_t>(h));
    u32(0);
    u32(offBits);
    u32(40);
    u32(static_cast<std::uint32_t>(w));
    u32(static_cast<std::uint32_t>(h));
    u16(1);
    u16(static_cast<std::uint32_t>(bitCount));
    // Compression 3 is BI_BITFIELDS, which announces the masks; 0 is plain BI_RGB.
    u32(masks ? 3 : 0);
    u32(rowSize * static_cast<std::uint32_t>(h));
    u32(2835);
    u32(2835);
    u32(tableEntries);
    u32(0);
    if (masks) {
        // Red, green and blue take 5, 6 and 5 bits, the same layout in which the 16-bit pixels are
        // packed below.
        u32(0xf800);
        u32(0x07e0);
        u32(0x001f);
    }
    for (std::uint32_t i = 0; i < tableEntries; ++i)
        u32(i * 0x111111);
    for (int y = 0; y < h; ++y) {
        const std::size_t start = b.size();
        for (int x = 0; x < w; ++x) {
            // Dividing by w - 1 makes the last column exactly 255, so width and height must both
            // be at least 2.
            const int r = x * 255 / (w - 1);
            const int g = y * 255 / (h - 1);
            const int bl = (x + y) * 4 % 256;
            if (bitCount == 16) {
                // Each value is cut to its field's width and moved into place: red 255 becomes 31
                // and, shifted by 11, 0xf800, the whole of the red mask.
                u16(static_cast<std::uint32_t>((r >> 3) << 11 | (g >> 2) << 5 | (bl >> 3)));
            } else {
                // A 24-bit BMP stores its pixels as blue, green, red.
                b.push_back(static_cast<std::uint8_t>(bl));
                b.push_back(static_cast<std::uint8_t>(g));
                b.push_back(static_cast<std::uint8_t>(r));
            }
        }
        // Fills the row up to rowSize, counted from the start of this row: two bytes for 16 bits
        // at width 33, one byte for 24 bits.
        while (b.size() - start < rowSize)
            b.push_back(0);
    }
    return b;
}

// A baseline JPEG with an EXIF APP1 segment (little-endian TIFF, IFD0 with
// one entry: Orientation) put right after its start marker.
std::vector<std::uint8_t> WithOrientation(const std::vector<std::uint8_t>& jpeg, int orientation)
{
    // The block is 26 bytes: 8 of header, 2 for the entry count, 12 for the entry and 4 for the
    // next offset. The tag 0x0112 is stored low byte first, and the orientation sits in the first
    // two bytes of a four-byte value field.
    const std::vector<std::uint8_t> tiff = {'I',
                                            'I',
                                            42,
                                            0,
                                            8,
                                            0,
                                            0,
                                            0,  // header, IFD0 at 8
                                            1,
                                            0,  // one entry
                                            0x12,
                                            0x01,
                                            3,
                                            0,
                                            1,
                                            0,
                                            0,
                                            0,  // Orientation, SHORT, 1
                                            static_cast<std::uint8_t>(orientation),
                                            0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0};  // no next IFD
    std::vector<std::uint8_t> app1 = {'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    // A JPEG segment's length counts its own two bytes but not the marker: 6 + 26 + 2 = 34.
    const std::size_t length = app1.size() + 2;
    std::vector<std::uint8_t> out;
    out.reserve(jpeg.size() + app1.size() + 4);
    // The start marker has to stay first. The segment length is written high byte first, as JPEG
    // wants it, although the TIFF block inside is little-endian.
    for (const std::uint8_t v : {jpeg[0], jpeg[1], std::uint8_t{0xff}, std::uint8_t{0xe1},
                                 static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)})
        out.push_back(v);
    out.insert(out.end(), app1.begin(), app1.end());
    // The rest of the picture follows unchanged from its third byte, so the input must hold at
    // least its two-byte start marker.
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

bool Convert(const std::vector<std::string>& args)
{
    // The program is named by its full path and each argument is a string of its own; only exit
    // code 0 counts as success.
    std::vector<std::string> argv = {"/usr/bin/convert"};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunCommand(argv).exitCode == 0;
}

// Every kind of file through the window's route and through glimmerly-cli
// import gives the same bitmap, byte for byte, of the size it shows as.
TEST(ImportRoute, WindowAndCommandLineDecodeAlike)
{
    if (!test::HaveMagick() || !std::filesystem::exists("/usr/bin/cwebp"))
        GTEST_SKIP() << "ImageMagick's convert and cwebp (package webp) make the pictures";
    test::TempDir dir;
    const std::string src = dir.file("src.png");
    const std::string clear = dir.file("clear.png");
    const std::string mark = dir.file("mark.png");  // 40x20, a red top-left corner
    test::WritePng(src, test::PhotoLikePicture(96, 64));
    test::WritePng(clear, test::DiscOnClearPicture(60, 60));
    {
        RgbaPicture m = test::GradientPicture(40, 20);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) {
                // Four bytes a pixel in rows of 40: the pixel at x 2, y 1 starts at (40 + 2) * 4 =
                // 168. Alpha, the fourth byte, is left alone.
                std::uint8_t* p = &m.rgba[static_cast<std::size_t>(y * 40 + x) * 4];
                p[0] = 255;
                p[1] = p[2] = 0;
            }
        test::WritePng(mark, m);
    }
    ASSERT_TRUE(Convert({mark, "-quality", "95", dir.file("mark.jpg")}));
    // The exif cases all wrap these same bytes, so they differ only in the orientation tag.
    const std::vector<std::uint8_t> markJpeg = ReadBytes(dir.file("mark.jpg"));

    struct Case {
        const char* file;
        std::function<bool(const std::string&)> make;
        // Orientations 6 and 8 turn the picture by a quarter, so their rows expect 20x40 from a
        // 40x20 picture; the animated GIF is expected at the size of its first frame.
        int width, height;  // as imported unfitted
    };
    auto conv = [](std::vector<std::string> args) {
        return [args](const std::string& out) {
            std::vector<std::string> a = args;
            // A last argument ending in a colon is a format prefix and must be joined to the path:
            // "PNG8:" becomes "PNG8:" plus the output name. Otherwise the path is an argument of
            // its own.
            if (!a.empty() && a.back().back() == ':')
                a.back() += out;  // a format prefix
            else
                a.push_back(out);
            return Convert(a);
        };
    };
    auto bytes = [](std::function<std::vector<std::uint8_t>()> f) {
        return [f](const std::string& out) {
            test::WriteBytes(out, f());
            return true;
        };
    };
    const std::vector<Case> cases = {
        {"palette.png", conv({src, "-colors", "200", "PNG8:"}), 96, 64},
        {"deep.png", conv({src, "-depth", "16", "PNG48:"}), 96, 64},
        {"grey-alpha.png", conv({clear, "-colorspace", "Gray", "-define", "png:color-type=4"}), 60, 60},
        {"interlaced.png", conv({src, "-interlace", "PNG"}), 96, 64},
        {"baseline.jpg", conv({src, "-quality", "90"}), 96, 64},
        {"progressive.jpg", conv({src, "-interlace", "JPEG"}), 96, 64},
        {"cmyk.jpg", conv({src, "-colorspace", "CMYK"}), 96, 64},
        {"exif1.jpg", bytes([&] { return WithOrientation(markJpeg, 1); }), 40, 20},
        {"exif3.jpg", bytes([&] { return WithOrientation(markJpeg, 3); }), 40, 20},
        {"exif6.jpg", bytes([&] { return WithOrientation(markJpeg, 6); }), 20, 40},
        {"exif8.jpg", bytes([&] { return WithOrientation(markJpeg, 8); }), 20, 40},
        {"clear.gif", conv({clear}), 60, 60},
        {"animated.gif", conv({"-delay", "10", src, mark, "-loop", "0"}), 96, 64},
        {"lossy.webp",
         [&](const std::string& out) {
             return test::RunCommand({"/usr/bin/cwebp", "-quiet", "-q", "90", src, "-o", out}).exitCode == 0;
         },
         96, 64},
        {"lossless.webp",
         [&](const std::string& out) {
             return test::RunCommand({"/usr/bin/cwebp", "-quiet", "-lossless", clear, "-o", out}).exitCode == 0;
         },
         60, 60},
        {"565-table.bmp", bytes([] { return DirectBmpWithColorTable(16, 33, 21); }), 33, 21},
        {"24-table.bmp", bytes([] { return DirectBmpWithColorTable(24, 33, 21); }), 33, 21},
        {"16.bmp", conv({src, "-define", "bmp:subtype=RGB565", "bmp:"}), 96, 64},
        {"32.bmp", conv({clear, "-type", "truecolormatte", "bmp:"}), 60, 60},
        {"os2.bmp", conv({src, "-type", "truecolor", "bmp2:"}), 96, 64},
        {"top-down.bmp", bytes([] {
             test::BitmapLayout s;
             s.width = 37;
             // A negative height marks a BMP stored from the top row down; it has to come out as
             // an ordinary picture 19 pixels high.
             s.height = -19;
             s.bitCount = 8;
             return test::BuildBmp(s);
         }),
         37, 19},
    };
    for (const bool fit : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.file) + (fit ? " fitted" : ""));
            const std::string in = dir.file(c.file);
            ASSERT_TRUE(c.make(in));
            const std::string byWindow = dir.file("WINDOW.BMP");
            const std::string byCli = dir.file("CLI.BMP");
            // All cases write to the same name, so without this a route that wrote nothing could
            // be compared by way of the previous case's bitmap.
            std::filesystem::remove(byWindow);
            ImportRig rig;
            // The options are colours, dither and fit. They must match the command line below,
            // which is given the count and the fit and leaves dithering at its default.
            rig.import.answers.push_back({true, ImportOptions{56, true, fit}});
            rig.choose(rig.form->AnimStuff, kOtherPicturesFilter, in, byWindow);
            ASSERT_TRUE(rig.messages.errorBoxes.empty()) << rig.messages.errorBoxes[0];
            ASSERT_EQ(rig.import.shown.size(), 1u);
            EXPECT_EQ(rig.import.shown[0].width, c.width);
            EXPECT_EQ(rig.import.shown[0].height, c.height);
            std::vector<std::string> argv = {GLIMMERLY_CLI_PATH, "import", in, byCli, "--colors", "56"};
            if (fit)
                argv.push_back("--fit");
            const auto r = test::RunCommand(argv);
            ASSERT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(ReadBytes(byWindow), ReadBytes(byCli));
            const test::IndexedFile out = test::ReadIndexedFile(byCli);
            // Fitted pictures always come out at the logo's full 320x400; unfitted ones keep the
            // size they show as.
            EXPECT_EQ(out.width, fit ? 320 : c.width);
            EXPECT_EQ(out.height, fit ? 400 : c.height);
            if (!fit && std::string(c.file).rfind("exif", 0) == 0) {
                // The red corner lies where the orientation turns it.
                const int o = c.file[4] - '0';
                // Orientation 1 leaves the red corner at top left, 3 puts it at bottom right, 6 at
                // top right and 8 at bottom left. The point read is one pixel in from that corner,
                // inside the 5x5 patch: for 6, with a width of 20, it is x 18, y 1.
                const int x = o == 3 || o == 6 ? out.width - 2 : 1;
                const int y = o == 3 || o == 8 ? out.height - 2 : 1;
                const auto rgb = out.color(x, y);
                // Loose bounds, since JPEG and the reduction to 56 colours both shift the red a
                // little.
                EXPECT_GT(rgb[0], 200);
                EXPECT_LT(rgb[1], 60);
            }
        }
    }
}

}  // namespace
}  // namespace glimmerly

namespace glimmerly {
namespace {

// The work runs off the GUI thread behind a progress dialog, once to read
// the picture before the questions and once to import it after them: Cancel
// in either writes nothing and leaves the page with the bitmap it had; left
// alone, the import finishes and the new bitmap is chosen.
TEST(ImportRoute, ProgressDialogCancelLeavesThePageAsItWas)
{
    // The photo lies in a folder apart from the rig's own, which then holds only what the window
    // writes.
    test::TempDir pictures;
    const std::string photo = pictures.file("photo.png");
    // Under four million pixels: beyond, libimagequant 2.17 (at the speed we
    // use) loses two row buffers of the picture it remaps, which
    // LeakSanitizer would report here.
    test::WritePng(photo, test::PhotoLikePicture(2400, 1600));
    const struct {
        const char* what;
        // Dialogs are counted from 0 as they appear: 0 reads the picture, 1 imports it, and -1
        // matches neither.
        int cancelAt;  // the progress dialog (0, 1) whose Cancel is pressed; -1: none
        std::vector<std::string> labels;
    } cases[] = {
        {"cancelled while reading", 0, {"Reading photo.png..."}},
        {"cancelled while importing", 1, {"Reading photo.png...", "Importing photo.png..."}},
        {"left to finish", -1, {"Reading photo.png...", "Importing photo.png..."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ImportRig rig;
        const auto& dir = rig.dir;
        test::WriteBmp(dir.file("anim.bmp"), test::BitmapLayout{});
        rig.choose(rig.form->AnimStuff, kBitmapFilter, dir.file("anim.bmp"));
        ASSERT_EQ(rig.form->AnimStuff.FileName, dir.file("anim.bmp"));
        const std::size_t files = FilesIn(dir.path());

        // Each work waits until its dialog is shown, so that every dialog shows.
        std::vector<std::string> labels;
        // Atomic because the work runs on another thread while the dialogs count up on the GUI
        // thread.
        std::atomic<int> shown{0};
        std::atomic<int> started{0};
        // The work below waits for its dialog, so the dialog must not wait in turn for a delay to
        // pass.
        ImportProgress().delayMs = 0;
        ImportProgress().working = [&] {
            // The first work gets 0 and waits until one dialog has been shown, the second gets 1
            // and waits for two.
            const int mine = started++;
            while (shown.load() <= mine)
                std::this_thread::yield();
        };
        ImportProgress().shown = [&](QProgressDialog& progress) {
            EXPECT_TRUE(progress.isVisible());
            labels.push_back(progress.labelText().toStdString());
            // Counting up releases the work that waits for this dialog; the old value tells which
            // dialog this is.
            const int index = shown++;
            if (index == c.cancelAt)
                progress.findChild<QPushButton*>()->click();  // as the user does
        };
        // Imported unfitted: the picture read for the proposed fit is read again.
        rig.import.answers.push_back({true, ImportOptions{64, true, false}});
        rig.choose(rig.form->AnimStuff, kOtherPicturesFilter, photo, dir.file("photo.BMP"));
        // The hooks refer to locals of this loop body, so they are removed before those go out of
        // scope and before another test starts an import.
        ImportProgress() = TImportProgress{};

        EXPECT_EQ(labels, c.labels);
        // Cancelled while reading, the route ends before the import dialog; in the other two rows
        // that dialog has been asked once.
        EXPECT_EQ(rig.import.shown.size(), c.cancelAt == 0 ? 0u : 1u);
        // Cancel is the user's own choice and not an error, so no box may tell of it.
        EXPECT_TRUE(rig.messages.errorBoxes.empty());
        if (c.cancelAt >= 0) {
            EXPECT_EQ(rig.form->AnimStuff.FileName, dir.file("anim.bmp"));
            EXPECT_EQ(FilesIn(dir.path()), files);
        } else {
            EXPECT_EQ(rig.form->AnimStuff.FileName, dir.file("photo.BMP"));
            // The import was unfitted, so the bitmap keeps the photo's width instead of the logo's
            // 320.
            EXPECT_EQ(test::ReadIndexedFile(dir.file("photo.BMP")).width, 2400);
        }
    }
}

}  // namespace
}  // namespace glimmerly
