// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/label_sheets.h"

#include "runtime/text.h"

#include <cmath>

namespace {

using R = Record;
// Describes each label sheet as data and derives everything else from it: the page layout, the
// number of labels across and down, and the band printed for a record. labelSheet finds a sheet by
// name, and labelRun checks the options and makes a LabelReport for it. That report first prints
// the skipped places as empty labels, then one label per record. Sizes are in inches, and a
// control's position counts from the corner of its own label, so a new sheet needs table entries
// and no new code.
constexpr auto portrait = QPageLayout::Portrait;
constexpr auto landscape = QPageLayout::Landscape;

// The engine's tolerance for inch figures, in inches (0.01 point).
constexpr qreal tolerance = 0.01 / 72.0;

// Limits on the characters taken from a field before it is placed; the control's box limits the
// printed width separately.
constexpr int titleCharacters = 45;
constexpr int lineCharacters = 80;

// Boxes must stay inside the sheet's cell. The widest here ends at 0.073 + 2.490 = 2.563 of 2.802.
// The length control has ownFont off, so it keeps the default font in its tiny box and not the
// sheet's size.
const LabelControl address5160[] = {
    {.field = R::LENGTH_FIELD,
     .characters = 15,
     .rect = {0.078, 0.029, 0.085, 0.012},
     .ownFont = false},
    {.field = R::TITLE_FIELD,
     .characters = titleCharacters,
     .rect = {0.073, 0.135, 2.458, 0.198},
     .title = true},
    {.field = R::ARTIST_FIELD, .characters = lineCharacters, .rect = {0.073, 0.365, 2.490, 0.198}},
    {.field = R::LOCATION_FIELD,
     .characters = lineCharacters,
     .rect = {0.073, 0.698, 2.490, 0.198}},
};
const LabelControl cassette5198[] = {
    {.field = R::LENGTH_FIELD,
     .characters = 15,
     .rect = {0.078, 0.029, 0.085, 0.012},
     .ownFont = false},
    {.field = R::TITLE_FIELD,
     .characters = titleCharacters,
     .rect = {0.073, 0.135, 3.323, 0.198},
     .title = true},
    {.field = R::ARTIST_FIELD, .characters = lineCharacters, .rect = {0.073, 0.396, 3.313, 0.198}},
    {.field = R::LOCATION_FIELD,
     .characters = lineCharacters,
     .rect = {0.073, 1.354, 3.302, 0.198}},
};
// The order of entries does not set the order on the label. The location comes first here but
// prints lowest, as its y of 1.563 says.
const LabelControl business5371[] = {
    {.field = R::LOCATION_FIELD,
     .characters = lineCharacters,
     .rect = {0.219, 1.563, 3.010, 0.198}},
    {.field = R::TITLE_FIELD,
     .characters = titleCharacters,
     .rect = {0.219, 0.385, 3.010, 0.198},
     .title = true},
    {.field = R::ARTIST_FIELD, .characters = lineCharacters, .rect = {0.219, 0.760, 3.052, 0.198}},
};
// The title's size of zero asks labelBand to give it the rest of the cell.
const LabelControl diskette5196[] = {
    {.field = R::LOCATION_FIELD,
     .characters = lineCharacters,
     .rect = {0.125, 2.458, 2.500, 0.198}},
    {.field = R::TITLE_FIELD,
     .characters = titleCharacters,
     .rect = {0.125, 0.896, 0, 0},
     .title = true},
    {.field = R::ARTIST_FIELD, .characters = lineCharacters, .rect = {0.125, 1.406, 2.510, 0.198}},
};
// The length is right-aligned and ends at 0.781 + 2.083 = 2.864, near the right edges of the other
// two boxes at 2.875. It may use 25 characters, where the address and cassette labels allow 15.
const LabelControl folder5066[] = {
    {.field = R::ARTIST_FIELD, .characters = lineCharacters, .rect = {0.208, 0.188, 2.667, 0.188}},
    {.field = R::TITLE_FIELD,
     .characters = titleCharacters,
     .rect = {0.198, 0.031, 2.677, 0.177},
     .title = true},
    {.field = R::LENGTH_FIELD,
     .characters = 25,
     .rect = {0.781, 0.344, 2.083, 0.188},
     .right = true},
};
const LabelControl note5315[] = {
    {.field = R::TITLE_FIELD,
     .characters = titleCharacters,
     .rect = {0.302, 0.302, 3.708, 0.177},
     .title = true},
    {.field = R::ARTIST_FIELD, .characters = lineCharacters, .rect = {0.302, 0.604, 4.469, 0.208}},
    {.field = R::LOCATION_FIELD,
     .characters = lineCharacters,
     .rect = {0.302, 0.896, 4.479, 0.208}},
};
// The cell is only 0.500 high and the artist's box already ends at 0.469, so a third line would
// not fit.
const LabelControl return5167[] = {
    {.field = R::ARTIST_FIELD, .characters = lineCharacters, .rect = {0.083, 0.281, 1.573, 0.188}},
    {.field = R::TITLE_FIELD,
     .characters = titleCharacters,
     .rect = {0.073, 0.073, 1.583, 0.177},
     .title = true},
};

// Each area gives left, top, width and height. Its left and top place the first label, and the
// cell size sets the step to the next one. The control arrays have static lifetime, so the sheets
// can refer to them throughout.
const LabelSheet sheets[] = {
    {.procedure = "AVERY5160",
     .orientation = portrait,
     .area = {0.150, 0.500, 8.5, 11.0},
     .cell = {2.802, 1.000},
     .fontSize = 9,
     .controls = address5160},
    {.procedure = "AUDIOCASSETTE5198",
     .orientation = portrait,
     .area = {0.500, 0.500, 8.5, 11.0},
     .cell = {4.000, 1.667},
     .fontSize = 9,
     .controls = cassette5198},
    {.procedure = "BUSINESSCARDS5371",
     .orientation = portrait,
     .area = {0.750, 0.500, 8.5, 11.0},
     .cell = {3.500, 2.000},
     .offset = {0.010, 0.010},
     .fontSize = 9,
     .controls = business5371},
    {.procedure = "DISKETTE5196",
     .orientation = portrait,
     .area = {0.130, 0.500, 8.5, 11.0},
     .cell = {2.750, 3.000},
     .offset = {0.010, 0.010},
     .fontSize = 9,
     .controls = diskette5196},
    {.procedure = "FILEFOLDER5066",
     .orientation = portrait,
     .area = {0.750, 0.670, 8.5, 11.0},
     .cell = {4.000, 0.667},
     .fontSize = 8,
     .controls = folder5066},
    {.procedure = "NOTECARD5315",
     .orientation = landscape,
     .area = {0.250, 0.250, 8.5, 11.0},
     .cell = {5.500, 4.250},
     .offset = {0.021, 0},
     .fontSize = 10,
     .controls = note5315},
    {.procedure = "RETURNADDRESS5167",
     .orientation = portrait,
     .area = {0.280, 0.500, 8.5, 11.0},
     .cell = {2.063, 0.500},
     .fontSize = 8,
     .controls = return5167},
};

// How many of `size` fit in `room`, the engine's tolerance allowed.
int fitting(qreal room, qreal size)
{
    // The tolerance keeps a rounding error from losing a label: a room of 7.9999 with a size of
    // 2.000 gives 4, not 3. A size of zero or less gives 0 and avoids the division; both callers
    // raise that to 1.
    return size > 0 ? static_cast<int>(std::floor((room + tolerance) / size)) : 0;
}

} // namespace

