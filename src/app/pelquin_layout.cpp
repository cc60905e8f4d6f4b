// SPDX-License-Identifier: GPL-3.0-or-later
// RESOLUTION: the layout stretched by K = W / designWidth from its base table, and
// the size the window opens at.
#include "app/pelquin.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>

namespace {

struct BasePlace
{
    const char16_t* name;
    double x, y, w, h; // -1: left as it is
};

// Base positions of the stretched layout. The tool buttons and the letters
// are computed below (whole(205) + 25 n, 19 + 13 (n - 1)).
const BasePlace baseTable[] = {
    {u"SHEET", 3, 3, 417, 249},         {u"ADDPIC", 207, 42, -1, -1},
    {u"COPYPIC", 230, 42, -1, -1},      {u"DELETEPIC", 254, 42, -1, -1},
    {u"SAVEPIC", 281, 42, -1, -1},      {u"UNDOPIC", 305, 42, -1, -1},
    {u"FINDPIC", 332, 42, -1, -1},      {u"REVIEWPIC", 352, 42, -1, -1},
    {u"CASTPIC", 379, 42, -1, -1},      {u"FILMLIST", 9, 21, 185, 150},
    {u"PANELUSE", 199, 58, 213, 173},   {u"IMAGE", 130, 175, -1, -1},
    {u"LISTBYSTARS", 15, 180, -1, -1},  {u"TOTMOV", 15, 195, -1, -1},
    {u"TOTALENTRIES", 80, 195, -1, -1}, {u"IMAGEBUTTON", 15, 210, -1, -1},
    {u"ADDBUTTON", 70, 210, -1, -1},
};

const char16_t* const toolButtons[] = {u"NEW",  u"DUPLICATE", u"DELETE",  u"SAVE",
                                       u"UNDO", u"FIND",      u"COMMENT", u"SONGSWINDOW"};
const char16_t* const toolLabels[] = {u"ADDPIC",  u"COPYPIC", u"DELETEPIC", u"SAVEPIC",
                                      u"UNDOPIC", u"FINDPIC", u"REVIEWPIC", u"CASTPIC"};
// Room left between controls that natural sizes would run together.
constexpr double gap = 2;

struct BaseGridRow
{
    const char16_t* caption;
    const char16_t* entry;
    double captionX, entryX, y, width;
};

const BaseGridRow baseGrid[] = {
    {u"FC1", u"MOV:TITLE", 203, 239, 63, 150},      {u"FC2", u"MOV:CATEGORY", 203, 239, 80, 100},
    {u"FC3", u"MOV:ARTIST", 203, 239, 96, 70},      {u"FC6", u"MOV:RATING", 317, 355, 96, 50},
    {u"FC4", u"MOV:LOCATION", 203, 239, 113, 70},   {u"FC7", u"MOV:LENGTH", 317, 355, 113, 50},
    {u"FC5", u"MOV:MEDIA", 203, 239, 130, 70},      {u"FC8", u"MOV:VALUE", 317, 355, 130, 50},
    {u"FC9", u"MOV:LABEL", 203, 239, 147, 70},      {u"FC10", u"MOV:COPYDATE", 317, 375, 147, 30},
    {u"FC11", u"MOV:ENGINEER", 203, 239, 164, 70},  {u"FC17", u"MOV:CUSTOM1", 317, 355, 164, 50},
    {u"FC12", u"MOV:PRODUCER", 203, 239, 181, 70},  {u"FC18", u"MOV:CUSTOM2", 317, 355, 181, 50},
    {u"FC13", u"MOV:CONDITION", 203, 239, 198, 70}, {u"FC14", u"MOV:BUYPRICE", 317, 355, 198, 50},
    {u"FC15", u"MOV:LENTTO", 203, 239, 214, 70},    {u"FC16", u"MOV:LENDDATE", 317, 355, 214, 50},
};
constexpr double baseEntryHeight = 12;

} // namespace

int PELQUIN::widthUnits() const
{
    return qRound(units_.xUnits(width()));
}

// K to three places, a fourth digit of 5 or more raising the third.
int PELQUIN::scaleFactor(int w)
{
    return (w * 10000 / designWidth + 5) / 10;
}

void PELQUIN::place(const QString& name, const QRectF& rect)
{
    Placed& placed = placed_[name];
    placed.current = rect;
    placed.widget->setGeometry(units_.toPixels(rect));
}

void PELQUIN::applyDesignLayout()
{
    for (auto it = placed_.begin(); it != placed_.end(); ++it) {
        QRectF rect = it->design;
        if (it.key() == u"IMAGE")
            rect.setSize(it->current.size()); // sized by the picture
        place(it.key(), rect);
    }
}

