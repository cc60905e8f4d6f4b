// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tab_sheet.h"

#include <algorithm>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// The text a tab shows for its caption: every "&" as itself.
QString shownText(const QString& caption)
{
    // The style takes a single "&" as the mark of an access key and "&&" as one plain "&". "Q&A"
    // goes out as "Q&&A" and is painted as "Q&A".
    QString text = caption;
    return text.replace(u'&', QStringLiteral("&&"));
}

// A screen reader hears the sheet as a list of tabs, the current tab's
// caption as its value.
class TabSheetAccessible final : public QAccessibleWidget
{
public:
    explicit TabSheetAccessible(TabSheet* sheet)
        : QAccessibleWidget(sheet, QAccessible::PageTabList)
    {
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Value)
            return QAccessibleWidget::text(kind);
        // The constructor takes a TabSheet, so the cast holds. With no current tab the index is -1
        // and tabText() answers with an empty string.
        const auto* sheet = static_cast<const TabSheet*>(widget());
        return sheet->tabText(sheet->currentIndex());
    }
};

QAccessibleInterface* tabSheetAccessible(const QString& className, QObject* object)
{
    // Qt asks with each class name up the object's class chain; a null answer leaves the object to
    // the other factories.
    if (className == u"TabSheet")
        if (auto* sheet = qobject_cast<TabSheet*>(object))
            return new TabSheetAccessible(sheet);
    return nullptr;
}

} // namespace

TabSheet::TabSheet(QWidget* parent) : QWidget(parent)
{
    // The first sheet built installs the factory for the whole program: a static's initializer
    // runs once, and the comma gives it a value to hold.
    [[maybe_unused]] static const bool heard =
        (QAccessible::installFactory(&tabSheetAccessible), true);
    setFocusPolicy(Qt::TabFocus);
    // Without tracking, Qt sends moves only while a button is held down, and hover_ would not
    // follow the pointer.
    setMouseTracking(true);
    auto arrow = [this](Qt::ArrowType type, const QString& name, const QString& accessible,
                        int step) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setAccessibleName(accessible);
        button->setArrowType(type);
        // An arrow held down goes on emitting clicked, one tab further each time. It takes no
        // focus, so the arrow keys go on reaching the sheet.
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->hide();
        connect(button, &QToolButton::clicked, this, [this, step] { scrollBy(step); });
        return button;
    };
    left_ =
        arrow(Qt::LeftArrow, QStringLiteral("ScrollLeftButton"), QStringLiteral("Scroll Left"), -1);
    right_ = arrow(Qt::RightArrow, QStringLiteral("ScrollRightButton"),
                   QStringLiteral("Scroll Right"), 1);
}

TabSheet::~TabSheet() = default;

// The tabs from the insertion point on move up by one, so first_, hover_ and current_ are shifted
// to keep naming the same tabs.
QObject* TabSheet::insertTab(int index, const QString& caption)
{
    if (index < 0 || index > count())
        index = count();
    auto* object = new QObject;
    tabs_.insert(tabs_.begin() + index, Tab{caption, std::unique_ptr<QObject>(object)});
    if (index < first_)
        ++first_;
    if (hover_ >= index)
        ++hover_;
    // With no tab before this one, setCurrent() emits currentChanged before the caller has the
    // returned object; a listener can get it from widget(0).
    if (current_ < 0) {
        setCurrent(0);
    } else {
        if (current_ >= index)
            ++current_;
        showCurrent_ = true;
        relayout();
    }
    return object;
}

// The removed object lives until this method returns, so it still exists while currentChanged is
// emitted, though widget() and indexOf() no longer find it.
void TabSheet::removeTab(int index)
{
    if (index < 0 || index >= count())
        return;
    // The object goes once the sheet no longer lists it.
    const std::unique_ptr<QObject> object = std::move(tabs_[size_t(index)].object);
    tabs_.erase(tabs_.begin() + index);
    if (index < first_)
        --first_;
    hover_ = hover_ == index ? -1 : hover_ > index ? hover_ - 1 : hover_;
    if (index == current_) {
        // The index may stay the same while the tab is another one. Of three tabs, removing
        // current tab 1 makes the former tab 2 current at index 1; removing current tab 2 gives
        // min(2, 1) = 1; removing a sole tab gives -1, no current tab.
        setCurrent(std::min(index, count() - 1));
    } else {
        if (index < current_)
            --current_;
        showCurrent_ = true;
        relayout();
    }
}

QString TabSheet::tabText(int index) const
{
    return index >= 0 && index < count() ? tabs_[size_t(index)].caption : QString();
}