std::span<const LabelSheet> labelSheets()
{
    // The view stays valid because the table is never destroyed while the program runs. The same
    // holds for the pointer that labelSheet returns.
    return sheets;
}

const LabelSheet* labelSheet(const QString& name)
{
    for (const LabelSheet& s : sheets) {
        // Letter case is ignored, but the whole name must match. An unknown name gives null, which
        // the caller has to check.
        if (name.compare(QLatin1String(s.procedure), Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

rt::ReportLayout labelLayout(const LabelSheet& sheet)
{
    rt::ReportLayout layout;
    layout.orientation = sheet.orientation;
    layout.area = sheet.area;
    return layout;
}

int labelsAcross(const LabelSheet& sheet)
{
    // For AVERY5160, 8.5 / 2.802 is just over 3, so three labels stand side by side. A cell wider
    // than the area still counts as one.
    return std::max(1, fitting(sheet.area.width(), sheet.cell.width()));
}

int labelRows(const LabelSheet& sheet)
{
    // Rows below the paper's edge are not placed: the engine ends the page.
    const qreal bottom = std::min(sheet.area.bottom(), labelLayout(sheet).paperSize().height());
    // On paper 11 inches high, AVERY5160 has its area's bottom at 11.5 cut back to 11. That leaves
    // 10.5 inches for cells 1.000 high, so ten rows.
    return std::max(1, fitting(bottom - sheet.area.top(), sheet.cell.height()));
}

rt::Band labelBand(const LabelSheet& sheet, const Record& record)
{
    // Starting from the empty label gives printed and skipped labels the same size and offset,
    // which keeps them on one grid.
    rt::Band band = emptyLabel(sheet);
    for (const LabelControl& c : sheet.controls) {
        rt::ReportFont font;
        // With ownFont off, the default ReportFont stays as it is. Otherwise the sheet's size
        // applies, and the title alone is bold and italic.
        if (c.ownFont) {
            font.pointSize = sheet.fontSize;
            font.bold = c.title;
            font.italic = c.title;
        }
        QRectF rect = c.rect;
        // For the DISKETTE5196 title this gives 2.750 - 0.125 - 0.010 = 2.615 wide and 3.000 -
        // 0.896 - 0.010 = 2.094 high.
        if (rect.width() <= 0) {
            // A text of its own size stops at the cell's edges, not in the
            // next label.
            rect.setSize(sheet.cell - QSizeF(rect.x(), rect.y()) -
                         QSizeF(sheet.offset.x(), sheet.offset.y()));
        }
        // Trimmed after the cut, because a cut between words can leave a blank at the end, which
        // would shift a right-aligned text.
        const QString text = rt::trimRight(rt::cutToWidth(record.text(c.field), c.characters));
        band.text(rect, font, text, c.right ? Qt::AlignRight : Qt::AlignLeft);
    }
    return band;
}

rt::Band emptyLabel(const LabelSheet& sheet)
{
    rt::Band band;
    band.width = sheet.cell.width();
    band.height = sheet.cell.height();
    band.offset = sheet.offset;
    return band;
}

namespace rpt {

void LabelReport::printDetail(rt::ReportEngine& REPORT, const Record& record)
{
    // The member counts down to zero, so the empty labels come before the first record only. They
    // are printed from here, so a run without records prints none.
    for (; skip_ > 0; --skip_)
        REPORT.printLabel(emptyLabel(sheet_));
    REPORT.printLabel(labelBand(sheet_, record));
}

MakeReport labelRun(const LabelSheet& sheet)
{
    // The sheet is captured by reference and must outlive the returned function, as the entries of
    // the sheet table do.
    return
        [&sheet](const QStringList& options, QString& error) -> std::unique_ptr<ReportProcedure> {
            int skip = 0;
            // One less than a full sheet, so at least one label remains to print on. With 30
            // labels the highest skip is 29, and with one label per sheet only 0 is accepted.
            const int most = labelsPerSheet(sheet) - 1;
            for (qsizetype i = 0; i < options.size(); ++i) {
                if (options[i] != QLatin1String("--skip")) {
                    error = QStringLiteral("Labels take only \"--skip N\"; \"%1\" is not known")
                                .arg(options[i]);
                    return nullptr;
                }
                if (i + 1 >= options.size()) {
                    error = QStringLiteral("--skip needs the number of labels to leave empty");
                    return nullptr;
                }
                bool ok = false;
                // Moves i on to the value, and the loop's own step then goes to the next option.
                // If --skip is repeated, the last number counts. Text that is no number yields 0,
                // so ok has to be tested as well as the range.
                skip = options[++i].toInt(&ok);
                if (!ok || skip < 0 || skip > most) {
                    error = QStringLiteral("--skip takes a number of labels from 0 to %1: a sheet "
                                           "holds %2")
                                .arg(most)
                                .arg(most + 1);
                    return nullptr;
                }
            }
            return std::make_unique<LabelReport>(sheet, skip);
        };
}

} // namespace rpt
