// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainForm.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPixmap>
#include <QShortcut>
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
#include "ui/HelpPage.h"
#include "ui/ImportRoute.h"
#include "ui/LogoPage.h"
#include "ui/artwork.h"
#include "ui/accessibility.h"
#include "ui/form_layout.h"
#include "ui/page_widgets.h"
#include "ui/window_placement.h"

namespace glimmerly {

TMainForm::TMainForm(TMainFormDeps deps, QWidget* parent)
    : QDialog(parent), deps_(std::move(deps)), services_(deps_.iniFileName, deps_.messages, deps_.help, this)
{
    InstallAccessibleInterfaces();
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
    setFixedSize(FormUnits(414), FormUnits(180));
    setWindowIcon(QIcon(QPixmap::fromImage(DrawGlimmerlyIcon(32))));
    SetHelpContext(this, THelpContext::AnimationPage);

    // The tabs belong to the window as Qt children do; only the pages on
    // them, and the handler of a page change, ever need them.
    QTabWidget& tabPages = *place(new QTabWidget(this), "tabPages", 0, 0, 414, 180, THelpContext::AnimationPage);
    tabPages.setAccessibleName(QStringLiteral("Pages"));
    animPage_ = std::make_unique<TBitmapPage>(*this, tabPages, SlotRole::Animation);
    statPage_ = std::make_unique<TBitmapPage>(*this, tabPages, SlotRole::Static);
    logoPage_ = std::make_unique<TLogoPage>(*this, tabPages);
    helpPage_ = std::make_unique<THelpPage>(*this, tabPages);
    ShowReasons();
    // Ctrl+Q ends the program as the close box does.
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    quit->setObjectName(QStringLiteral("scQuit"));
    connect(quit, &QShortcut::activated, this, &QWidget::close);
}

void TMainForm::FormCreate()
{
    // Only an X server of its own can change the screen's mode; the stored
    // test is X11's, and no other kind of server reads or writes it.
    const std::optional<std::string> unavailable = ModeSwitchUnavailable(deps_.displayServer);
    if (!unavailable) {
        const DisplayTestOutcome display = ResolveCanDo640x400(deps_.iniFileName, deps_.canSwitchTo640x400);
        CanDo640x400 = display.canDo640x400;
        if (display.writeError) {
            // Start-up goes on; the message waits until the window is there.
            const std::string text = *display.writeError;
            QTimer::singleShot(0, this, [this, text] { reportSettingsWriteError(text); });
        }
    }
    // Today's displays have no palette, and the preview cycles colours
    // itself: "Preview at 640x400" asks only whether the display can switch.
    logoPage_->setFullScreenAllowed(CanDo640x400, unavailable);

    services_.watch(this);

    animPage_->bringToFront();
    QTabWidget* tabPages = findChild<QTabWidget*>(QStringLiteral("tabPages"), Qt::FindDirectChildrenOnly);
    tabPagesChange(*tabPages);
    OnGuarded(tabPages, &QTabWidget::currentChanged, services_, [this, tabPages] { tabPagesChange(*tabPages); });

    animPage_->Wire();
    statPage_->Wire();
    logoPage_->Wire();
    helpPage_->Wire();
    setAcceptDrops(true);

    PlaceWindow(*this, deps_.iniFileName, PlacementSection("TMainForm"));
}

TBitmapPage& TMainForm::pageOf(const TBitmapStuff& slot) const { return &slot == &AnimStuff ? *animPage_ : *statPage_; }

TBitmapPage& TMainForm::bitmapPage(SlotRole role) const
{
    return role == SlotRole::Animation ? *animPage_ : *statPage_;
}

void TMainForm::ShowStuff(TBitmapStuff& slot)
{
    TBitmapPage& page = pageOf(slot);
    const PageUpdate update = glimmerly::ShowStuff(page.role(), AnimStuff, StatStuff);
    page.ApplyPage(update.page);
    // The static page's colours label also says what the colour check
    // found: that goes last.
    logoPage_->setCreateEnabled(update.colors.createEnabled);
    logoPage_->updateInstall();
    statPage_->ApplyColors(update.colors);
    ShowReasons();
    if (update.error && deps_.messages)
        deps_.messages->errorReport(this, *update.error);
    page.ApplyThumbnail(update.page);
}

// Either slot changes what the other pages may do, and why not.
void TMainForm::ShowReasons()
{
    const DisabledReasons why = ReasonsDisabled(AnimStuff, StatStuff);
    animPage_->ApplyReasons(why.animation);
    statPage_->ApplyReasons(why.statics);
    logoPage_->setCreateReason(why.create);
}

bool TMainForm::ChooseFile(TBitmapStuff& slot, const std::string& name) { return pageOf(slot).ChooseFile(name); }

void TMainForm::LoadLogoFile(const std::string& name) { logoPage_->LoadLogoFile(name); }

void TMainForm::OpenFiles(const std::vector<std::string>& files)
{
    TBitmapStuff* const bitmapSlots[] = {&AnimStuff, &StatStuff};
    std::size_t bitmaps = 0;
    for (const std::string& name : files) {
        guarded([&] {
            if (!ExtensionRefusal(name, ".SYS")) {
                logoPage_->bringToFront();
                LoadLogoFile(name);
                return;
            }
            if (bitmaps == std::size(bitmapSlots)) {
                ErrorBox("Only two bitmaps open at a time: the animation bitmap and the static bitmap");
                return;
            }
            TBitmapStuff& slot = *bitmapSlots[bitmaps++];
            pageOf(slot).bringToFront();
            // As Choose's "Other pictures" takes a name: a bitmap Choose reads
            // is chosen, anything else the decoder judges.
            if (!ExtensionRefusal(name, ".BMP") && SlotsTakeBitmap(name)) {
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

void TMainForm::btnDetailsClick(const TBitmapStuff& slot)
{
    TBitmapInfoForm dialog(this, services_);
    dialog.ShowBitmapInfo(slot.FileName, slot.FileHeader, slot.InfoHeader, slot.ColorsPresent);
    deps_.showModal(dialog);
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
    const DropPage where = animPage_->inFront()   ? DropPage::Animation
                           : statPage_->inFront() ? DropPage::Static
                           : logoPage_->inFront() ? DropPage::Logo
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
                if (decision.kind == DropDecision::Refuse) {
                    ErrorBox(decision.message);
                    return;
                }
                // A file for another page goes there, as Load or Choose
                // would take it, and the user is told where it went.
                const TBitmapStuff* taker = nullptr;
                if (decision.target == DropPage::Logo) {
                    if (where != DropPage::Logo)
                        logoPage_->bringToFront();
                    logoPage_->Drop(decision);
                    taker = &LogoStuff;
                } else {
                    TBitmapPage& page = *(decision.target == DropPage::Animation ? animPage_ : statPage_);
                    if (decision.target != where)
                        page.bringToFront();
                    page.Drop(decision);
                    taker = &page.slot();
                }
                if (!decision.notice.empty() && taker->FileName == decision.path)
                    services_.information(decision.notice);
            });
        },
        Qt::QueuedConnection);
}

void TMainForm::tabPagesChange(QTabWidget& tabPages)
{
    const THelpContext context = HelpContextOf(tabPages.currentWidget());
    SetHelpContext(this, context);
    SetHelpContext(&tabPages, context);
    // Enter presses the default button of the page in front; a dialog has
    // only one default button at a time. The Help page has none of its own.
    if (animPage_->inFront())
        animPage_->cameToFront();
    else if (statPage_->inFront())
        statPage_->cameToFront();
    else if (logoPage_->inFront())
        logoPage_->cameToFront();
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