void TabSheet::setTabText(int index, const QString& caption)
{
    if (index < 0 || index >= count() || tabs_[size_t(index)].caption == caption)
        return;
    tabs_[size_t(index)].caption = caption;
    showCurrent_ = true;
    relayout();
}

QObject* TabSheet::widget(int index) const
{
    return index >= 0 && index < count() ? tabs_[size_t(index)].object.get() : nullptr;
}

int TabSheet::indexOf(const QObject* tab) const
{
    // Compares pointers one by one, so the cost grows with the number of tabs. The pointer is not
    // followed, so it may be one the sheet does not know.
    const auto at = std::find_if(tabs_.begin(), tabs_.end(),
                                 [tab](const Tab& t) { return t.object.get() == tab; });
    return at == tabs_.end() ? -1 : int(at - tabs_.begin());
}

void TabSheet::setCurrentIndex(int index)
{
    if (index >= 0 && index < count() && index != current_)
        setCurrent(index);
}

// Takes a valid index or -1, unchecked. Unlike setCurrentIndex() it also reports an unchanged
// number, which removeTab() needs when the next tab slides into the removed one's place.
void TabSheet::setCurrent(int index)
{
    current_ = index;
    showCurrent_ = true;
    relayout();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, tabText(index));
        QAccessible::updateAccessibility(&event);
    }
    // Emitted last, when index, layout flags and accessibility are up to date: a listener may call
    // back into the sheet.
    Q_EMIT currentChanged(index);
}

int TabSheet::firstShown() const
{
    layOut();
    return first_;
}

QRect TabSheet::tabRect(int index) const
{
    layOut();
    // The last tab may run on past the room for tabs, so its rectangle is cut to the part that can
    // be seen.
    for (const Shown& s : shown_)
        if (s.index == index)
            return s.rect.intersected(tabArea_);
    return {};
}

void TabSheet::scrollBy(int tabs)
{
    // A pending layout may still move first_, so it is settled before the step is counted from it.
    // showCurrent_ stays unset: scrolling may take the current tab out of view.
    layOut();
    // This keeps first_ a valid index; layOut() then pulls it back if the last tabs would leave
    // room unused.
    const int first = std::clamp(first_ + tabs, 0, std::max(count() - 1, 0));
    if (first == first_)
        return;
    first_ = first;
    relayout();
}

void TabSheet::relayout()
{
    dirty_ = true;
    update();
    // The arrows are placed before the next paint; changes in a row are laid out once.
    if (!layoutPosted_) {
        // One queued call serves all changes until it runs. With the sheet as its context, Qt
        // drops the call if the sheet is destroyed first.
        layoutPosted_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                layoutPosted_ = false;
                layOut();
            },
            Qt::QueuedConnection);
    }
}

int TabSheet::tabWidth(int index) const
{
    QStyleOptionTab option;
    option.initFrom(this);
    option.shape = QTabBar::RoundedNorth;
    option.text = shownText(tabs_[size_t(index)].caption);
    const QFontMetrics metrics = fontMetrics();
    // TextShowMnemonic measures "&&" as the single "&" that is painted; without it a caption with
    // "&" would get too wide a tab.
    const QSize contents(metrics.size(Qt::TextShowMnemonic, option.text).width() +
                             style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this),
                         metrics.height() +
                             style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this));
    return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, this).width();
}

int TabSheet::tabHeight() const
{
    // The height depends on font and style but on no caption, so one measurement serves all tabs
    // until changeEvent() sets it back to 0.
    if (tabHeight_ == 0) {
        QStyleOptionTab option;
        option.initFrom(this);
        option.shape = QTabBar::RoundedNorth;
        const QSize contents(0,
                             fontMetrics().height() +
                                 style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this));
        tabHeight_ =
            style()->sizeFromContents(QStyle::CT_TabBarTab, &option, contents, this).height();
    }
    return tabHeight_;
}

void TabSheet::initFrame(QStyleOptionTabWidgetFrame& option) const
{
    option.initFrom(this);
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    option.shape = QTabBar::RoundedNorth;
    // The bar is described as wide as the sheet, with no corner widgets; barRect() and
    // paintEvent() both start from this, so tabs and pane agree on where the bar ends.
    option.tabBarSize = QSize(width(), tabHeight());
    option.leftCornerWidgetSize = option.rightCornerWidgetSize = QSize(0, 0);
}