void PELQUIN::applyScaledLayout(int kMilli)
{
    KMILLI = kMilli;
    const double k = kMilli / 1000.0;
    // whole(b): the whole-number part of b * K, cut by the integer division.
    auto whole = [kMilli](int b) {
        const int cut = b * kMilli / 1000;
        return double(cut);
    };
    auto scaled = [&](const QString& name, double x, double y, double w, double h) {
        const Placed& placed = placed_[name];
        QRectF rect = placed.design;
        if (name == u"IMAGE")
            rect.setSize(placed.current.size());
        if (x >= 0)
            rect.moveLeft(x);
        if (y >= 0)
            rect.moveTop(y);
        if (w >= 0)
            rect.setWidth(w);
        if (h >= 0)
            rect.setHeight(h);
        place(name, rect);
    };
    auto times = [k](double v) { return v < 0 ? -1.0 : v * k; };

    applyDesignLayout();
    for (const BasePlace& row : baseTable)
        scaled(QString::fromUtf16(row.name), times(row.x), times(row.y), times(row.w),
               times(row.h));
    for (int n = 0; n < 8; ++n)
        scaled(QString::fromUtf16(toolButtons[n]), whole(205) + 25 * n * k, whole(22), -1, -1);
    for (int n = 1; n <= 26; ++n) {
        const QChar letter(u'A' + n - 1);
        scaled(letter == u'K' ? QStringLiteral("KA") : QString(letter), (19 + 13 * (n - 1)) * k,
               235 * k, -1, -1);
    }
    for (const BaseGridRow& row : baseGrid) {
        scaled(QString::fromUtf16(row.caption), row.captionX * k, (row.y + 2) * k, -1,
               baseEntryHeight * k);
        scaled(QString::fromUtf16(row.entry), row.entryX * k, row.y * k, row.width * k,
               baseEntryHeight * k);
    }
    separateControls();
    fitPicture();
}

// Fonts do not scale: where the natural sizes of texts and buttons would run
// them together, they move apart.
void PELQUIN::separateControls()
{
    auto rect = [this](const char16_t* name) { return placed_[QString::fromUtf16(name)].current; };
    // Each tool label centred under its button, pushed right of the one before.
    double free = 0;
    for (int n = 0; n < 8; ++n) {
        const QRectF button = rect(toolButtons[n]);
        QRectF label = rect(toolLabels[n]);
        label.moveLeft(std::max(button.center().x() - label.width() / 2, free));
        label.moveTop(std::max(label.top(), button.bottom()));
        place(QString::fromUtf16(toolLabels[n]), label);
        free = label.right() + gap;
    }
    // The total after its caption, the picture buttons side by side, the
    // picture after them.
    auto after = [&](const char16_t* first, const char16_t* second) {
        QRectF r = rect(second);
        r.moveLeft(std::max(r.left(), rect(first).right() + gap));
        place(QString::fromUtf16(second), r);
    };
    after(u"TOTMOV", u"TOTALENTRIES");
    after(u"IMAGEBUTTON", u"ADDBUTTON");
    after(u"ADDBUTTON", u"IMAGE");
}

void PELQUIN::RESOLUTION()
{
    applyScaledLayout(scaleFactor(widthUnits()));
}

// K for the window as it is: the larger layout that fits both its width and
// its height, never below the design.
int PELQUIN::fittingFactor() const
{
    const double heightUnits = units_.yUnits(height() - menuBar()->sizeHint().height());
    const int byHeight = int(heightUnits * 1000 / designHeight);
    return std::max(1000, std::min(scaleFactor(widthUnits()), byHeight));
}

QSize PELQUIN::designSize() const
{
    return {units_.xPixels(designWidth),
            menuBar()->sizeHint().height() + units_.yPixels(designHeight)};
}

void PELQUIN::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The layout follows the window, scaled to fit its width and its height.
    if (started_)
        applyScaledLayout(fittingFactor());
}

QSize PELQUIN::fittingSize() const
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int menu = menuBar()->sizeHint().height();
    // Room for the window frame.
    const double widthRoom = units_.xUnits(available.width() - 16);
    const double heightRoom = units_.yUnits(available.height() - menu - 48);
    double k = std::min(widthRoom / designWidth, heightRoom / designHeight);
    k = std::max(k, 1.0);
    const int w = int(designWidth * k);
    return {units_.xPixels(w), menu + units_.yPixels(designHeight * k)};
}
