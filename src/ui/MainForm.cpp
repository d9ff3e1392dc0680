// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

#include "platform/io_error.h"
#include "rules/drop_rules.h"
#include "rules/file_step_text.h"
#include "rules/help_routing.h"
#include "settings/ini_file.h"
#include "rules/placement.h"
#include "settings/settings.h"
#include "slots/extension_rule.h"
#include "ui/BitmapInfoForm.h"
#include "ui/BitmapPage.h"
#include "ui/ErrorBox.h"
#include "ui/HelpHook.h"
#include "ui/ImportRoute.h"
#include "ui/LogoPage.h"
#include "ui/artwork.h"
#include "ui/form_layout.h"
#include "ui/page_widgets.h"
#include "ui/window_placement.h"

namespace glimmerly {

TMainForm::TMainForm(TMainFormDeps deps, QWidget* parent)
    : QDialog(parent), deps_(std::move(deps)), services_(deps_.iniFileName, deps_.messages, deps_.help, this)
{
    CreateControls();
    FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::CreateControls()
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Glimmerly - Windows 95 Animated Logo Maker"));
    // A normal top-level window, listed by the taskbar and Alt+Tab, that
    // can be minimised as a main window is; fixed in size, so neither
    // maximised nor resized. It stays a QDialog for its default buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(FormFont());
    setFixedSize(414, 180);
    setWindowIcon(QIcon(QPixmap::fromImage(DrawGlimmerlyIcon(32))));
    SetHelpContext(this, 33);

    PageControl1 = place(new QTabWidget(this), "PageControl1", 0, 0, 414, 180, 33);
    auto page = [this](QWidget*& sheet, const char* name, const char* caption, std::uint32_t context) {
        sheet = new QWidget;
        sheet->setObjectName(QString::fromLatin1(name));
        SetHelpContext(sheet, context);
        PageControl1->addTab(sheet, QString::fromUtf8(caption));
    };
    page(tsAnimation, "tsAnimation", "Animation bitmap", 33);
    page(tsStatic, "tsStatic", "Static bitmap", 34);
    page(tsLogo, "tsLogo", "Logo bitmap", 35);
    page(tsAbout, "tsAbout", "Help", 36);

    AnimPage = std::make_unique<TBitmapPage>(*this, tsAnimation, SlotRole::Animation);
    StatPage = std::make_unique<TBitmapPage>(*this, tsStatic, SlotRole::Static);
    LogoPage = std::make_unique<TLogoPage>(*this, tsLogo);

    // Page "Help".
    QWidget* p = tsAbout;
    bvlAbout = place(new QFrame(p), "bvlAbout", 4, 8, 68, 68, 0);
    bvlAbout->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bvlAbout->setLineWidth(1);
    imgAbout = place(new QLabel(p), "imgAbout", 6, 10, 64, 64, 0);
    imgAbout->setPixmap(QPixmap::fromImage(DrawAboutPicture()));
    lblVersion = PageLabel(p, "lblVersion", "Glimmerly, version " GLIMMERLY_VERSION, 88, 16);
    btnHelp = PageButton(p, "btnHelp", "&Help", 4, 124, 68, 23, 20, true);
}

void TMainForm::FormCreate()
{
    const DisplayTestOutcome display = ResolveCanDo640x400(deps_.iniFileName, deps_.canSwitchTo640x400);
    CanDo640x400 = display.canDo640x400;
    if (display.writeError) {
        // Start-up goes on; the message waits until the window is there.
        const std::string text = *display.writeError;
        QTimer::singleShot(0, this, [this, text] { reportSettingsWriteError(text); });
    }
    // Today's displays have no palette, and the preview cycles colours
    // itself: "Preview at 640x400" asks only whether the display can switch.
    cbFullScreen->setEnabled(CanDo640x400);

    services_.watch(this);

    PageControl1->setCurrentWidget(tsAnimation);
    PageControl1Change();
    OnGuarded(PageControl1, &QTabWidget::currentChanged, services_, [this] { PageControl1Change(); });

    AnimPage->Wire();
    StatPage->Wire();
    LogoPage->Wire();
    OnGuarded(btnHelp, &QPushButton::clicked, services_, [this] { btnHelpClick(); });
    setAcceptDrops(true);

    PlaceWindow(*this, deps_.iniFileName, PlacementSection("TMainForm"));
}

TBitmapPage& TMainForm::pageOf(const TBitmapStuff& slot) { return &slot == &AnimStuff ? *AnimPage : *StatPage; }

void TMainForm::ShowStuff(TBitmapStuff& slot)
{
    TBitmapPage& page = pageOf(slot);
    const PageUpdate update = glimmerly::ShowStuff(page.role(), AnimStuff, StatStuff);
    page.ApplyPage(update.page);
    // lblStatColors is also the static page's colours label: what the
    // colour check says of it goes last.
    btnCreate->setEnabled(update.colors.createEnabled);
    StatPage->ApplyColors(update.colors);
    if (update.error && deps_.messages)
        deps_.messages->errorReport(this, *update.error);
    page.ApplyThumbnail(update.page);
}

bool TMainForm::ChooseFile(TBitmapStuff& slot, const std::string& name) { return pageOf(slot).ChooseFile(name); }

void TMainForm::LoadLogoFile(const std::string& name) { LogoPage->LoadLogoFile(name); }

void TMainForm::OpenFiles(const std::vector<std::string>& files)
{
    TBitmapStuff* const bitmapSlots[] = {&AnimStuff, &StatStuff};
    std::size_t bitmaps = 0;
    for (const std::string& name : files) {
        guarded([&] {
            if (!ExtensionRefusal(name, ".SYS")) {
                PageControl1->setCurrentWidget(tsLogo);
                LoadLogoFile(name);
                return;
            }
            if (bitmaps == std::size(bitmapSlots)) {
                ErrorBox("Only two bitmaps open at a time: the animation bitmap and the static bitmap");
                return;
            }
            TBitmapStuff& slot = *bitmapSlots[bitmaps++];
            PageControl1->setCurrentWidget(&slot == &AnimStuff ? tsAnimation : tsStatic);
            // As Choose's "Other pictures" takes a name: a bitmap Choose reads
            // is chosen, anything else the decoder judges.
            if (TBitmapStuff probe; !ExtensionRefusal(name, ".BMP") && !ReadBitmap(name, probe)) {
                ChooseFile(slot, name);
                return;
            }
            // A name typed on the command line may lead nowhere: the
            // decoder's "File not found" alone would not say which of the
            // files given it was.
            try {
                ImportIntoSlot(*this, slot, name);
            } catch (const IoError& e) {
                services_.report(FileStepFailure(FileStep::Read, name, e));
            }
        });
    }
}

void TMainForm::btnAnimClick(TBitmapStuff& slot)
{
    TBitmapInfoForm dialog(this, services_);
    dialog.ShowBitmapInfo(slot.FileName, slot.FileHeader, slot.InfoHeader, slot.ColorsPresent);
    deps_.showModal(dialog);
}

void TMainForm::btnHelpClick()
{
    if (deps_.help)
        deps_.help->command(HELP_FINDER, 0, this);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// A drop goes to the page that was in front when it was made.
void TMainForm::dropEvent(QDropEvent* event)
{
    std::vector<std::string> files;
    int others = 0;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            files.push_back(url.toLocalFile().toStdString());
        else
            ++others;
    }
    QWidget* page = PageControl1->currentWidget();
    const DropPage where = page == tsAnimation ? DropPage::Animation
                           : page == tsStatic  ? DropPage::Static
                           : page == tsLogo    ? DropPage::Logo
                                               : DropPage::Help;
    const DropDecision decision = DecideDrop(where, files, others);
    // A refused drop is not taken, so the file manager does not report it done.
    if (decision.kind == DropDecision::Refuse)
        event->ignore();
    else
        event->acceptProposedAction();
    // The drag source hears at once how the drop ended; what it leads to
    // (a refusal's box, the import dialog, reading the file) comes after
    // the drop event has returned, so the file manager is not kept waiting.
    QMetaObject::invokeMethod(
        this,
        [this, where, decision] {
            guarded([&] {
                if (decision.kind == DropDecision::Refuse)
                    ErrorBox(decision.message);
                else if (where == DropPage::Logo)
                    LogoPage->Drop(decision);
                else
                    (where == DropPage::Animation ? AnimPage : StatPage)->Drop(decision);
            });
        },
        Qt::QueuedConnection);
}

void TMainForm::PageControl1Change()
{
    const std::uint32_t context = HelpContextOf(PageControl1->currentWidget());
    SetHelpContext(this, context);
    SetHelpContext(PageControl1, context);
    // Enter presses the default button of the page in front; a dialog has
    // only one default button at a time.
    QWidget* page = PageControl1->currentWidget();
    if (QPushButton* def = page == tsAnimation ? btnAnimChoose
                           : page == tsStatic  ? btnStatChoose
                           : page == tsLogo    ? btnCreate
                                               : nullptr)
        def->setDefault(true);
}

void TMainForm::FormClose()
{
    if (deps_.help)
        deps_.help->command(HELP_QUIT, 0, this);
    try {
        SaveWindowPlacement(*this, deps_.iniFileName, PlacementSection("TMainForm"));
    } catch (const IniWriteError& e) {
        // The window closes all the same.
        reportSettingsWriteError(e.what());
    }
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    guarded([this] { FormClose(); });
    event->accept();
}

void TMainForm::keyPressEvent(QKeyEvent* event)
{
    // The main window has no Cancel button: Escape does not close it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace glimmerly
