// SPDX-License-Identifier: GPL-3.0-or-later
// The help viewer: full topics in a topic window, the contents, index and
// search window (HelpFinder.h), and pop-ups for single controls.
// THelpViewer is what the help hook talks to; tests put a recording one in
// its place.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QPoint>
#include <QPointer>
#include <QTextBrowser>
#include <QWidget>

#include "helpfile/help_contexts.h"
#include "helpfile/help_file.h"

namespace glimmerly {

class TMessageSink;

class THelpViewer {
public:
    virtual ~THelpViewer() = default;
    virtual bool showTopic(THelpContext context) = 0;                                   // HELP_CONTEXT
    virtual bool showPopup(THelpContext context, QPoint globalPos, QWidget* over) = 0;  // HELP_CONTEXTPOPUP
    virtual bool showFinder() = 0;                                                      // HELP_FINDER
    virtual void quit() = 0;                                                            // HELP_QUIT
};

class TQtHelpViewer : public THelpViewer {
public:
    TQtHelpViewer(std::string helpFileName, TMessageSink& messages);
    ~TQtHelpViewer() override;

    bool showTopic(THelpContext context) override;
    bool showPopup(THelpContext context, QPoint globalPos, QWidget* over) override;
    bool showFinder() override;
    void quit() override;

    // Where the topic window opens: beside `owner` the first time, then
    // where the user left it (section "HelpWindow" of the settings file).
    void setPlacement(std::string iniFileName, QWidget* owner);

    // The windows while they are open (for tests).
    QWidget* topicWindow() const { return topicWindow_; }
    QWidget* finderWindow() const { return finderWindow_; }
    QTextBrowser* topicBrowser() const { return browser_; }

private:
    // The help file, read on first use; null (and reported) when it cannot be.
    const HelpFile* helpFile();
    // The topic of `context` in it, or null.
    const HelpTopic* findTopic(THelpContext context);
    void placeTopicWindow();
    void saveTopicWindowPlacement();

    class TopicWindow;

    std::string helpFileName_;
    TMessageSink& messages_;
    std::optional<HelpFile> file_;
    QPointer<QWidget> topicWindow_;
    QPointer<QTextBrowser> browser_;
    QPointer<QWidget> finderWindow_;
    std::string iniFileName_;
    QPointer<QWidget> owner_;
};

}  // namespace glimmerly
