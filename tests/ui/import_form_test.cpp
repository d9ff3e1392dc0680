// SPDX-License-Identifier: GPL-3.0-or-later
// The window's import route driven headless: a picture chosen through
// "Other pictures" or dropped on a page goes through the import dialog and a
// save dialog into the slot, checked as Choose checks any bitmap; cancels
// and refusals change nothing and write nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QUrl>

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
    std::optional<TFileChoice> choose(QWidget* owner, const TFileDialog& dialog) override
    {
        std::optional<std::string> name = run(owner, dialog);
        int filter = dialog.FilterIndex;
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
    struct Answer {
        bool accept = true;
        std::optional<ImportOptions> options;
    };
    std::deque<Answer> answers;
    std::vector<TImportRequest> shown;
    std::optional<ImportOptions> run(QWidget*, THelpHook*, const TImportRequest& request) override
    {
        shown.push_back(request);
        if (answers.empty())
            return std::nullopt;
        const Answer a = answers.front();
        answers.pop_front();
        if (!a.accept)
            return std::nullopt;
        return a.options ? *a.options : request.proposed;
    }
};

// A main window whose Choose dialog and import dialog are scripted.
struct ImportRig : FormRig {
    FilteredDialogs files;
    TDM1 importDm{files};
    ScriptedImport import;
    std::unique_ptr<TMainForm> form = makeImportForm();

    std::unique_ptr<TMainForm> makeImportForm()
    {
        auto f = makeForm();
        f->setDialogs(&importDm);
        f->deps().importDialog = &import;
        return f;
    }

    // Choose on the slot's page, through filter `filter`, answering the
    // open dialog with `picture` and, when asked, the save dialog with `target`.
    void choose(TBitmapStuff& slot, int filter, const std::string& picture, std::optional<std::string> target = {})
    {
        files.filters.push_back(filter);
        files.answers.push_back(picture);
        if (target)
            files.answers.push_back(*target);
        (&slot == &form->AnimStuff ? form->btnAnimChoose : form->btnStatChoose)->click();
    }
};

// A 24-bit gradient of far more than 256 colours.
QImage Gradient(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x + y) % 256));
    return image;
}

void Save(const QImage& image, const std::string& path, const char* format)
{
    ASSERT_TRUE(image.save(QString::fromStdString(path), format)) << path;
}

std::string Text(const QLabel* label) { return label->text().toStdString(); }

std::size_t FilesIn(const std::string& folder)
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// What the core writes for the same picture and options, for comparison.
std::vector<std::uint8_t> CoreImport(const std::string& picture, const std::string& target,
                                     const ImportOptions& options)
{
    const QImage image = ReadPictureForImport(picture);
    const RgbaView view{image.width(), image.height(),
                        {image.constBits(), static_cast<std::size_t>(image.sizeInBytes())}, image.bytesPerLine()};
    ImportPicture(view, target, options);
    return ReadBytes(target);
}

