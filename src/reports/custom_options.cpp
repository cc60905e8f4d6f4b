// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/custom_options.h"

#include "data/captions.h"
#include "data/collection.h"
#include "preview/preview_icons.h"
#include "reports/custom_fields.h"
#include "reports/custom_report.h"
#include "reports/report_windows.h"
#include "runtime/dialog_units.h"
#include "runtime/interaction.h"
#include "runtime/text.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QStyle>

namespace {

// Builds and runs the modal window that collects the printed fields, the sort field and the value
// range, then starts the custom report. The choices live outside the window: check boxes write
// through their field's pointer as they are toggled, while the combo boxes are copied to
// CUSTOMKEY, RANGELOW and RANGEHIGH when Print is pressed. CUSTOMOPTIONS clears the range and
// CANCELPRINT before it opens the window, and returns CANCELPRINT afterwards. CUSTOMREPORT2 takes
// its input from those shared choices, so they must be stored before it is called.
const QString windowCaption = QStringLiteral("Set Custom Report Options");

// Sizes and positions here are dialog units, turned into pixels by rt::DialogUnits. A combo box at
// x 170 with this box width ends at 300, inside the window's 320.
constexpr double windowWidth = 320;
constexpr double windowHeight = 215;
constexpr double boxWidth = 130;
constexpr double buttonWidth = 40;
constexpr double buttonHeight = 14;

// Check boxes by the field they choose, in tab order: the left column, then
// the right one, then the two long texts below it.
struct ChoicePlace
{
    // Must be a field that customFields() lists, because choiceOf has no answer for another one.
    int field; // Record::Field
    double x;
    double y;
};
using R = Record;
// Rows stand 15 units apart. The right column stops at 125 and resumes at 170, and that gap sets
// the two long texts apart from the fields above them.
constexpr ChoicePlace choicePlaces[] = {
    {.field = R::TITLE_FIELD, .x = 15, .y = 50},
    {.field = R::ARTIST_FIELD, .x = 15, .y = 65},
    {.field = R::LOCATION_FIELD, .x = 15, .y = 80},
    {.field = R::MEDIA_FIELD, .x = 15, .y = 95},
    {.field = R::CATEGORY_FIELD, .x = 15, .y = 110},
    {.field = R::RATING_FIELD, .x = 15, .y = 125},
    {.field = R::LENTTO_FIELD, .x = 15, .y = 140},
    {.field = R::LABEL_FIELD, .x = 15, .y = 155},
    {.field = R::CONDITION_FIELD, .x = 15, .y = 170},
    {.field = R::PRODUCER_FIELD, .x = 15, .y = 185},
    {.field = R::LENGTH_FIELD, .x = 80, .y = 50},
    {.field = R::VALUE_FIELD, .x = 80, .y = 65},
    {.field = R::COPYDATE_FIELD, .x = 80, .y = 80},
    {.field = R::ENGINEER_FIELD, .x = 80, .y = 95},
    {.field = R::CUSTOM1_FIELD, .x = 80, .y = 110},
    {.field = R::CUSTOM2_FIELD, .x = 80, .y = 125},
    {.field = R::CONTENTS_FIELD, .x = 80, .y = 170},
    {.field = R::SONGS_FIELD, .x = 80, .y = 185},
};

QFont windowFont(qreal pointSize, bool bold)
{
    QFont f = rt::DialogUnits::windowFont(QStringLiteral("MS Sans Serif"), pointSize);
    f.setBold(bold);
    return f;
}

// A negative width or height stands for the control's natural size, so comboBox can fix the width
// at 130 and leave the height to the style.
void put(QWidget* control, const rt::DialogUnits& units, double x, double y, double width = -1,
         double height = -1)
{
    // The size hint is measured now, so the text and font must be set before the control is put in
    // place; a later font change would not resize it.
    const QSize natural = control->sizeHint();
    control->setGeometry(units.xPixels(x), units.yPixels(y),
                         width < 0 ? natural.width() : units.xPixels(width),
                         height < 0 ? natural.height() : units.yPixels(height));
}

QLabel* text(QWidget* window, const rt::DialogUnits& units, const QString& value, double x,
             double y, const QFont& font, const QColor& colour = QColor())
{
    auto* label = new QLabel(value, window);
    // Without this, QLabel guesses the format and could read a text holding tags as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    if (colour.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    }
    put(label, units, x, y);
    return label;
}

QComboBox* comboBox(QWidget* window, const rt::DialogUnits& units, const QString& name, double x,
                    double y, int maxLength)
{
    auto* box = new QComboBox(window);
    box->setObjectName(name);
    box->setEditable(true);
    // Otherwise Enter would add the typed text to the list, and for the range boxes that list is
    // shared.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->lineEdit()->setMaxLength(maxLength);
    // A picked entry is taken as typed: no completion of what the user types.
    box->setCompleter(nullptr);
    put(box, units, x, y, boxWidth);
    return box;
}

// The sort-by captions: those of FIELDQUEUE that name a field with a key.
QStringList sortCaptions()
{
    QStringList out;
    for (const FieldQueueEntry& e : FIELDQUEUE.rows()) {
        const QString caption = rt::trimRight(e.FIELD);
        // Only neighbours are compared, so this relies on equal captions standing together in
        // FIELDQUEUE: A, A, B gives A, B, but A, B, A would keep all three.
        if (sortField(caption) && (out.isEmpty() || out.last() != caption))
            out << caption;
    }
    return out;
}

const CustomField& choiceOf(int field)
{
    for (const CustomField& f : customFields()) {
        if (f.field == field)
            return f;
    }
    // Reaching this point is undefined behaviour. A field added to choicePlaces therefore needs
    // its entry in customFields() as well.
    Q_UNREACHABLE();
}

} // namespace

