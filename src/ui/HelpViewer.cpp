// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/HelpViewer.h"

#include <algorithm>
#include <functional>
#include <vector>

#include <QCloseEvent>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QScreen>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>
#include <QWhatsThis>
#include <QWidget>
#include <QWindow>

#include "settings/ini_file.h"
#include "rules/placement.h"
#include "ui/ErrorBox.h"
#include "ui/HelpFinder.h"
#include "ui/display_server.h"
#include "ui/help_topic_html.h"
#include "ui/window_placement.h"

namespace glimmerly {
namespace {

// What the help window keeps clear of: the main window, then the modal
// dialog that asked for help, if one did.
std::vector<WindowRect> WindowsToAvoid(QWidget* owner)
{
    // The owner comes first, then the dialog. With neither, the list is empty, which
    // placeTopicWindow checks before it looks for a place beside them.
    std::vector<WindowRect> avoid;
    if (owner)
        avoid.push_back(OuterFrame(*owner));
    if (QWidget* asking = QApplication::activeModalWidget())
        avoid.push_back(OuterFrame(*asking));
    return avoid;
}

}  // namespace

// The topic window, which tells its viewer when the user closes it.
class TQtHelpViewer::TopicWindow : public QWidget {
public:
    explicit TopicWindow(std::function<void()> onClose) : QWidget(nullptr, Qt::Window), onClose_(std::move(onClose))
    {
        // Read and done: Escape or Ctrl+W puts the topic away.
        for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
            auto* shortcut = new QShortcut(keys, this);
            // Both keys go through close(), so closeEvent runs and the placement is saved as with
            // the title bar's button.
            QObject::connect(shortcut, &QShortcut::activated, this, &QWidget::close);
        }
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Called before the base class handles the event, while the window still has the frame and
        // size to be saved; WA_DeleteOnClose removes it afterwards.
        onClose_();
        QWidget::closeEvent(event);
    }

private:
    std::function<void()> onClose_;
};

TQtHelpViewer::TQtHelpViewer(std::string helpFileName, TMessageSink& messages)
    : helpFileName_(std::move(helpFileName)), messages_(messages)
{
}

// The windows have no parent and their handlers hold `this`, so they must go before the viewer's
// members do, above all file_, which the finder refers to.
TQtHelpViewer::~TQtHelpViewer() { quit(); }

// A parsed file stays in file_ for the viewer's life, so pointers to its topics remain valid. A
// failure is not remembered: the next request reads the file again and reports again.
const HelpFile* TQtHelpViewer::helpFile()
{
    if (file_)
        return &*file_;
    QFile f(QString::fromStdString(helpFileName_));
    if (!f.open(QIODevice::ReadOnly)) {
        messages_.errorReport(nullptr, "Unable to open the help file " + helpFileName_);
        return nullptr;
    }
    try {
        file_ = HelpFile::parse(f.readAll().toStdString());
    } catch (const HelpFormatError& e) {
        messages_.errorReport(nullptr, "The help file " + helpFileName_ + " is damaged: " + e.what());
        return nullptr;
    }
    return &*file_;
}

const HelpTopic* TQtHelpViewer::findTopic(THelpContext context)
{
    const HelpFile* file = helpFile();
    return file ? file->find(ContextNumber(context)) : nullptr;
}

bool TQtHelpViewer::showTopic(THelpContext context)
{
    const HelpTopic* topic = findTopic(context);
    if (!topic)
        return false;
    const HelpFile* file = helpFile();
    // Taken before the window is made: a new one has just been placed clear of the dialog by
    // placeTopicWindow, so the overlap step further down can skip it.
    const bool fresh = !topicWindow_;
    if (!topicWindow_) {
        topicWindow_ = new TopicWindow([this] { saveTopicWindowPlacement(); });
        topicWindow_->setObjectName(QStringLiteral("HelpWindow"));
        topicWindow_->setAttribute(Qt::WA_DeleteOnClose);
        topicWindow_->setWindowTitle(QStringLiteral("Glimmerly Help"));
        placeTopicWindow();
        auto* layout = new QVBoxLayout(topicWindow_);
        auto* buttons = new QHBoxLayout;
        auto* contents = new QPushButton(QStringLiteral("&Contents"), topicWindow_);
        buttons->addWidget(contents);
        buttons->addStretch();
        layout->addLayout(buttons);
        browser_ = new QTextBrowser(topicWindow_);
        // The browser must not follow links by itself; they arrive at the anchorClicked handler
        // below.
        browser_->setOpenLinks(false);
        // A topic's pictures lie beside the help file.
        browser_->setSearchPaths({QFileInfo(QString::fromStdString(helpFileName_)).absolutePath()});
        browser_->setAccessibleName(QStringLiteral("Help topic"));
        layout->addWidget(browser_);
        QObject::connect(contents, &QPushButton::clicked, topicWindow_, [this] { showFinder(); });
        QObject::connect(browser_, &QTextBrowser::anchorClicked, topicWindow_, [this](const QUrl& url) {
            const QString s = url.toString();
            // "topic:53" loses its first 6 characters and shows context 53. Links of another form
            // are ignored.
            if (s.startsWith(QStringLiteral("topic:")))
                showTopic(THelpContext{s.mid(6).toUInt()});
        });
    }
    browser_->setHtml(QString::fromStdString(TopicHtml(*file, *topic, true)));
    topicWindow_->setProperty("context", QVariant::fromValue(ContextNumber(context)));
    // F1 in one of our modal dialogs: the topic opens beside that dialog,
    // and the dialog stays in front with the focus, since it is what the
    // user is working in.
    QWidget* asking = QApplication::activeModalWidget();
    // An open window is moved only if it covers part of the dialog; otherwise it stays where the
    // user put it.
    if (asking && !fresh && Overlaps(OuterFrame(*topicWindow_), OuterFrame(*asking))) {
        const std::vector<WindowRect> avoid = WindowsToAvoid(owner_);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const WindowRect frame = OuterFrame(*topicWindow_);
        const WindowPos at = BesideWindows(avoid, frame.width, frame.height, screen.width(), screen.height());
        topicWindow_->move(at.left, at.top);
    }
    // Has to be set before show(), and on each call, since the same window may be shown with a
    // dialog open one time and without one the next.
    topicWindow_->setAttribute(Qt::WA_ShowWithoutActivating, asking != nullptr);
    topicWindow_->show();
    if (asking) {
        asking->raise();
        asking->activateWindow();
    } else {
        topicWindow_->raise();
        topicWindow_->activateWindow();
    }
    return true;
}

