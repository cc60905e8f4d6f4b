// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/record.h"
#include "reports/report_registry.h"
#include "runtime/report_engine.h"

#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <span>

// One text on a label: the record field it prints, how many characters at
// most, where (inches inside the cell; a zero size is the text's own size),
// and how.
struct LabelControl
{
    int field; // Record::Field
    int characters;
    QRectF rect;
    bool title = false;  // bold italic
    bool ownFont = true; // false: the report's default font
    bool right = false;  // right-aligned
};

// A label or card stock: the page set-up, one cell and what is printed on it.
struct LabelSheet
{
    const char* procedure; // AVERY5160 ...
    QPageLayout::Orientation orientation;
    QRectF area;      // detail area, inches
    QSizeF cell;      // label cell, inches
    QPointF offset{}; // where the content sits inside the cell
    qreal fontSize;
    std::span<const LabelControl> controls; // in control order
};

// The seven stocks.
std::span<const LabelSheet> labelSheets();
// The stock of a procedure, or nullptr.
const LabelSheet* labelSheet(const QString& name);

rt::ReportLayout labelLayout(const LabelSheet& sheet);
// How many cells the engine places on one sheet.
int labelsAcross(const LabelSheet& sheet);
int labelRows(const LabelSheet& sheet);
inline int labelsPerSheet(const LabelSheet& sheet)
{
    return labelsAcross(sheet) * labelRows(sheet);
}

// The label of one record: each text cut to its characters and clipped at
// its control's edge (a text of its own size at the cell's right edge).
rt::Band labelBand(const LabelSheet& sheet, const Record& record);
// A cell left empty.
rt::Band emptyLabel(const LabelSheet& sheet);

namespace rpt {

// A label sheet run: every live entry in title order, one label each. The
// first `skip` cells of the first sheet stay empty, for a sheet partly used.
class LabelReport final : public ReportProcedure
{
public:
    explicit LabelReport(const LabelSheet& sheet, int skip = 0) : sheet_(sheet), skip_(skip) {}

    rt::ReportLayout layout() const override { return labelLayout(sheet_); }
    QString orderKey() const override { return QStringLiteral("TITLEKEYKEY"); }
    Filter filter() const override { return liveEntries(); }
    void printDetail(rt::ReportEngine& REPORT, const Record& record) override;

private:
    const LabelSheet& sheet_;
    int skip_;
};

// A run over the sheet; qdz may give "--skip N".
MakeReport labelRun(const LabelSheet& sheet);

} // namespace rpt
