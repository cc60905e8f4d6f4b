// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/interaction.h"
#include "windows/help_index.h"

#include <QWidget>

class QLineEdit;
class QListWidget;
class QSplitter;
class QTextBrowser;

// The program's help: the HTML pages of the help folder, opened at the
// contents page or at a search over the pages' titles, keywords and text.
class HelpViewer final : public QWidget
{
    Q_OBJECT

public:
    explicit HelpViewer(const QString& root, QWidget* parent = nullptr);

    void showContents();
    // Opens the search with the keyword typed in; the first page found is shown.
    void showSearch(const QString& keyword);

    const HelpIndex& index() const { return index_; }
    QTextBrowser* browser() const { return browser_; }

private:
    void runSearch(const QString& query);
    void openPage(const QString& fileName);
    void followLink(const QUrl& url);

    HelpIndex index_;
    QSplitter* splitter_ = nullptr;
    QWidget* searchPanel_ = nullptr;
    QLineEdit* searchText_ = nullptr;
    QListWidget* results_ = nullptr;
    QTextBrowser* browser_ = nullptr;
};

// The folder of the help pages, ":/help/" unless a test points elsewhere.
QString helpRoot();
void setHelpRoot(const QString& root);

// Opens the help viewer (one window, reused) at its contents or its search.
// The program installs this as the interaction seam's help handler.
HelpViewer* showHelp(rt::HelpPlace place, const QString& keyword);
