// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/report_frame.h"

#include <QPointF>
#include <span>

namespace rpt {

// How a printed field is pictured.
enum class Picture
{
    Text,
    Currency,
    Date
};

// One printed field of a short report: where, how wide, how many characters.
struct ShortColumn
{
    int field = -1; // Record::Field; -1: none
    Picture picture = Picture::Text;
    int characters = 0;
    QPointF at;
    qreal width = 0;
};

// One member of the family of short sorted reports.
struct ShortMember
{
    const char16_t* procedure;
    int caption; // FIELDn: the title line and the sort column's heading
    const char16_t* orderKey;
    ShortColumn sort;     // row 1, left, bold
    ShortColumn right{};  // row 1, right
    int rightHeading = 0; // FIELDn over the right-hand column; 0: none
    bool twoRow = false;  // row 2: title and publisher
    qreal titleX;
    qreal captionX;
    qreal captionWidth = 0;
    QPointF boxAt;           // the heading box
    qreal headingY;          // row 1 headings (the right one of two rows sits 0.01 in higher)
    qreal leftX;             // left headings and row 2
    qreal rightX;            // right headings and row 2
    bool allRegular = false; // the sort column is not bold
    bool totals = false;     // the closing band with the sums of value and purchase price
};

std::span<const ShortMember> shortMembers();
const ShortMember* findShortMember(QStringView procedure);

// The short report of one member: its order key, filter "not deleted and the
// sort field not blank", one or two rows per entry.
class ShortReport final : public ReportProcedure
{
public:
    explicit ShortReport(const ShortMember& member) : member_(member) {}

    rt::ReportLayout layout() const override;
    rt::Band pageHeader() const override;
    rt::Band pageFooter() const override;
    QString orderKey() const override;
    Filter filter() const override;
    void printDetail(rt::ReportEngine& REPORT, const Record& record) override;
    void printClosing(rt::ReportEngine& REPORT) override;

    // The sums over the entries printed, in cents.
    qint64 totalValue() const { return totalValue_; }
    qint64 totalPrice() const { return totalPrice_; }

private:
    const ShortMember& member_;
    qint64 totalValue_ = 0;
    qint64 totalPrice_ = 0;
};

// The closing band of the value report: each label followed by its sum
// (cents), right-aligned where the declared boxes end. Label and sum never
// overlap and no digit is cut, whatever the sums.
rt::Band valueTotalsBand(const rt::ReportEngine& REPORT, qint64 totalValue, qint64 totalPrice);

} // namespace rpt
