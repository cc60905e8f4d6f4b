// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/collection_summary.h"
#include "reports/summary_report.h"
#include "tools/qdz/qdz_command.h"
#include "tools/qdz/qdz_report.h"

#include <algorithm>

namespace {

// A field of a comma-delimited line: quoted when it holds a comma, a quote
// or a line break, its quotes doubled.
QString csvField(const QString& text)
{
    // Text without any of the four characters goes out unchanged, so plain figures and captions
    // carry no quotes.
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    // Inner quotes are doubled on a copy before the enclosing pair is added, so that pair stays
    // single: a "b", c becomes "a ""b"", c".
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

void csvLine(QTextStream& out, const QStringList& fields)
{
    QStringList quoted;
    for (const QString& f : fields)
        quoted << csvField(f);
    out << quoted.join(u',') << '\n';
}

// Columns two blanks apart, the first left-aligned, the others right.
void table(QTextStream& out, const QStringList& headings, const std::vector<QStringList>& rows)
{
    // Widths start at the heading lengths and only grow. They are indexed by cell position, so a
    // row must not have more cells than there are headings.
    std::vector<qsizetype> widths;
    for (const QString& h : headings)
        widths.push_back(h.size());
    for (const QStringList& row : rows)
        for (qsizetype c = 0; c < row.size(); ++c)
            widths[size_t(c)] = std::max(widths[size_t(c)], row[c].size());
    const auto line = [&](const QStringList& cells) {
        QString text;
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const auto width = widths[size_t(c)];
            // With widths 5 and 3, the cells "ab" and "7" give "ab", three blanks of padding, the
            // two-blank gap, then "7" behind two blanks.
            text += c == 0 ? cells[c].leftJustified(width)
                           : QStringLiteral("  ") + cells[c].rightJustified(width);
        }
        out << text.trimmed() << '\n';
    };
    line(headings);
    for (const QStringList& row : rows)
        line(row);
}

} // namespace

int QdzCommand::summary(const QStringList& arguments)
{
    // The list must not be empty: its first element is the file, and everything after it is an
    // option.
    const QString& file = arguments.first();
    QStringList options = arguments.mid(1);
    // Every "--csv" is taken out here, so the option parser sees only the rest; giving it twice
    // has the same effect as once.
    const bool csv = options.removeAll(QStringLiteral("--csv")) > 0;
    rpt::SummaryChoice choice;
    QString error;
    bool byGiven = false;
    if (!rpt::parseSummaryOptions(options, choice, error, &byGiven)) {
        err_ << "qdz: " << error << "; see qdz --help\n";
        err_.flush();
        return Usage;
    }
    readProgramCaptions();
    CollectionSummary summary;
    if (!summary.readFile(file))
        return fail(QStringLiteral("cannot read"), file);
    const rpt::SummaryTexts texts = rpt::summaryTexts(summary, choice, csv);
    // Delimited output is a single table, either the figures or the rows, so that one header line
    // fits all of it. The plain form prints the figures and adds the rows below them.
    if (csv && !byGiven) {
        csvLine(out_, {QStringLiteral("Figure"), QStringLiteral("Value")});
        for (const auto& f : texts.figures)
            csvLine(out_, {f.label, f.value});
    } else if (csv) {
        csvLine(out_, texts.headings);
        for (const QStringList& row : texts.rows)
            csvLine(out_, row);
    } else {
        // The extra one is for the colon. With a longest label of 5 characters, width is 6 and
        // values start after 8, two blanks past that label's colon.
        qsizetype width = 0;
        for (const auto& f : texts.figures)
            width = std::max(width, f.label.size() + 1);
        for (const auto& f : texts.figures)
            out_ << ((f.label + u':').leftJustified(width + 2) + f.value).trimmed() << '\n';
        if (byGiven) {
            out_ << '\n';
            table(out_, texts.headings, texts.rows);
        }
    }
    out_.flush();
    return Ok;
}
