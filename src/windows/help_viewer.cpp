// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/help_viewer.h"

#include "windows/window_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Shows the help pages in a single window that is reused until it is closed. showHelp() finds or
// creates the window over the current root, then turns it to the contents page or to a search.
// Inside, the search text fills the result list, and making a row current opens its page.
// Contents, results and page links all go through the browser's setSource(), which builds the
// history that Back walks through.
QString& rootSetting()
{
    static QString root = QStringLiteral(":/help/");
    return root;
}

// The QPointer turns null when the window is destroyed, so after a close showHelp() sees that it
// must build a new one.
QPointer<HelpViewer>& openViewer()
{
    static QPointer<HelpViewer> viewer;
    return viewer;
}

// Each result row shows the title but carries the file name, because titles need not be unique.
constexpr int fileNameRole = Qt::UserRole;

} // namespace

HelpViewer::HelpViewer(const QString& root, QWidget* parent) : QWidget(parent), index_(root)
{
    setObjectName(QStringLiteral("HELPVIEWER"));
    setWindowTitle(QStringLiteral("Quirlane Help"));
    setWindowIcon(windows::windowIcon());
    setWindowFlag(Qt::Window);

    auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
    contents->setObjectName(QStringLiteral("CONTENTS"));
    auto* search = new QPushButton(QStringLiteral("&Search"), this);
    search->setObjectName(QStringLiteral("SEARCH"));
    auto* back = new QPushButton(QStringLiteral("&Back"), this);
    back->setObjectName(QStringLiteral("BACK"));

    searchPanel_ = new QWidget(this);
    auto* searchLabel = new QLabel(QStringLiteral("&Type the words to find:"), searchPanel_);
    searchText_ = new QLineEdit(searchPanel_);
    searchText_->setObjectName(QStringLiteral("SEARCHTEXT"));
    searchLabel->setBuddy(searchText_);
    results_ = new QListWidget(searchPanel_);
    results_->setObjectName(QStringLiteral("SEARCHRESULTS"));
    auto* panelLayout = new QVBoxLayout(searchPanel_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(searchLabel);
    panelLayout->addWidget(searchText_);
    panelLayout->addWidget(results_);

    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HELPTEXT"));
    // A click then only emits anchorClicked, and followLink() decides where it leads. Otherwise
    // the browser would also follow the link by itself.
    browser_->setOpenLinks(false);

    splitter_ = new QSplitter(this);
    splitter_->addWidget(searchPanel_);
    splitter_->addWidget(browser_);
    // Widget 1 is the browser: it takes the extra width when the window grows.
    splitter_->setStretchFactor(1, 3);
    splitter_->setChildrenCollapsible(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(search);
    buttons->addWidget(back);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter_);
    resize(760, 520);

    connect(contents, &QPushButton::clicked, this, &HelpViewer::showContents);
    // Searches again for whatever text is still in the field.
    connect(search, &QPushButton::clicked, this, [this] { showSearch(searchText_->text()); });
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    // backwardAvailable reports later changes; at the start there is no history, so the button is
    // switched off by hand.
    back->setEnabled(false);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpViewer::followLink);
    // textEdited comes from the user's typing and not from setText(), so showSearch() does not run
    // its search twice.
    connect(searchText_, &QLineEdit::textEdited, this, &HelpViewer::runSearch);
    // Enter makes the first result current, and the handler below then opens it.
    connect(searchText_, &QLineEdit::returnPressed, this, [this] {
        if (results_->count() > 0)
            results_->setCurrentRow(0);
    });
    connect(results_, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* item, QListWidgetItem*) {
                // The item is null when the list no longer has a current row.
                if (item)
                    openPage(item->data(fileNameRole).toString());
            });

    searchPanel_->hide();
}

void HelpViewer::showContents()
{
    searchPanel_->hide();
    openPage(helpContentsPage);
}

// The list is refilled silently by runSearch(); selecting row 0 afterwards is what opens the first
// page. A blank keyword lists all pages but leaves the browser where it is.
void HelpViewer::showSearch(const QString& keyword)
{
    searchPanel_->show();
    searchText_->setText(keyword);
    runSearch(keyword);
    if (!keyword.trimmed().isEmpty() && results_->count() > 0)
        results_->setCurrentRow(0);
    searchText_->setFocus();
}

void HelpViewer::runSearch(const QString& query)
{
    // Holds back the list's signals until the function returns. Without this, refilling the list
    // could reach the currentItemChanged handler and change the page during typing.
    const QSignalBlocker quiet(results_);
    results_->clear();
    for (const HelpIndex::Page* page : index_.search(query)) {
        auto* item = new QListWidgetItem(page->title, results_);
        item->setData(fileNameRole, page->fileName);
    }
}

void HelpViewer::openPage(const QString& fileName)
{
    browser_->setSource(index_.url(fileName));
}

// Pages of the folder open here; web addresses go to the system's browser.
void HelpViewer::followLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https" || scheme == u"mailto") {
        rt::interaction().openUrl(url);
        return;
    }
    // A bare "#topic" link moves within the page already shown.
    if (url.isRelative() && url.path().isEmpty() && url.hasFragment()) {
        browser_->scrollToAnchor(url.fragment());
        return;
    }
    // Other links are taken relative to the current page: "fields.html" on "qrc:/help/index.html"
    // leads to "qrc:/help/fields.html".
    browser_->setSource(browser_->source().resolved(url));
}

QString helpRoot()
{
    return rootSetting();
}

void setHelpRoot(const QString& root)
{
    rootSetting() = root;
    // A viewer over the old folder would keep showing it.
    if (openViewer())
        openViewer()->deleteLater();
    // deleteLater() destroys the window only once control is back in the event loop. Clearing the
    // pointer now keeps showHelp() from reusing the doomed window until then.
    openViewer() = nullptr;
}

// The window has no parent and deletes itself on closing, so a caller must not hold on to the
// returned pointer beyond that.
HelpViewer* showHelp(rt::HelpPlace place, const QString& keyword)
{
    QPointer<HelpViewer>& viewer = openViewer();
    if (!viewer) {
        viewer = new HelpViewer(helpRoot());
        viewer->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (place == rt::HelpPlace::Search)
        viewer->showSearch(keyword);
    else
        viewer->showContents();
    viewer->show();
    // A reused window may lie behind others, and show() alone would not bring it forward.
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}