// Returns a reference to one function-local object, so assigning to the result changes what later
// presses of Print run. It must hold a callable, as calling an empty std::function throws.
std::function<void()>& CustomOptions::reportProcedure()
{
    static std::function<void()> procedure = [] { CUSTOMREPORT2(); };
    return procedure;
}

CustomOptions::CustomOptions(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CUSTOMOPTIONS"));
    setWindowTitle(windowCaption);
    setWindowIcon(QIcon(QStringLiteral(":/icons/quirlane.ico")));
    // Set before the units are made, because they are computed from the window's font.
    setFont(rt::DialogUnits::windowFont());
    const rt::DialogUnits units(font());
    setFixedSize(units.toPixels(QSizeF(windowWidth, windowHeight)));

    text(this, units, QStringLiteral("Select Options for Printing"), 80, 5, windowFont(14, true),
         Qt::darkBlue);
    text(this, units, QStringLiteral("Select Fields to print:"), 15, 33, windowFont(8, true),
         Qt::darkBlue);

    // The boxes are created in table order, and Qt's default tab order follows creation order.
    for (const ChoicePlace& p : choicePlaces) {
        const CustomField& field = choiceOf(p.field);
        const bool captioned = field.caption > 0;
        // A positive caption number marks a short field, whose text is cut to that caption's width
        // and whose object name comes from the number, such as FIELD8 for 8. The others show their
        // text whole and are named after the field.
        auto* box = new QCheckBox(
            captioned ? rt::cutToWidth(customCaption(field), captionWidth(field.caption))
                      : customCaption(field),
            this);
        box->setObjectName(captioned ? QStringLiteral("FIELD%1").arg(field.caption)
                                     : QString::fromLatin1(field.name));
        if (captioned)
            box->setFont(windowFont(8, true));
        // Set before the signal is connected, so that showing the stored choice does not write it
        // back.
        box->setChecked(*field.choice != 0);
        quint8* choice = field.choice;
        // A tick is stored at once, so Cancel does not bring back the earlier choices. The pointer
        // is captured by value because the loop's own variables are gone when the signal comes.
        connect(box, &QCheckBox::toggled, this, [choice](bool on) { *choice = on ? 1 : 0; });
        put(box, units, p.x, p.y);
    }

    text(this, units, QStringLiteral("Sort By:"), 170, 33, font());
    sortBy_ = comboBox(this, units, QStringLiteral("CUSTOMKEY"), 170, 45, customKeyWidth);
    sortBy_->addItems(sortCaptions());
    // Must follow addItems: filling an empty combo box selects its first item, which would replace
    // the stored sort text.
    sortBy_->setEditText(CUSTOMKEY);

    text(this, units, QStringLiteral("Select printing Range"), 170, 70, windowFont(8, true),
         Qt::darkBlue);
    text(this, units, QStringLiteral("Print from:"), 170, 88, font());
    rangeLow_ = comboBox(this, units, QStringLiteral("RANGELOW"), 170, 100, rangeWidth);
    text(this, units, QStringLiteral("To:"), 170, 118, font());
    rangeHigh_ = comboBox(this, units, QStringLiteral("RANGEHIGH"), 170, 130, rangeWidth);
    // Both offer the same values: one list behind the two boxes.
    auto* values = new QStringListModel(this);
    // The model belongs to the window, so neither box deletes it. It starts empty and is filled by
    // rebuildRanges. The edit texts are set after it because changing the model resets the current
    // item.
    rangeLow_->setModel(values);
    rangeHigh_->setModel(values);
    rangeLow_->setEditText(RANGELOW);
    rangeHigh_->setEditText(RANGEHIGH);

    auto* print = new QPushButton(PREVIEW::printIcon(), QStringLiteral("Print"), this);
    print->setObjectName(QStringLiteral("PRINT2"));
    put(print, units, 180, 165, buttonWidth, buttonHeight);
    auto* cancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                   QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CANCEL"));
    put(cancel, units, 250, 165, buttonWidth, buttonHeight);
    for (QPushButton* b : {print, cancel})
        b->setAutoDefault(false);
    connect(print, &QPushButton::clicked, this, &CustomOptions::takePrint);
    connect(cancel, &QPushButton::clicked, this, &CustomOptions::takeCancel);

    // Every event of the sort-by box rebuilds the range list: a choice from
    // its list, a text completed, the focus arriving.
    connect(sortBy_, &QComboBox::textActivated, this, &CustomOptions::rebuildRanges);
    connect(sortBy_->lineEdit(), &QLineEdit::editingFinished, this, &CustomOptions::rebuildRanges);
    sortBy_->installEventFilter(this);
}

