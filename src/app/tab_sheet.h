// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <QWidget>
#include <vector>

class QStyleOptionTab;
class QStyleOptionTabWidgetFrame;
class QToolButton;

// A sheet of tabs over a framed pane that takes any number of tabs. A tab is
// a caption and an object standing for it (the sheet owns it). Only the tabs
// in view are measured and painted, so that a bar of tens of thousands is
// built, shown and chosen from as quickly as one of ten. The bar scrolls by
// whole tabs, with its arrow buttons and the wheel, and brings the current
// tab into view whenever it changes. Captions are shown as they are written:
// an "&" is no access key.
class TabSheet final : public QWidget
{
    Q_OBJECT

public:
    explicit TabSheet(QWidget* parent = nullptr);
    ~TabSheet() override;

    int count() const { return int(tabs_.size()); }
    // The new tab's object; an index out of range adds the tab at the end.
    // The first tab becomes the current one.
    QObject* insertTab(int index, const QString& caption);
    QObject* addTab(const QString& caption) { return insertTab(count(), caption); }
    // Deletes the tab's object. When the current tab goes, the one after it
    // (else the last) becomes current.
    void removeTab(int index);
    QString tabText(int index) const;
    void setTabText(int index, const QString& caption);
    // The object of a tab, null out of range.
    QObject* widget(int index) const;
    int indexOf(const QObject* tab) const;
    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);

    // The first tab in view, and where a tab is drawn: empty when it is out of view.
    int firstShown() const;
    QRect tabRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The current tab is another one (or none).
    void currentChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Tab
    {
        QString caption;
        std::unique_ptr<QObject> object;
    };
    struct Shown
    {
        int index = 0;
        QRect rect;
    };

    void setCurrent(int index);
    void scrollBy(int tabs);
    // What changed is laid out when it is next needed, from the tabs in view.
    void relayout();
    void layOut() const;
    int tabWidth(int index) const;
    int tabHeight() const;
    QRect barRect() const;
    void initFrame(QStyleOptionTabWidgetFrame& option) const;
    void initTab(QStyleOptionTab& option, const Shown& shown) const;
    int tabAt(const QPoint& pos) const;

    std::vector<Tab> tabs_;
    int current_ = -1;
    int hover_ = -1;
    int wheel_ = 0; // wheel turns not yet worth a tab
    QToolButton* left_ = nullptr;
    QToolButton* right_ = nullptr;

    // The layout: the first tab in view and the tabs drawn, the last maybe in part.
    mutable int first_ = 0;
    mutable bool dirty_ = true;
    mutable bool showCurrent_ = false; // bring the current tab into view at the next layout
    bool layoutPosted_ = false;
    mutable int tabHeight_ = 0; // 0 until measured for the font and style
    mutable QRect tabArea_;
    mutable std::vector<Shown> shown_;
};