QRect TabSheet::barRect() const
{
    QStyleOptionTabWidgetFrame option;
    initFrame(option);
    return style()->subElementRect(QStyle::SE_TabWidgetTabBar, &option, this);
}

// From the first tab in view onward, as many tabs as the bar has room for;
// nothing before it and nothing far after it is measured.
void TabSheet::layOut() const
{
    if (!dirty_)
        return;
    dirty_ = false;
    shown_.clear();
    const QRect bar = barRect();
    tabArea_ = bar;
    const int n = count();
    // Do all tabs fit?
    bool overflow = false;
    // Stops at the first tab that goes past the bar, so a long row costs a few measurements here.
    // The full bar width counts, as no arrows are needed if all tabs fit.
    for (int i = 0, x = 0; i < n && !overflow; ++i) {
        x += tabWidth(i);
        overflow = x > bar.width();
    }
    if (!overflow) {
        first_ = 0;
    } else {
        const int button = style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this);
        // Both arrows stand at the right end, and the tabs get what is left, down to 0 in a very
        // narrow sheet.
        tabArea_.setWidth(std::max(bar.width() - 2 * button, 0));
        left_->setGeometry(tabArea_.right() + 1, bar.top(), button, bar.height());
        right_->setGeometry(tabArea_.right() + 1 + button, bar.top(), button, bar.height());
        const int room = tabArea_.width();
        first_ = std::clamp(first_, 0, n - 1);
        // The tabs from `last` back that fill the room, `last` among them.
        auto firstEndingAt = [&](int last) {
            // With tabs 40 wide, room for 100 and last = 9, used goes 40, 80, 120: tab 8 still
            // fits, tab 7 does not, and 8 is returned. A tab wider than the room is returned
            // itself.
            int first = last;
            for (int used = tabWidth(last); first > 0;) {
                used += tabWidth(first - 1);
                if (used > room)
                    break;
                --first;
            }
            return first;
        };
        if (showCurrent_ && current_ >= 0) {
            // Moves the view as little as it can. With 40-wide tabs, room for 100 and first_ = 2,
            // current tab 5 gives 40, 80, 120, too much, so the view starts at firstEndingAt(5) =
            // 4.
            if (current_ < first_) {
                first_ = current_;
            } else {
                int right = 0;
                for (int i = first_; i <= current_ && right <= room; ++i)
                    right += tabWidth(i);
                if (right > room)
                    first_ = firstEndingAt(current_);
            }
        }
        // Scrolled no further than to fill the room with the last tabs.
        int used = 0;
        for (int i = first_; i < n && used <= room; ++i)
            used += tabWidth(i);
        if (used <= room)
            first_ = firstEndingAt(n - 1);
    }
    // Used up by this layout, so that a later scroll is not undone by bringing the current tab
    // back.
    showCurrent_ = false;
    // Goes on while a tab's left edge lies within the area, so the last one listed may be cut off
    // on the right.
    for (int i = first_, x = tabArea_.left(); i < n && x <= tabArea_.right(); ++i) {
        const int w = tabWidth(i);
        shown_.push_back({i, QRect(x, bar.top(), w, bar.height())});
        x += w;
    }
    left_->setVisible(overflow);
    right_->setVisible(overflow);
    left_->setEnabled(first_ > 0);
    // The right arrow also stays enabled when the last tab is listed but cut, so that its end can
    // be reached.
    right_->setEnabled(!shown_.empty() && (shown_.back().index < n - 1 ||
                                           shown_.back().rect.right() > tabArea_.right()));
}

void TabSheet::initTab(QStyleOptionTab& option, const Shown& shown) const
{
    const int n = count();
    const int i = shown.index;
    option.initFrom(this);
    // initFrom() describes the whole sheet, whose focus and hover would otherwise show on every
    // tab; they are set again below for the one tab each concerns.
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    option.rect = shown.rect;
    option.row = 0;
    option.shape = QTabBar::RoundedNorth;
    option.text = shownText(tabs_[size_t(i)].caption);
    option.features |= QStyleOptionTab::HasFrame;
    option.tabIndex = i;
    if (i == current_) {
        option.state |= QStyle::State_Selected;
        if (hasFocus())
            option.state |= QStyle::State_HasFocus;
    }
    if (isActiveWindow())
        option.state |= QStyle::State_Active;
    if (i == hover_)
        option.state |= QStyle::State_MouseOver;
    // Lets the style join a tab to its selected neighbour: with current_ = 2, tab 3 has the
    // selected one before it and tab 1 has it after.
    option.selectedPosition = i - 1 == current_   ? QStyleOptionTab::PreviousIsSelected
                              : i + 1 == current_ ? QStyleOptionTab::NextIsSelected
                                                  : QStyleOptionTab::NotAdjacent;
    option.position = n == 1       ? QStyleOptionTab::OnlyOneTab
                      : i == 0     ? QStyleOptionTab::Beginning
                      : i == n - 1 ? QStyleOptionTab::End
                                   : QStyleOptionTab::Middle;
}

