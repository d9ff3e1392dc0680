// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/HelpFinder.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QVariant>

namespace glimmerly {
namespace {

// Builds the help topics window: a contents tree, a keyword list and a word search on three tabs,
// whose entries carry their topic's context number under Qt::UserRole. Activating an entry,
// pressing Enter in the index box or clicking Display reads that number back and hands it to
// `open`, so the tabs need not know how a topic is shown. Contents and index are filled once,
// while the window is built; the found topics are listed anew at each change of the search text,
// which is why `file` is still needed after the window is returned.
QString topicTitle(const HelpTopic* topic) { return QString::fromStdString(topic->title); }

// One list item per topic that opens it when activated.
void addTopicItem(QListWidget* list, const QString& text, const HelpTopic* topic)
{
    // Giving the list to the constructor appends the item and makes the list its owner, so entries
    // stand in the order they are added.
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

// The three widgets start without a parent: the layout moves the edit box and the list into the
// page, and the caller's addTab hands the page to the tab widget.
SearchPage makeSearchPage(const QString& prompt, const char* editName, const char* listName, const char* listTitle,
                          QWidget* window, const std::function<void(std::uint32_t)>& open)
{
    SearchPage p{new QWidget, new QLineEdit, new QListWidget};
    auto* layout = new QVBoxLayout(p.page);
    // The prompt's "&" letter is the edit box's shortcut, not text to show.
    auto* label = new QLabel(prompt);
    label->setBuddy(p.edit);
    layout->addWidget(label);
    p.edit->setObjectName(QString::fromLatin1(editName));
    p.list->setObjectName(QString::fromLatin1(listName));
    p.list->setAccessibleName(QString::fromLatin1(listTitle));
    layout->addWidget(p.edit);
    layout->addWidget(p.list);
    // `open` is captured by copy because the connection outlives this call; with `window` as
    // context it ends when the window goes.
    QObject::connect(p.list, &QListWidget::itemActivated, window,
                     [open](QListWidgetItem* item) { open(item->data(Qt::UserRole).toUInt()); });
    return p;
}

}  // namespace

QWidget* MakeHelpFinder(const HelpFile& file, const std::function<void(std::uint32_t)>& open)
{
    // Without a parent, the window is freed only by closing it or by an explicit delete, so a
    // holder needs a pointer that notices its end.
    auto* window = new QDialog(nullptr, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Glimmerly Help Topics"));
    window->resize(360, 400);
    auto* layout = new QVBoxLayout(window);
    auto* tabs = new QTabWidget(window);
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->setAccessibleName(QStringLiteral("Help topics"));
    layout->addWidget(tabs);

    // Contents: each window's and page's topic with its controls' topics under it.
    auto* tree = new QTreeWidget;
    tree->setObjectName(QStringLiteral("contents"));
    tree->setHeaderHidden(true);
    tree->setAccessibleName(QStringLiteral("Contents"));
    for (const HelpFile::ContentsEntry& entry : file.contents()) {
        auto* top = new QTreeWidgetItem(tree, {topicTitle(entry.topic)});
        top->setData(0, Qt::UserRole, entry.topic->context);
        for (const HelpTopic* child : entry.children)
            (new QTreeWidgetItem(top, {topicTitle(child)}))->setData(0, Qt::UserRole, child->context);
    }
    QObject::connect(tree, &QTreeWidget::itemActivated, window,
                     [open](QTreeWidgetItem* item) { open(item->data(0, Qt::UserRole).toUInt()); });
    tabs->addTab(tree, QStringLiteral("&Contents"));

    // Index: keywords, the list following the first letters typed.
    const SearchPage index =
        makeSearchPage(QStringLiteral("&Type the first few letters of the word you're looking for:"), "indexEdit",
                       "indexList", "Index entries", window, open);
    QLineEdit* indexEdit = index.edit;
    QListWidget* indexList = index.list;
    for (const HelpFile::IndexEntry& entry : file.index())
        addTopicItem(indexList, QString::fromStdString(entry.label), entry.topic);
    // Moves to the first entry, in list order, that begins with the text, and hides none. With
    // "Close", "Colors" and "Contents", typing "co" picks "Colors" and "con" picks "Contents".
    // When nothing matches, the earlier choice stays; an emptied box goes back to the first entry.
    QObject::connect(indexEdit, &QLineEdit::textChanged, indexList, [indexList](const QString& text) {
        for (int i = 0; i < indexList->count(); ++i) {
            if (indexList->item(i)->text().startsWith(text, Qt::CaseInsensitive)) {
                indexList->setCurrentRow(i);
                indexList->scrollToItem(indexList->item(i), QAbstractItemView::PositionAtTop);
                return;
            }
        }
    });
    // Enter opens the entry that the typing above has made current, and does nothing while no
    // entry is.
    QObject::connect(indexEdit, &QLineEdit::returnPressed, window, [open, indexList] {
        if (QListWidgetItem* item = indexList->currentItem())
            open(item->data(Qt::UserRole).toUInt());
    });
    tabs->addTab(index.page, QStringLiteral("&Index"));

    // Find: every topic that holds all the words typed.
    const SearchPage find = makeSearchPage(QStringLiteral("Type the &words to find:"), "findEdit", "findList",
                                           "Topics found", window, open);
    QLineEdit* findEdit = find.edit;
    QListWidget* findList = find.list;
    // clear() deletes the old results and with them the current item. New items need no connection
    // of their own, since makeSearchPage connected the list as a whole.
    QObject::connect(findEdit, &QLineEdit::textChanged, findList, [&file, findList](const QString& text) {
        findList->clear();
        for (const HelpTopic* topic : file.search(text.toStdString()))
            addTopicItem(findList, topicTitle(topic), topic);
    });
    tabs->addTab(find.page, QStringLiteral("Fi&nd"));
    // A search page puts the cursor where the typing goes.
    QObject::connect(tabs, &QTabWidget::currentChanged, window, [indexEdit, findEdit](int page) {
        if (page == 1)
            indexEdit->setFocus();
        else if (page == 2)
            findEdit->setFocus();
    });

    auto* buttons = new QHBoxLayout;
    auto* display = new QPushButton(QStringLiteral("&Display"));
    auto* close = new QPushButton(QStringLiteral("C&lose"));
    buttons->addStretch();
    buttons->addWidget(display);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    QObject::connect(display, &QPushButton::clicked, window, [open, tabs, tree, indexList, findList] {
        // Stays invalid when the front tab has no current entry, and then Display does nothing; a
        // plain number could not tell that from context 0.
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
    return window;
}

}  // namespace glimmerly