bool CustomOptions::eventFilter(QObject* watched, QEvent* event)
{
    // Focus that returns when a popup closes is left out, since a choice from the list already
    // arrives through textActivated. The event is then passed on, so the box still handles its
    // focus.
    if (watched == sortBy_ && event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        rebuildRanges();
    return QDialog::eventFilter(watched, event);
}

void CustomOptions::run()
{
    exec();
}

// Stores the sort text in CUSTOMKEY, rebuilds CUSTOMQUEUE for it and offers the queue's keys in
// both range boxes. CUSTOMKEY therefore changes before Print is pressed, and stays changed after
// Cancel.
void CustomOptions::rebuildRanges()
{
    CUSTOMKEY = rt::trimRight(rt::cutToWidth(sortBy_->currentText(), customKeyWidth));
    rebuildCustomQueue(TESSARY, CUSTOMKEY);
    QStringList values;
    values.reserve(CUSTOMQUEUE.records());
    for (const CustomQueueEntry& e : CUSTOMQUEUE.rows())
        values << e.QUEUEKEY;
    // Replacing the list must not replace what the user typed.
    const QString low = rangeLow_->currentText();
    const QString high = rangeHigh_->currentText();
    // The cast holds because the constructor gives both boxes this one QStringListModel; filling
    // it once updates both.
    auto* model = static_cast<QStringListModel*>(rangeLow_->model());
    model->setStringList(values);
    // Clearing the current item also clears the edit text, so the saved texts go back last. A
    // typed M survives even when the new list has no M.
    rangeLow_->setCurrentIndex(-1);
    rangeHigh_->setCurrentIndex(-1);
    rangeLow_->setEditText(low);
    rangeHigh_->setEditText(high);
}

void CustomOptions::acceptBoxes()
{
    // Trailing blanks are dropped after the cut, so a text of blanks alone is stored as empty.
    CUSTOMKEY = rt::trimRight(rt::cutToWidth(sortBy_->currentText(), customKeyWidth));
    RANGELOW = rt::trimRight(rt::cutToWidth(rangeLow_->currentText(), rangeWidth));
    RANGEHIGH = rt::trimRight(rt::cutToWidth(rangeHigh_->currentText(), rangeWidth));
}

void CustomOptions::takePrint()
{
    acceptBoxes();
    // The window stays open on a sort text that names no sortable field, and the cursor goes to
    // the box that needs correcting.
    if (!sortField(CUSTOMKEY)) {
        rt::message(QStringLiteral("Choose the field to sort by in the Sort By box, then press "
                                   "Print."),
                    windowCaption, rt::Icon::Exclamation);
        sortBy_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The report procedure runs while the window is still open; the window closes only once it
    // returns. CANCELPRINT keeps the 0 set by CUSTOMOPTIONS.
    reportProcedure()();
    accept();
}

void CustomOptions::takeCancel()
{
    CANCELPRINT = 1;
    // Calls done() and not reject(), because reject() is overridden to come here and the two would
    // call each other without end.
    done(QDialog::Rejected);
}

// QDialog sends both Escape and the title bar's close button through here, so they set CANCELPRINT
// too.
void CustomOptions::reject()
{
    takeCancel();
}

int CUSTOMOPTIONS()
{
    // These resets come before the window is made, since its constructor copies the range into the
    // boxes. CUSTOMKEY and the ticked fields carry over from the previous use.
    CANCELPRINT = 0;
    RANGELOW.clear();
    RANGEHIGH.clear();
    CustomOptions window(QApplication::activeWindow());
    window.run();
    return CANCELPRINT;
}

void CUSTOMREPORT2()
{
    // Checked again because this function can be called without the window. The response is set so
    // that a caller does not read the result of an earlier request.
    if (!sortField(CUSTOMKEY)) {
        GLOBALRESPONSE = RequestCancelled;
        return;
    }
    rpt::CustomReport report;
    rpt::runReport(report, QApplication::activeWindow());
}
