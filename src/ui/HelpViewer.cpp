// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/HelpViewer.h"

#include <functional>

#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>
#include <QWhatsThis>
#include <QWidget>

#include "settings/ini_file.h"
#include "rules/placement.h"
#include "ui/ErrorBox.h"
#include "ui/window_placement.h"

namespace glimmerly {
namespace {

constexpr const char* kHelpContextProperty = "helpContext";

QString html(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

QString topicTitle(const HelpTopic* topic) { return QString::fromStdString(topic->title); }

// One list item per topic that opens it when activated.
void addTopicItem(QListWidget* list, const QString& text, const HelpTopic* topic)
{
    auto* item = new QListWidgetItem(text, list);
    item->setData(Qt::UserRole, topic->context);
}

// A page of the finder with a prompt, an edit box and the list of topics it
// finds; activating an entry opens its topic.
struct SearchPage {
    QWidget* page;
    QLineEdit* edit;
    QListWidget* list;
};

SearchPage makeSearchPage(const QString& prompt, const char* editName, const char* listName, QWidget* window,
                          const std::function<void(std::uint32_t)>& open)
{
    SearchPage p{new QWidget, new QLineEdit, new QListWidget};
    auto* layout = new QVBoxLayout(p.page);
    // The prompt's "&" letter is the edit box's shortcut, not text to show.
    auto* label = new QLabel(prompt);
    label->setBuddy(p.edit);
    layout->addWidget(label);
    p.edit->setObjectName(QString::fromLatin1(editName));
    p.list->setObjectName(QString::fromLatin1(listName));
    layout->addWidget(p.edit);
    layout->addWidget(p.list);
    QObject::connect(p.list, &QListWidget::itemActivated, window,
                     [open](QListWidgetItem* item) { open(item->data(Qt::UserRole).toUInt()); });
    return p;
}

}  // namespace

// The topic window, which tells its viewer when the user closes it.
class TQtHelpViewer::TopicWindow : public QWidget {
public:
    explicit TopicWindow(std::function<void()> onClose) : QWidget(nullptr, Qt::Window), onClose_(std::move(onClose)) {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        onClose_();
        QWidget::closeEvent(event);
    }

private:
    std::function<void()> onClose_;
};

void SetHelpContext(QWidget* widget, std::uint32_t context)
{
    widget->setProperty(kHelpContextProperty, QVariant::fromValue(context));
}

std::uint32_t HelpContextOf(const QWidget* widget)
{
    const QVariant v = widget->property(kHelpContextProperty);
    return v.isValid() ? v.value<std::uint32_t>() : 0;
}

std::uint32_t NearestHelpContext(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (const std::uint32_t context = HelpContextOf(w))
            return context;
    return 0;
}

std::string TopicHtml(const HelpFile& file, const HelpTopic& topic, bool withLinks)
{
    QString out = QStringLiteral("<h3>%1</h3>").arg(html(topic.title));
    bool inList = false;
    for (const HelpBlock& b : topic.blocks) {
        if (b.kind == HelpBlock::Item && !inList)
            out += QStringLiteral("<ul>");
        if (b.kind != HelpBlock::Item && inList)
            out += QStringLiteral("</ul>");
        inList = b.kind == HelpBlock::Item;
        out += inList ? QStringLiteral("<li>%1</li>").arg(html(b.text)) : QStringLiteral("<p>%1</p>").arg(html(b.text));
    }
    if (inList)
        out += QStringLiteral("</ul>");
    if (withLinks && !topic.seeAlso.empty()) {
        out += QStringLiteral("<p><b>See also:</b> ");
        bool first = true;
        for (const std::uint32_t context : topic.seeAlso) {
            if (const HelpTopic* other = file.find(context)) {
                out += (first ? QString() : QStringLiteral(", ")) +
                       QStringLiteral("<a href=\"topic:%1\">%2</a>").arg(context).arg(html(other->title));
                first = false;
            }
        }
        out += QStringLiteral("</p>");
    }
    return out.toStdString();
}

TQtHelpViewer::TQtHelpViewer(std::string helpFileName, TMessageSink& messages)
    : helpFileName_(std::move(helpFileName)), messages_(messages)
{
}

TQtHelpViewer::~TQtHelpViewer() { quit(); }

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

bool TQtHelpViewer::showTopic(std::uint32_t context)
{
    const HelpFile* file = helpFile();
    if (!file)
        return false;
    const HelpTopic* topic = file->find(context);
    if (!topic)
        return false;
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
        browser_->setOpenLinks(false);
        layout->addWidget(browser_);
        QObject::connect(contents, &QPushButton::clicked, topicWindow_, [this] { showFinder(); });
        QObject::connect(browser_, &QTextBrowser::anchorClicked, topicWindow_, [this](const QUrl& url) {
            const QString s = url.toString();
            if (s.startsWith(QStringLiteral("topic:")))
                showTopic(s.mid(6).toUInt());
        });
    }
    browser_->setHtml(QString::fromStdString(TopicHtml(*file, *topic, true)));
    topicWindow_->setProperty("context", QVariant::fromValue(context));
    topicWindow_->show();
    topicWindow_->raise();
    topicWindow_->activateWindow();
    return true;
}

bool TQtHelpViewer::showPopup(std::uint32_t context, QPoint globalPos, QWidget* over)
{
    const HelpFile* file = helpFile();
    if (!file)
        return false;
    const HelpTopic* topic = file->find(context);
    if (!topic)
        return false;
    QWhatsThis::showText(globalPos, QString::fromStdString(TopicHtml(*file, *topic, false)), over);
    return true;
}

bool TQtHelpViewer::showFinder()
{
    const HelpFile* file = helpFile();
    if (!file)
        return false;
    if (finderWindow_) {
        finderWindow_->show();
        finderWindow_->raise();
        finderWindow_->activateWindow();
        return true;
    }
    auto* window = new QDialog(nullptr, Qt::Window);
    finderWindow_ = window;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Glimmerly Help Topics"));
    window->resize(360, 400);
    auto* layout = new QVBoxLayout(window);
    auto* tabs = new QTabWidget(window);
    tabs->setObjectName(QStringLiteral("tabs"));
    layout->addWidget(tabs);
    const std::function<void(std::uint32_t)> open = [this](std::uint32_t context) { showTopic(context); };

    // Contents: each window's and page's topic with its controls' topics under it.
    auto* tree = new QTreeWidget;
    tree->setObjectName(QStringLiteral("contents"));
    tree->setHeaderHidden(true);
    for (const HelpFile::ContentsEntry& entry : file->contents()) {
        auto* top = new QTreeWidgetItem(tree, {topicTitle(entry.topic)});
        top->setData(0, Qt::UserRole, entry.topic->context);
        for (const HelpTopic* child : entry.children)
            (new QTreeWidgetItem(top, {topicTitle(child)}))->setData(0, Qt::UserRole, child->context);
    }
    QObject::connect(tree, &QTreeWidget::itemActivated, window,
                     [open](QTreeWidgetItem* item) { open(item->data(0, Qt::UserRole).toUInt()); });
    tabs->addTab(tree, QStringLiteral("Contents"));

    // Index: keywords, the list following the first letters typed.
    const SearchPage index =
        makeSearchPage(QStringLiteral("&Type the first few letters of the word you're looking for:"), "indexEdit",
                       "indexList", window, open);
    QLineEdit* indexEdit = index.edit;
    QListWidget* indexList = index.list;
    for (const HelpFile::IndexEntry& entry : file->index())
        addTopicItem(indexList, QString::fromStdString(entry.label), entry.topic);
    QObject::connect(indexEdit, &QLineEdit::textChanged, indexList, [indexList](const QString& text) {
        for (int i = 0; i < indexList->count(); ++i) {
            if (indexList->item(i)->text().startsWith(text, Qt::CaseInsensitive)) {
                indexList->setCurrentRow(i);
                indexList->scrollToItem(indexList->item(i), QAbstractItemView::PositionAtTop);
                return;
            }
        }
    });
    QObject::connect(indexEdit, &QLineEdit::returnPressed, window, [open, indexList] {
        if (QListWidgetItem* item = indexList->currentItem())
            open(item->data(Qt::UserRole).toUInt());
    });
    tabs->addTab(index.page, QStringLiteral("Index"));

    // Find: every topic that holds all the words typed.
    const SearchPage find =
        makeSearchPage(QStringLiteral("Type the &words to find:"), "findEdit", "findList", window, open);
    QLineEdit* findEdit = find.edit;
    QListWidget* findList = find.list;
    QObject::connect(findEdit, &QLineEdit::textChanged, findList, [this, findList](const QString& text) {
        findList->clear();
        if (const HelpFile* f = helpFile())
            for (const HelpTopic* topic : f->search(text.toStdString()))
                addTopicItem(findList, topicTitle(topic), topic);
    });
    tabs->addTab(find.page, QStringLiteral("Find"));

    auto* buttons = new QHBoxLayout;
    auto* display = new QPushButton(QStringLiteral("&Display"));
    auto* close = new QPushButton(QStringLiteral("Close"));
    buttons->addStretch();
    buttons->addWidget(display);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    QObject::connect(display, &QPushButton::clicked, window, [open, tabs, tree, indexList, findList] {
        QVariant context;
        if (tabs->currentIndex() == 0 && tree->currentItem())
            context = tree->currentItem()->data(0, Qt::UserRole);
        else if (tabs->currentIndex() == 1 && indexList->currentItem())
            context = indexList->currentItem()->data(Qt::UserRole);
        else if (tabs->currentIndex() == 2 && findList->currentItem())
            context = findList->currentItem()->data(Qt::UserRole);
        if (context.isValid())
            open(context.toUInt());
    });
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    window->show();
    return true;
}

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
    const WindowRect owner = owner_ ? OuterFrame(*owner_) : WindowRect{};
    const WindowRect r =
        iniFileName_.empty()
            ? WindowRect{0, 0, defaultWidth, defaultHeight}
            : RestoreBesidePlacement(IniFile(iniFileName_), "HelpWindow", owner, defaultWidth, defaultHeight,
                                     screen.width(), screen.height());
    // The remembered size is the window's own; the place is its frame's.
    topicWindow_->resize(r.width, r.height);
    topicWindow_->move(r.left, r.top);
}

void TQtHelpViewer::saveTopicWindowPlacement()
{
    if (iniFileName_.empty() || !topicWindow_)
        return;
    WindowRect r = OuterFrame(*topicWindow_);
    r.width = topicWindow_->width();
    r.height = topicWindow_->height();
    try {
        IniFile ini(iniFileName_);
        SaveWindowRect(ini, "HelpWindow", r);
    } catch (const IniWriteError& e) {
        messages_.errorReport(nullptr, e.what());
    }
}

void TQtHelpViewer::quit()
{
    QWhatsThis::hideText();
    if (topicWindow_) {
        saveTopicWindowPlacement();
        delete topicWindow_.data();
    }
    if (finderWindow_)
        delete finderWindow_.data();
}

}  // namespace glimmerly