bool TQtHelpViewer::showPopup(THelpContext context, QPoint globalPos, QWidget* over)
{
    const HelpTopic* topic = findTopic(context);
    if (!topic)
        return false;
    // helpFile() cannot be null here, because findTopic has just found the topic in it.
    QWhatsThis::showText(globalPos, QString::fromStdString(TopicHtml(*helpFile(), *topic, false)), over);
    return true;
}

bool TQtHelpViewer::showFinder()
{
    const HelpFile* file = helpFile();
    if (!file)
        return false;
    // The pointer clears itself when the finder is closed and deleted. Until then the same window
    // comes back, with the words typed in it.
    if (finderWindow_) {
        finderWindow_->show();
        finderWindow_->raise();
        finderWindow_->activateWindow();
        return true;
    }
    finderWindow_ = MakeHelpFinder(*file, [this](std::uint32_t context) { showTopic(THelpContext{context}); });
    finderWindow_->show();
    return true;
}

// Moves nothing itself: the values are used when a topic window is next created or saved. With an
// empty file name, no placement is read or written.
void TQtHelpViewer::setPlacement(std::string iniFileName, QWidget* owner)
{
    iniFileName_ = std::move(iniFileName);
    owner_ = owner;
}

void TQtHelpViewer::placeTopicWindow()
{
    constexpr int defaultWidth = 460;
    constexpr int defaultHeight = 360;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const std::vector<WindowRect> avoid = WindowsToAvoid(owner_);
    // The help window's frame is not there before it is shown: the main
    // window's stands in for it.
    int frameWidth = 0, frameHeight = 0;
    if (owner_) {
        // Frame width minus inner width: an 816 wide frame around 800 gives 16. max keeps a
        // negative difference out of the sums below.
        frameWidth = std::max(0, OuterFrame(*owner_).width - owner_->width());
        frameHeight = std::max(0, OuterFrame(*owner_).height - owner_->height());
    }
    WindowRect r{0, 0, defaultWidth, defaultHeight};
    if (!iniFileName_.empty()) {
        r = RestoreBesidePlacement(IniFile(iniFileName_), "HelpWindow", avoid, defaultWidth, defaultHeight,
                                   screen.width(), screen.height(), frameWidth, frameHeight);
    } else if (!avoid.empty()) {
        // The place is sought for the size with its frame, as `avoid` holds outer frames too.
        const WindowPos at = BesideWindows(avoid, defaultWidth + frameWidth, defaultHeight + frameHeight,
                                           screen.width(), screen.height());
        r.left = at.left;
        r.top = at.top;
    }
    // The native window may not exist yet, and then the title height counts as 0.
    const int titleHeight = owner_ && owner_->windowHandle() ? owner_->windowHandle()->frameMargins().top() : 0;
    const WindowPos reachable =
        KeepTitleBarReachable({r.left, r.top}, r.width + frameWidth, titleHeight, ScreenRects());
    // The remembered size is the window's own; the place is its frame's.
    topicWindow_->resize(r.width, r.height);
    topicWindow_->move(reachable.left, reachable.top);
}

void TQtHelpViewer::saveTopicWindowPlacement()
{
    if (iniFileName_.empty() || !topicWindow_)
        return;
    // Position from the frame, size from the inside, just as placeTopicWindow applies them. Saving
    // the outer size would make the window grow at each reopening: 460 with a 16 wide frame would
    // return as 476.
    WindowRect r = OuterFrame(*topicWindow_);
    r.width = topicWindow_->width();
    r.height = topicWindow_->height();
    try {
        IniFile ini(iniFileName_);
        SaveWindowRect(ini, "HelpWindow", r, WindowPositionsKnown());
    } catch (const IniWriteError& e) {
        // A failed write is reported and goes no further, so the window still closes.
        messages_.errorReport(nullptr, e.what());
    }
}

void TQtHelpViewer::quit()
{
    QWhatsThis::hideText();
    // Deleting a widget sends no close event, so the placement is saved here by hand. The pointers
    // clear themselves, so a second quit finds no windows to delete.
    if (topicWindow_) {
        saveTopicWindowPlacement();
        delete topicWindow_.data();
    }
    if (finderWindow_)
        delete finderWindow_.data();
}

}  // namespace glimmerly