int TabSheet::tabAt(const QPoint& pos) const
{
    layOut();
    // A cut tab's rectangle reaches under the arrows; a point there belongs to no tab.
    if (!tabArea_.contains(pos))
        return -1;
    for (const Shown& s : shown_)
        if (s.rect.contains(pos))
            return s.index;
    return -1;
}

QSize TabSheet::sizeHint() const
{
    return {tabHeight() * 10, tabHeight() * 6};
}

QSize TabSheet::minimumSizeHint() const
{
    // Room for both arrows and a strip one tab height wide between them.
    const int button = style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this);
    return {2 * button + tabHeight(), 2 * tabHeight()};
}

void TabSheet::paintEvent(QPaintEvent* /*event*/)
{
    layOut();
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame frame;
    initFrame(frame);
    frame.rect = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &frame, this);
    frame.tabBarRect = barRect();
    frame.selectedTabRect = tabRect(current_);
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, frame);

    // The current tab last, over its neighbours.
    painter.setClipRect(tabArea_);
    // Points into shown_, which must not be laid out anew before the tab is painted below.
    const Shown* selected = nullptr;
    for (const Shown& s : shown_) {
        if (s.index == current_) {
            selected = &s;
            continue;
        }
        QStyleOptionTab option;
        initTab(option, s);
        painter.drawControl(QStyle::CE_TabBarTab, option);
    }
    if (selected) {
        QStyleOptionTab option;
        initTab(option, *selected);
        painter.drawControl(QStyle::CE_TabBarTab, option);
    }
}

void TabSheet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A narrower bar could push the current tab out of view.
    showCurrent_ = true;
    relayout();
}

void TabSheet::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Forgotten before the layout is asked for, as the bar's height is worked out from it;
        // both size hints depend on it too, hence updateGeometry().
        tabHeight_ = 0;
        relayout();
        updateGeometry();
    }
}

void TabSheet::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const int index = tabAt(event->position().toPoint());
    if (index >= 0)
        setCurrentIndex(index);
}

void TabSheet::mouseMoveEvent(QMouseEvent* event)
{
    const int index = tabAt(event->position().toPoint());
    // Repaints when the pointer passes to another tab, not at each move within one.
    if (index != hover_) {
        hover_ = index;
        update(tabArea_);
    }
    QWidget::mouseMoveEvent(event);
}

void TabSheet::leaveEvent(QEvent* event)
{
    hover_ = -1;
    update(tabArea_);
    QWidget::leaveEvent(event);
}

void TabSheet::wheelEvent(QWheelEvent* event)
{
    // The wheel scrolls the bar; choosing a tab stays the user's click.
    const QPoint delta = event->angleDelta();
    // Fine wheels and touchpads send parts of a step, which add up here. With 120 to a step, three
    // turns of 50 make 150: one tab, and 30 kept. Division and remainder both round toward zero,
    // so the other direction works alike.
    wheel_ += std::abs(delta.y()) > std::abs(delta.x()) ? delta.y() : delta.x();
    const int tabs = wheel_ / QWheelEvent::DefaultDeltasPerStep;
    wheel_ %= QWheelEvent::DefaultDeltasPerStep;
    // A positive delta, the wheel turned away from the user, goes toward the first tab, hence the
    // minus.
    if (tabs != 0)
        scrollBy(-tabs);
}

void TabSheet::keyPressEvent(QKeyEvent* event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    const int key = event->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        // Stops at the ends: setCurrentIndex() refuses -1 and count(), and so also covers a sheet
        // without tabs.
        setCurrentIndex(current_ + (key == Qt::Key_Left ? -1 : 1));
    } else if (control && (key == Qt::Key_Tab || key == Qt::Key_Backtab) && count() > 1) {
        // As a tab widget: the next or the previous tab, round the bar.
        const bool back = key == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        // Going back adds count() - 1 so that the remainder is not negative: of five tabs, from 0
        // back is (0 + 4) % 5 = 4, and from 4 forward is 5 % 5 = 0.
        setCurrentIndex((current_ + (back ? count() - 1 : 1)) % count());
    } else {
        event->ignore();
    }
}