TEST(ImportRoute, PngThroughOtherPicturesBecomesTheSlotsBitmap)
{
    // Beside a 200-colour animation, the proposed count lets Create go on;
    // 256 colours, chosen by the user, leave the static page to reduce them.
    const struct {
        const char* what;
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
        const std::vector<std::uint8_t> source = ReadBytes(dir.file("photo.png"));

        ImportOptions chosen;
        chosen.colors = c.colors.value_or(56);
        chosen.fit = true;
        rig.import.answers.push_back({true, c.colors ? std::optional<ImportOptions>(chosen) : std::nullopt});
        rig.choose(rig.form->StatStuff, kOtherPicturesFilter, dir.file("photo.png"), dir.file("photo.BMP"));

        ASSERT_EQ(rig.import.shown.size(), 1u);
        const TImportRequest& asked = rig.import.shown[0];
        EXPECT_EQ(asked.source, dir.file("photo.png"));
        EXPECT_EQ(asked.width, 400);
        EXPECT_EQ(asked.height, 300);
        EXPECT_EQ(asked.proposed.colors, 56);
        EXPECT_TRUE(asked.proposed.dither);
        EXPECT_TRUE(asked.proposed.fit);
        const TFileDialog& save = rig.files.shown.back();
        EXPECT_EQ(save.Title, "Save imported picture as");
        EXPECT_EQ(save.kind, TFileDialog::Save);
        EXPECT_EQ(save.FileName, dir.file("photo.BMP"));  // proposed beside the picture

        EXPECT_TRUE(rig.messages.errorBoxes.empty()) << rig.messages.errorBoxes[0];
        EXPECT_TRUE(rig.messages.reports.empty());
        EXPECT_EQ(rig.form->StatStuff.FileName, dir.file("photo.BMP"));
        EXPECT_EQ(rig.form->StatStuff.Status, stFullSize);
        EXPECT_LE(rig.form->StatStuff.ColorsPresent, c.colors.value_or(56));
        EXPECT_EQ(Text(rig.form->lblStatName), "photo.BMP");
        EXPECT_EQ(Text(rig.form->lblStatSize).rfind("320x400", 0), 0u) << Text(rig.form->lblStatSize);
        EXPECT_EQ(rig.form->btnCreate->isEnabled(), c.createEnabled);
        EXPECT_EQ(rig.form->btnFewerColors->isEnabled(), !c.createEnabled);
        if (c.createEnabled)
            EXPECT_EQ(Text(rig.form->lblStatColors), "Uses " + std::to_string(rig.form->StatStuff.ColorsPresent) + " colors");
        else
            EXPECT_EQ(Text(rig.form->lblStatColors), c.statColors);
        EXPECT_FALSE(rig.form->imgStat->pixmap().isNull());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        // The very bitmap the core writes, and the picture untouched.
        EXPECT_EQ(ReadBytes(dir.file("photo.BMP")),
                  CoreImport(dir.file("photo.png"), dir.file("ref.BMP"), c.colors ? chosen : asked.proposed));
        EXPECT_EQ(ReadBytes(dir.file("photo.png")), source);
    }
}

TEST(ImportRoute, ProposedColorsFollowTheOtherSlot)
{
    const struct {
        const char* what;
        const char* other;  // the bitmap in the animation slot, or nullptr
        test::BmpSpec spec;
        int expected;
    } cases[] = {
        {"empty", nullptr, {}, 256},
        {"must resize", "wide.bmp",
         [] {
             test::BmpSpec s = test::FullSizeWithColors(100);
             s.width = 640;
             s.height = 480;
             return s;
         }(),
         256},
        {"full size, 120 colors", "full.bmp", test::FullSizeWithColors(120), 136},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ImportRig rig;
        const auto& dir = rig.dir;
        if (c.other) {
            test::WriteBmp(dir.file(c.other), c.spec);
            rig.choose(rig.form->AnimStuff, kBitmapFilter, dir.file(c.other));
            ASSERT_EQ(rig.form->AnimStuff.FileName, dir.file(c.other));
        }
        Save(Gradient(320, 400), dir.file("logo-sized.png"), "PNG");
        rig.choose(rig.form->StatStuff, kOtherPicturesFilter, dir.file("logo-sized.png"));
        ASSERT_EQ(rig.import.shown.size(), 1u);
        EXPECT_EQ(rig.import.shown[0].proposed.colors, c.expected);
        EXPECT_FALSE(rig.import.shown[0].proposed.fit);  // 320x400 already: fitting would halve it
    }
    // The same rule for the animation slot beside a full-size static bitmap.
    ImportRig rig;
    test::WriteBmp(rig.dir.file("still.bmp"), test::FullSizeWithColors(30));
    rig.choose(rig.form->StatStuff, kBitmapFilter, rig.dir.file("still.bmp"));
    Save(Gradient(64, 64), rig.dir.file("p.png"), "PNG");
    rig.choose(rig.form->AnimStuff, kOtherPicturesFilter, rig.dir.file("p.png"));
    ASSERT_EQ(rig.import.shown.size(), 1u);
    EXPECT_EQ(rig.import.shown[0].proposed.colors, 226);
}

