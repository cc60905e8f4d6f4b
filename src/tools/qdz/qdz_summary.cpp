#include "data/collection_summary.h"
#include "reports/summary_report.h"
#include "runtime/values.h"
#include "tools/qdz/qdz_command.h"
#include "tools/qdz/qdz_report.h"

#include <algorithm>

namespace {

// A field of a comma-delimited line: quoted when it holds a comma, a quote
// or a line break, its quotes doubled.
QString csvField(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

void csvLine(QTextStream& out, const QStringList& fields)
{
    QStringList quoted;
    for (const QString& f : fields)
        quoted << csvField(f);
    out << quoted.join(u',') << '\n';
}

// A sum as a plain number: "-1234.50".
QString plainAmount(qint64 cents)
{
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString plainDate(std::optional<qint32> day)
{
    return day ? rt::formatDatePicture(*day) : QString();
}

// Columns two blanks apart, the first left-aligned, the others right.
void table(QTextStream& out, const QStringList& headings, const std::vector<QStringList>& rows)
{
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
    const QString& file = arguments.first();
    QStringList options = arguments.mid(1);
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
    const rpt::SummaryTexts texts = rpt::summaryTexts(summary, choice);
    if (!csv) {
        qsizetype width = 0;
        for (const auto& f : texts.figures)
            width = std::max(width, f.label.size() + 1);
        for (const auto& f : texts.figures)
            out_ << ((f.label + u':').leftJustified(width + 2) + f.value).trimmed() << '\n';
        if (byGiven) {
            out_ << '\n';
            table(out_, texts.headings, texts.rows);
        }
    } else if (!byGiven) {
        const std::vector<QString> values = {
            QString::number(summary.total().entries), plainAmount(summary.total().value),
            plainAmount(summary.total().price),       plainAmount(summary.difference()),
            QString::number(summary.withoutValue()),  plainDate(summary.oldestBuyDate()),
            plainDate(summary.newestBuyDate())};
        csvLine(out_, {QStringLiteral("Figure"), QStringLiteral("Value")});
        for (size_t i = 0; i < values.size(); ++i)
            csvLine(out_, {texts.figures[i].label, values[i]});
    } else {
        csvLine(out_, texts.headings);
        for (const SummaryGroup& g : summary.groups(choice.by, choice.column, choice.order)) {
            const std::optional<qint64> share = summary.share(g.tally.value);
            csvLine(
                out_,
                {rpt::summaryGroupName(g.name, choice.by), QString::number(g.tally.entries),
                 plainAmount(g.tally.value), plainAmount(g.tally.price),
                 share ? QStringLiteral("%1.%2").arg(*share / 10).arg(*share % 10) : QString()});
        }
    }
    out_.flush();
    return Ok;
}