TEST(ImportRoute, CancelsAndRefusedTargetsChangeNothing)
{
    ImportRig rig;
    const auto& dir = rig.dir;
    test::WriteBmp(dir.file("anim.bmp"), test::FullSizeWithColors(40));
    test::WriteBmp(dir.file("still.bmp"), test::FullSizeWithColors(20));
    rig.choose(rig.form->AnimStuff, kBitmapFilter, dir.file("anim.bmp"));
    rig.choose(rig.form->StatStuff, kBitmapFilter, dir.file("still.bmp"));
    Save(Gradient(200, 100), dir.file("photo.png"), "PNG");
    Save(Gradient(200, 100), dir.file("deep.bmp"), "BMP");  // 24-bit: Choose refuses it
    const std::vector<std::uint8_t> anim = ReadBytes(dir.file("anim.bmp"));
    const std::vector<std::uint8_t> deep = ReadBytes(dir.file("deep.bmp"));
    const std::size_t files = FilesIn(dir.path());
    rig.messages.errorBoxes.clear();

    const struct {
        const char* what;
        const char* picture;
        bool acceptImport;
        std::optional<std::string> target;  // the save dialog's answer; nothing: Cancel
        const char* message;                // the error box, or nullptr
    } cases[] = {
        {"import dialog cancelled", "photo.png", false, std::nullopt, nullptr},
        {"save dialog cancelled", "photo.png", true, std::nullopt, nullptr},
        {"not a .BMP", "photo.png", true, dir.file("photo.gif"), "Extension must be .BMP"},
        {"the picture itself", "deep.bmp", true, dir.file("deep.bmp"),
         "is the picture being imported; write the bitmap to another file"},
        {"the other slot's file", "photo.png", true, dir.file("anim.bmp"),
         "You cannot use the same file for the animation bitmap and the static bitmap"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rig.messages.errorBoxes.clear();
        const std::size_t savesBefore = rig.files.shown.size();
        rig.import.answers.push_back({c.acceptImport, std::nullopt});
        rig.files.filters.push_back(kOtherPicturesFilter);
        rig.files.answers.push_back(dir.file(c.picture));
        rig.files.answers.push_back(c.target);
        rig.form->btnStatChoose->click();
        rig.files.answers.clear();

        // Only the open dialog, and the save dialog once the import dialog was accepted.
        EXPECT_EQ(rig.files.shown.size(), savesBefore + (c.acceptImport ? 2u : 1u));
        if (c.message) {
            ASSERT_EQ(rig.messages.errorBoxes.size(), 1u);
            EXPECT_NE(rig.messages.errorBoxes[0].find(c.message), std::string::npos) << rig.messages.errorBoxes[0];
        } else {
            EXPECT_TRUE(rig.messages.errorBoxes.empty());
        }
        EXPECT_EQ(FilesIn(dir.path()), files);
        EXPECT_EQ(rig.form->StatStuff.FileName, dir.file("still.bmp"));
        EXPECT_EQ(Text(rig.form->lblStatName), "still.bmp");
        EXPECT_TRUE(rig.form->btnCreate->isEnabled());
        EXPECT_EQ(ReadBytes(dir.file("anim.bmp")), anim);
        EXPECT_EQ(ReadBytes(dir.file("deep.bmp")), deep);
    }
}

TEST(ImportRoute, BitmapsGoByFilterAndByWhatChooseTakes)
{
    ImportRig rig;
    const auto& dir = rig.dir;
    Save(Gradient(320, 400), dir.file("deep.bmp"), "BMP");
    test::WriteBmp(dir.file("plain.bmp"), test::FullSizeWithColors(30));
    Save(Gradient(32, 32), dir.file("photo.png"), "PNG");

    // Through the bitmap filter Choose is as it was: a 24-bit bitmap is
    // refused, and so is another extension.
    rig.choose(rig.form->AnimStuff, kBitmapFilter, dir.file("deep.bmp"));
    ASSERT_EQ(rig.messages.errorBoxes.size(), 1u);
    EXPECT_NE(rig.messages.errorBoxes[0].find("Only 256-color bitmaps can be used."), std::string::npos) << rig.messages.errorBoxes[0];
    rig.choose(rig.form->AnimStuff, kBitmapFilter, dir.file("photo.png"));
    ASSERT_EQ(rig.messages.errorBoxes.size(), 2u);
    EXPECT_EQ(rig.messages.errorBoxes[1], "Extension must be .BMP");
    EXPECT_TRUE(rig.import.shown.empty());
    EXPECT_EQ(rig.form->AnimStuff.FileName, "");

    // Through "Other pictures" a bitmap Choose takes is chosen as it is ...
    rig.choose(rig.form->AnimStuff, kOtherPicturesFilter, dir.file("plain.bmp"));
    EXPECT_TRUE(rig.import.shown.empty());
    EXPECT_EQ(rig.form->AnimStuff.FileName, dir.file("plain.bmp"));
    EXPECT_EQ(rig.importDm.OpenDialog1.FilterIndex, kOtherPicturesFilter);  // shown next time

    // ... and one it refuses is imported, beside it under a name of its own.
    rig.import.answers.push_back({});
    rig.choose(rig.form->StatStuff, kOtherPicturesFilter, dir.file("deep.bmp"), dir.file("deep-8bit.BMP"));
    ASSERT_EQ(rig.import.shown.size(), 1u);
    EXPECT_EQ(rig.files.shown.back().FileName, dir.file("deep-8bit.BMP"));
    EXPECT_EQ(rig.form->StatStuff.FileName, dir.file("deep-8bit.BMP"));
    EXPECT_EQ(rig.form->StatStuff.Status, stFullSize);
    EXPECT_EQ(rig.messages.errorBoxes.size(), 2u);
}

TEST(ImportRoute, PicturesThatCannotBeDecodedAreRefusedNamingTheFile)
{
    ImportRig rig;
    const auto& dir = rig.dir;
    Save(Gradient(64, 64), dir.file("whole.png"), "PNG");
    std::vector<std::uint8_t> cut = ReadBytes(dir.file("whole.png"));
    cut.resize(cut.size() / 2);
    test::WriteBytes(dir.file("cut.png"), cut);
    test::WriteBytes(dir.file("fake.png"), {0x89, 'P', 'N', 'G'});
    test::WriteBytes(dir.file("empty.jpg"), {});
    test::BmpSpec wide;
    wide.width = 100000;
    wide.height = 1;
    wide.bitCount = 24;
    test::WriteBmp(dir.file("wide.bmp"), wide);
    const std::size_t files = FilesIn(dir.path());

    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"cut.png", "is truncated or damaged"},
        {"fake.png", "is not a picture that can be imported"},
        {"empty.jpg", "is empty."},
        {"wide.bmp", "is 100000x1 pixels; pictures of more than 16384 pixels a side cannot be imported."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig.messages.errorBoxes.clear();
        rig.choose(rig.form->AnimStuff, kOtherPicturesFilter, dir.file(c.name));
        ASSERT_EQ(rig.messages.errorBoxes.size(), 1u);
        const std::string& box = rig.messages.errorBoxes[0];
        EXPECT_EQ(box.rfind(dir.file(c.name), 0), 0u) << box;
        EXPECT_NE(box.find(c.message), std::string::npos) << box;
        EXPECT_TRUE(rig.import.shown.empty());  // refused before any question
        EXPECT_EQ(FilesIn(dir.path()), files);
        EXPECT_TRUE(rig.messages.reports.empty());
    }
}

TEST(ImportRoute, DroppedPictureGoesTheSameWay)
{
    ImportRig rig;
    const auto& dir = rig.dir;
    Save(Gradient(640, 480), dir.file("photo.png"), "PNG");
    rig.import.answers.push_back({});
    rig.files.answers.push_back(dir.file("dropped.bmp"));

    rig.form->PageControl1->setCurrentWidget(rig.form->tsAnimation);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.file("photo.png")))});
    QDragEnterEvent enter(QPoint(200, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rig.form.get(), &enter);
    QDropEvent drop(QPointF(200, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rig.form.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(rig.import.shown.empty()) << "the dialog opens after the drop has returned";
    QCoreApplication::sendPostedEvents();

    ASSERT_EQ(rig.import.shown.size(), 1u);
    EXPECT_EQ(rig.import.shown[0].source, dir.file("photo.png"));
    EXPECT_EQ(rig.import.shown[0].proposed.colors, 256);
    ASSERT_EQ(rig.files.shown.size(), 1u);
    EXPECT_EQ(rig.files.shown[0].Title, "Save imported picture as");
    EXPECT_TRUE(rig.messages.errorBoxes.empty());
    EXPECT_EQ(rig.form->AnimStuff.FileName, dir.file("dropped.bmp"));
    EXPECT_EQ(rig.form->AnimStuff.Status, stFullSize);
    EXPECT_TRUE(rig.form->btnCreate->isEnabled());  // the animation alone fits
}

TEST(ImportForm, ShowsTheRequestAndGivesBackTheOptions)
{
    TImportForm form(nullptr, nullptr);
    EXPECT_EQ(form.windowTitle(), "Import Picture");
    EXPECT_EQ(HelpContextOf(&form), 60u);
    const struct {
        QWidget* control;
        std::uint32_t context;
    } contexts[] = {{form.seColors, 53}, {form.lblColors, 53}, {form.cbDither, 54},
                    {form.cbFit, 55},    {form.btnOK, 56},     {form.btnCancel, 57}};
    for (const auto& c : contexts)
        EXPECT_EQ(HelpContextOf(c.control), c.context) << c.control->objectName().toStdString();
    EXPECT_EQ(form.seColors->minimum(), 2);
    EXPECT_EQ(form.seColors->maximum(), 256);
    EXPECT_TRUE(form.btnOK->isDefault());

    TImportRequest request{"/d/holiday.jpg", 1920, 1080, {}};
    request.proposed.colors = 56;
    request.proposed.fit = true;
    form.ShowRequest(request);
    EXPECT_EQ(form.lblPicture->text(), "holiday.jpg, 1920x1080");
    EXPECT_EQ(form.seColors->value(), 56);
    EXPECT_TRUE(form.cbDither->isChecked());
    EXPECT_TRUE(form.cbFit->isChecked());

    form.seColors->setValue(300);  // beyond the range: held at 256
    form.cbDither->setChecked(false);
    form.cbFit->setChecked(false);
    const ImportOptions options = form.Options();
    EXPECT_EQ(options.colors, 256);
    EXPECT_FALSE(options.dither);
    EXPECT_FALSE(options.fit);
}

TEST(ImportForm, QtChooseDialogOpensWithItsFilterAndReportsTheOneShown)
{
    test::TempDir dir;
    for (const char* name : {"a.bmp", "b.PNG", "c.jpg", "d.txt"})
        test::WriteBytes(dir.file(name), {1});
    test::ScriptedDialogs runner;
    TDM1 dm(runner);
    QFileDialog first;
    ConfigureFileDialog(first, dm.OpenDialog1);
    EXPECT_EQ(ShownFilterIndex(first), 1);

    dm.OpenDialog1.FilterIndex = kOtherPicturesFilter;
    dm.OpenDialog1.FileName = dir.file("a.bmp");
    QFileDialog qt;
    ConfigureFileDialog(qt, dm.OpenDialog1);
    EXPECT_EQ(qt.selectedNameFilter(), "Other pictures (*.PNG *.JPG *.JPEG *.GIF *.WEBP *.BMP)");
    EXPECT_EQ(ShownFilterIndex(qt), kOtherPicturesFilter);
    qt.selectNameFilter(qt.nameFilters().first());
    EXPECT_EQ(ShownFilterIndex(qt), kBitmapFilter);
}

}  // namespace
}  // namespace glimmerly
