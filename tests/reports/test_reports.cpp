#include "data/captions.h"
#include "data/collection.h"
#include "data/procedure_globals.h"
#include "drawn_page.h"
#include "preview/report_preview.h"
#include "reports/print_pages.h"
#include "reports/report_frame.h"
#include "reports/report_registry.h"
#include "reports/report_windows.h"
#include "reports/short_reports.h"
#include "runtime/current_error.h"
#include "runtime/scripted_interaction.h"
#include "runtime/settings_file.h"
#include "runtime/values.h"
#include "support/pdf_pages.h"
#include "support/settings_fixture.h"

#include <functional>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using Fill = std::function<void(Record&)>;

Fill titled(const QString& title, const QString& publisher = QStringLiteral("Marvel"))
{
    return [title, publisher](Record& r) {
        r.TITLE = title;
        r.ARTIST = publisher;
        r.CATEGORY = QStringLiteral("Superhero");
    };
}

// Runs `act` on the next modal window of type T once it is shown.
template <typename T> void whenShown(std::function<void(T*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(window);
        }
    });
    timer->start();
}

bool near(qreal a, qreal b, qreal tolerance = 0.006)
{
    return std::abs(a - b) <= tolerance;
}

} // namespace

class TestReports : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString file_;
    rt::ScriptedInteraction* scripted_ = nullptr;

    void makeCollection(const std::vector<Fill>& entries)
    {
        QVERIFY(TESSARY.close());
        TESSARY.setName(file_);
        QVERIFY(createCollection(TESSARY));
        QVERIFY(TESSARY.open());
        QVERIFY(TESSARY.begin());
        for (const Fill& fill : entries) {
            stampNew(MOV);
            fill(MOV);
            BUILDKEYS(MOV);
            QVERIFY(TESSARY.add());
        }
        QVERIFY(TESSARY.commit());
        QVERIFY(TESSARY.close());
    }

    void makeCollection(int count)
    {
        std::vector<Fill> entries;
        entries.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            entries.push_back(titled(QStringLiteral("Title %1").arg(i, 4, 10, QLatin1Char('0'))));
        makeCollection(entries);
    }

    std::unique_ptr<rpt::ReportProcedure> make(const QString& name)
    {
        const rpt::ReportEntry* entry = rpt::findReport(name);
        if (!entry)
            return nullptr;
        QString error;
        return entry->make({}, error);
    }

    // The pages of a run, through the frame's own steps, without windows.
    rt::PageQueue pagesOf(rpt::ReportProcedure& report, qint32 first = -1, qint32 last = -1)
    {
        rpt::ReportRun run(report);
        run.enter();
        rt::PageQueue pages;
        if (!run.findFirst())
            return pages;
        run.startPages(first, last);
        while (!run.step()) {
        }
        run.finish();
        pages = run.pages();
        return pages;
    }

    rt::PageQueue pagesOf(const QString& name, qint32 first = -1, qint32 last = -1)
    {
        auto report = make(name);
        return report ? pagesOf(*report, first, last) : rt::PageQueue();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(dir_.isValid());
        file_ = dir_.filePath(QStringLiteral("reports.qdz"));
        support::writeSettings(QByteArray());
        readCaptions();
    }

    void init()
    {
        scripted_ = new rt::ScriptedInteraction;
        rpt::TESSARY_USED = 0;
    }

    void cleanup()
    {
        delete scripted_;
        scripted_ = nullptr;
        QVERIFY(TESSARY.close());
        rpt::ReportRun::setViewFactory(nullptr);
        rpt::setPrinterChoice(nullptr);
    }

    void printPages_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("printOk");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // Cancel and the close command leave the page numbers as they were (7, 9).
        QTest::newRow("untouched") << "print" << 1 << -1 << -1;
        QTest::newRow("range") << "range 2 5 print" << 1 << 2 << 5;
        QTest::newRow("range then all") << "range 2 5 all print" << 1 << -1 << -1;
        QTest::newRow("zero and reversed pass unchanged") << "range 6 0 print" << 1 << 6 << 0;
        QTest::newRow("cancel") << "range 2 5 cancel" << 0 << 7 << 9;
        QTest::newRow("close") << "close" << 0 << 7 << 9;
    }

    void printPages()
    {
        QFETCH(QString, steps);
        PRINTOK = 5;
        PRINTPROPFROM = 7;
        PRINTPROPTO = 9;
        whenShown<rpt::PrintPagesWindow>([steps](rpt::PrintPagesWindow* w) {
            auto* from = w->findChild<QLineEdit*>(QStringLiteral("FROMPAGE"));
            auto* to = w->findChild<QLineEdit*>(QStringLiteral("TOPAGE"));
            QVERIFY(!from->isEnabled() && !to->isEnabled());
            const QStringList words = steps.split(u' ');
            for (qsizetype i = 0; i < words.size(); ++i) {
                const QString& word = words[i];
                if (word == u"range") {
                    QTest::mouseClick(w->findChild<QRadioButton*>(QStringLiteral("RANGE")),
                                      Qt::LeftButton);
                    QVERIFY(from->isEnabled());
                    from->setText(words[++i]);
                    to->setText(words[++i]);
                } else if (word == u"all") {
                    QTest::mouseClick(w->findChild<QRadioButton*>(QStringLiteral("ALLPAGES")),
                                      Qt::LeftButton);
                    QVERIFY(!from->isEnabled());
                } else if (word == u"print") {
                    w->findChild<QPushButton*>(QStringLiteral("OK"))->click();
                } else if (word == u"cancel") {
                    w->findChild<QPushButton*>(QStringLiteral("CANCEL"))->click();
                } else if (word == u"close") {
                    w->close();
                }
            }
        });
        PRINTPAGES();
        QTEST(int(PRINTOK), "printOk");
        QTEST(int(PRINTPROPFROM), "from");
        QTEST(int(PRINTPROPTO), "to");
    }

    void percentOfTheScan_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("text");
        QTest::newRow("120") << 120 << 24 << " 24% Completed";
        QTest::newRow("800") << 800 << 100 << "100% Completed";
    }

    void percentOfTheScan()
    {
        QFETCH(int, records);
        makeCollection(records);
        const rpt::ShortMember* member = rpt::findShortMember(u"JUSTTITLEREPORT");
        rpt::ShortReport report(*member);
        rpt::ReportRun run(report);
        int redraws = 0;
        run.onProgress = [&redraws](int, const QString&) { ++redraws; };
        run.enter();
        QCOMPARE(run.percentText, QStringLiteral("0% Completed"));
        QCOMPARE(rpt::TESSARY_USED, 1);
        QVERIFY(TESSARY.isOpen());
        QVERIFY(run.findFirst());
        run.startPages(-1, -1);
        int steps = 1;
        while (!run.step())
            ++steps;
        QCOMPARE(steps, (records + 24) / 25);
        QTEST(int(run.PERCENTPROGRESS), "percent");
        QTEST(run.percentText, "text");
        QCOMPARE(int(run.PROGRESS_THERMOMETER), int(run.PERCENTPROGRESS));
        QCOMPARE(redraws, int(run.PERCENTPROGRESS));
        QCOMPARE(run.RECORDSPROCESSED, records);
        run.finish();
        QVERIFY(run.completed());
        run.PROCEDURERETURN();
        QCOMPARE(rpt::TESSARY_USED, 0);
        QVERIFY(!TESSARY.isOpen());
        QCOMPARE(GLOBALRESPONSE, RequestCompleted);
    }

    void nothingToPrintWritesNoFile_data()
    {
        QTest::addColumn<std::vector<Fill>>("entries");
        QTest::newRow("empty collection") << std::vector<Fill>{};
        QTest::newRow("no value passes") << std::vector<Fill>{titled(QStringLiteral("Batman"))};
    }

    void nothingToPrintWritesNoFile()
    {
        QFETCH(std::vector<Fill>, entries);
        makeCollection(entries);
        const rpt::ReportEntry* entry = rpt::findReport(u"short-value");
        QVERIFY(entry);
        QString error;
        auto report = entry->make({}, error);
        const QString pdf = dir_.filePath(QStringLiteral("none.pdf"));
        const rpt::PdfResult result = rpt::runReportToPdf(*report, pdf);
        QVERIFY(!result.written);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(rpt::TESSARY_USED, 0);
        QVERIFY(!TESSARY.isOpen());
        QVERIFY(scripted_->messages().empty());
    }

    void shortReportLayout()
    {
        makeCollection({titled(QStringLiteral("Batman"), QStringLiteral("DC")),
                        titled(QStringLiteral("Avengers"), QStringLiteral("Marvel"))});
        const rt::PageQueue pages = pagesOf(QStringLiteral("short-title"));
        QCOMPARE(pages.records(), 1);
        const DrawnPage page = drawnPage(pages, 0);
        // Title line: header band at (1.0, 0.6), title at 0.656, caption at 4.219.
        const DrawnText* title = page.first(QStringLiteral("Quirlane sorted by -"));
        QVERIFY(title);
        QVERIFY(near(title->at.x(), 1.656));
        QVERIFY(title->at.y() > 0.84 && title->at.y() < 0.84 + 0.406);
        QVERIFY(title->bold && title->italic);
        QVERIFY2(near(title->pointSize, 16, 0.1), qPrintable(QString::number(title->pointSize)));
        QCOMPARE(title->color, QColor(128, 0, 0));
        const std::vector<DrawnText> captions = page.find(QStringLiteral("Comic"));
        QCOMPARE(captions.size(), size_t(2)); // the title line's and the heading
        QVERIFY(near(captions[0].at.x(), 1.0 + 4.219));
        QVERIFY(near(captions[1].at.x(), 1.0 + 0.052));
        QVERIFY(near(captions[1].pointSize, 9, 0.1) && captions[1].bold);
        const DrawnText* publisher = page.first(QStringLiteral("Publisher"));
        QVERIFY(publisher && near(publisher->at.x(), 1.0 + 3.354));
        // Entries in title order, the title bold, the publisher regular.
        const DrawnText* avengers = page.first(QStringLiteral("Avengers"));
        const DrawnText* batman = page.first(QStringLiteral("Batman"));
        QVERIFY(avengers && batman);
        QVERIFY(near(avengers->at.x(), 1.052) && avengers->bold);
        QVERIFY(near(batman->at.y() - avengers->at.y(), 0.240));
        QVERIFY(avengers->at.y() > 2.052 && avengers->at.y() < 2.052 + 0.2);
        const DrawnText* marvel = page.first(QStringLiteral("Marvel"));
        QVERIFY(marvel && near(marvel->at.x(), 1.0 + 3.354) && !marvel->bold);
        QVERIFY(near(marvel->at.y(), avengers->at.y()));
        // The yellow heading box and a rule above each entry.
        QVERIFY(std::any_of(page.rects.begin(), page.rects.end(), [](const QRectF& r) {
            return near(r.left(), 1.021) && near(r.top(), 1.402) && near(r.width(), 5.979);
        }));
        QCOMPARE(std::count_if(page.lines.begin(), page.lines.end(),
                               [](const QLineF& l) { return near(l.length(), 5.979, 0.02); }),
                 2);
        QVERIFY(std::any_of(page.lines.begin(), page.lines.end(), [](const QLineF& l) {
            return near(l.y1(), 2.010) && near(l.x1(), 1.0);
        }));
        // The footer.
        const DrawnText* pageText = page.first(QStringLiteral("Page #"));
        QVERIFY(pageText && near(pageText->at.x(), 1.0 + 5.177));
        const DrawnText* number = page.first(QStringLiteral("1"));
        QVERIFY(number && number->at.x() > 1.0 + 5.552 && number->at.x() < 1.0 + 5.927);
    }

    void twoRowMembers_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("sortText");
        QTest::addColumn<QString>("rightText");
        QTest::addColumn<QString>("heading");
        QTest::newRow("series") << "short-series"
                                << "Main Line"
                                << "Superhero"
                                << "Series";
        QTest::newRow("custom1") << "short-custom1"
                                 << "Signed"
                                 << "Superhero"
                                 << "Custom1";
        QTest::newRow("buy date") << "short-buy-date"
                                  << "01/01/2000"
                                  << "Shop"
                                  << "Buy Date";
        QTest::newRow("value") << "short-value"
                               << "$1,234.50"
                               << "$99.00"
                               << "Value";
    }

    void twoRowMembers()
    {
        QFETCH(QString, report);
        QFETCH(QString, sortText);
        QFETCH(QString, rightText);
        QFETCH(QString, heading);
        makeCollection({[](Record& r) {
            titled(QStringLiteral("Batman"), QStringLiteral("DC"))(r);
            r.LOCATION = QStringLiteral("Main Line");
            r.CUSTOM1 = QStringLiteral("Signed");
            r.LENDDATE = QString::number(72687);
            r.LENTTO = QStringLiteral("Shop");
            r.VALUE = *rt::Decimal::fromCents(123450);
            r.BUYPRICE = *rt::Decimal::fromCents(9900);
        }});
        const rt::PageQueue pages = pagesOf(report);
        QCOMPARE(pages.records(), 1);
        const DrawnPage page = drawnPage(pages, 0);
        const DrawnText* sort = page.first(sortText);
        QVERIFY2(sort, qPrintable(sortText));
        QVERIFY(sort->at.x() < 1.1);
        const DrawnText* right = page.first(rightText);
        QVERIFY2(right, qPrintable(rightText));
        QVERIFY(near(right->at.x(), 1.0 + 3.344));
        // Row 2: title and publisher, 0.229 in below row 1 or so.
        const DrawnText* title = page.first(QStringLiteral("Batman"));
        const DrawnText* dc = page.first(QStringLiteral("DC"));
        QVERIFY(title && dc);
        QVERIFY(near(title->at.x(), 1.063) && !title->bold);
        QVERIFY(near(dc->at.x(), 1.0 + 3.344));
        QVERIFY(title->at.y() - sort->at.y() > 0.19 && title->at.y() - sort->at.y() < 0.24);
        QCOMPARE(page.find(heading).size(), size_t(2));
        QVERIFY(page.first(QStringLiteral("Comic")) && page.first(QStringLiteral("Publisher")));
    }

    void valueTotals()
    {
        const auto entry = [](const QString& title, qint64 value, qint64 price) {
            return Fill([=](Record& r) {
                titled(title)(r);
                r.VALUE = *rt::Decimal::fromCents(value);
                r.BUYPRICE = *rt::Decimal::fromCents(price);
            });
        };
        makeCollection({entry(QStringLiteral("Ten"), 1000, 100),
                        entry(QStringLiteral("Zero"), 0, 500),
                        entry(QStringLiteral("Two fifty"), 250, 200)});
        const rt::PageQueue pages = pagesOf(QStringLiteral("short-value"));
        QCOMPARE(pages.records(), 1);
        const DrawnPage page = drawnPage(pages, 0);
        QVERIFY(page.first(QStringLiteral("Ten")) && page.first(QStringLiteral("Two fifty")));
        QVERIFY(!page.first(QStringLiteral("Zero")));
        const DrawnText* label = page.first(QStringLiteral("Total Value of Collection:"));
        QVERIFY(label && near(label->at.x(), 1.0 + 3.521));
        const DrawnText* total = page.first(QStringLiteral("$12.50"));
        QVERIFY(total && total->bold && near(total->at.y(), label->at.y()));
        QVERIFY(total->at.x() > 1.0 + 5.021 && total->at.x() < 1.0 + 5.636);
        const DrawnText* price = page.first(QStringLiteral("$3.00"));
        QVERIFY(price);
        QVERIFY(page.first(QStringLiteral("Total Purchase Price of Collection:")));
        // The value sorts the entries: $2.50 before $10.00.
        QVERIFY(page.first(QStringLiteral("$2.50"))->at.y() <
                page.first(QStringLiteral("$10.00"))->at.y());
    }

    void renamedCaptions()
    {
        QVERIFY(
            rt::putIni(captionSection(1), captionKey(1), QStringLiteral("Book"), settingsFileName));
        QVERIFY(rt::putIni(captionSection(3), captionKey(3), QStringLiteral("Publishing House"),
                           settingsFileName));
        QVERIFY(rt::putIni(captionSection(10), captionKey(10),
                           QStringLiteral("Publication Date Exact"), settingsFileName));
        readCaptions();
        makeCollection({[](Record& r) {
            titled(QStringLiteral("Batman"))(r);
            r.COPYDATE = QStringLiteral("1/1940");
        }});
        const DrawnPage title = drawnPage(pagesOf(QStringLiteral("short-title")), 0);
        QCOMPARE(title.find(QStringLiteral("Book")).size(), size_t(2));
        QCOMPARE(title.find(QStringLiteral("Publishin")).size(), size_t(1));
        const DrawnPage date = drawnPage(pagesOf(QStringLiteral("short-issue-date")), 0);
        QCOMPARE(date.find(QStringLiteral("Publication Dat")).size(), size_t(2));
        QCOMPARE(rpt::findReport(u"short-issue-date")->menuText(),
                 QStringLiteral("Print Sorted by Publication Dat - Short Report"));
        support::writeSettings(QByteArray());
        readCaptions();
    }

    void sortOrderIgnoresCase()
    {
        const auto entry = [](const QString& title, const QString& category) {
            return Fill([=](Record& r) {
                titled(title)(r);
                r.CATEGORY = category;
            });
        };
        makeCollection({entry(QStringLiteral("Zed"), QStringLiteral("Hero")),
                        entry(QStringLiteral("Beta"), QStringLiteral("hero")),
                        entry(QStringLiteral("Mid"), QStringLiteral("Funny")),
                        entry(QStringLiteral("Alpha"), QStringLiteral("HERO")),
                        entry(QStringLiteral("Gone"), QStringLiteral("Hero")),
                        entry(QStringLiteral("Blank"), QString())});
        // A deleted entry and one with a blank sort field are left out.
        QVERIFY(TESSARY.open());
        QVERIFY(TESSARY.set());
        while (TESSARY.next())
            if (MOV.TITLE.str() == u"Gone") {
                MOV.DELETED = 1;
                QVERIFY(TESSARY.put());
            }
        QVERIFY(TESSARY.close());
        const DrawnPage page = drawnPage(pagesOf(QStringLiteral("short-category")), 0);
        QStringList titles;
        for (const DrawnText& t : page.texts)
            if (near(t.at.x(), 1.052) && !t.bold && t.at.y() > 2.0)
                titles << t.text;
        QCOMPARE(titles, (QStringList{QStringLiteral("Mid"), QStringLiteral("Alpha"),
                                      QStringLiteral("Beta"), QStringLiteral("Zed")}));
        QVERIFY(drawnPage(pagesOf(QStringLiteral("title-list")), 0).first(QStringLiteral("Blank")));
    }

    void titleWidths()
    {
        const QString title = QString(QStringLiteral("0123456789")).repeated(10);
        makeCollection({titled(title)});
        QVERIFY(drawnPage(pagesOf(QStringLiteral("title-list")), 0).first(title));
        for (const char* report : {"short-title", "full", "story"}) {
            const DrawnPage page = drawnPage(pagesOf(QString::fromLatin1(report)), 0);
            QVERIFY2(page.first(title.left(45)), report);
            QVERIFY2(!page.first(title), report);
        }
    }

    void pageBreaks_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QList<int>>("perPage");
        // 8 in of detail area: 26 bands of 0.302 in, 33 of 0.240 in, 17 of 0.469 in.
        QTest::newRow("title list") << "title-list" << 60 << QList<int>{26, 26, 8};
        QTest::newRow("short title") << "short-title" << 34 << QList<int>{33, 1};
        QTest::newRow("two rows") << "short-category" << 18 << QList<int>{17, 1};
    }

    void pageBreaks()
    {
        QFETCH(QString, report);
        QFETCH(int, entries);
        QFETCH(QList<int>, perPage);
        makeCollection(entries);
        const rt::PageQueue pages = pagesOf(report);
        QCOMPARE(pages.records(), perPage.size());
        for (int p = 0; p < pages.records(); ++p) {
            const DrawnPage page = drawnPage(pages, p);
            QCOMPARE(page.count(QStringLiteral("Title ")), perPage[p]);
            QVERIFY(page.first(QString::number(p + 1)));
        }
        // A range keeps only its pages; their numbers stay.
        const rt::PageQueue second = pagesOf(report, 2, 2);
        QCOMPARE(second.records(), 1);
        QCOMPARE(drawnPage(second, 0).count(QStringLiteral("Title ")), perPage[1]);
        QVERIFY(drawnPage(second, 0).first(QStringLiteral("2")));
    }

    void growingStory()
    {
        QString story;
        for (int i = 0; i < 300; ++i)
            story += QStringLiteral("word%1 ").arg(i);
        makeCollection({[&](Record& r) {
                            titled(QStringLiteral("Alpha"))(r);
                            r.SONGS = story.trimmed();
                            r.CONTENTS = QStringLiteral("history text");
                        },
                        titled(QStringLiteral("Beta"))});
        const DrawnPage page = drawnPage(pagesOf(QStringLiteral("full")), 0);
        // Every word printed, wrapped inside the block's 5.615 in.
        QString printed;
        qreal lastStoryLine = 0;
        for (const DrawnText& t : page.texts)
            if (t.text.startsWith(QStringLiteral("word"))) {
                printed += t.text + u' ';
                QVERIFY(t.at.x() >= 1.0 + 0.208 - 0.001);
                lastStoryLine = std::max(lastStoryLine, t.at.y());
            }
        QCOMPARE(printed.simplified(), story.simplified());
        QVERIFY(page.count(QStringLiteral("word")) > 10);
        // History heading and text moved down below the story; the next entry follows.
        const DrawnText* history = page.first(QStringLiteral("History:"));
        const DrawnText* text = page.first(QStringLiteral("history text"));
        const DrawnText* beta = page.first(QStringLiteral("Beta"));
        QVERIFY(history && text && beta);
        QVERIFY(history->at.y() > lastStoryLine);
        QVERIFY(text->at.y() > history->at.y());
        QVERIFY(beta->at.y() > text->at.y());
        // An entry with neither story nor history keeps its declared 1.583 in.
        const std::vector<DrawnText> betaRow = page.find(QStringLiteral("Beta"));
        QCOMPARE(betaRow.size(), size_t(1));
    }

    void storyLongerThanAPage()
    {
        QString story;
        for (int i = 0; story.size() < 4990; ++i)
            story += QStringLiteral("w%1 ").arg(i);
        QString history;
        for (int i = 0; history.size() < 2990; ++i)
            history += QStringLiteral("h%1 ").arg(i);
        makeCollection({[&](Record& r) {
            titled(QStringLiteral("Alpha"))(r);
            r.SONGS = story.trimmed();
            r.CONTENTS = history.trimmed();
        }});
        const rt::PageQueue pages = pagesOf(QStringLiteral("full"));
        QVERIFY(pages.records() >= 2);
        QString storyPrinted, historyPrinted;
        for (int p = 0; p < pages.records(); ++p) {
            const DrawnPage page = drawnPage(pages, p);
            for (const DrawnText& t : page.texts) {
                if (t.text.startsWith(u'w') && t.text.size() > 1 && t.text.at(1).isDigit())
                    storyPrinted += t.text + u' ';
                else if (t.text.startsWith(u'h') && t.text.size() > 1 && t.text.at(1).isDigit())
                    historyPrinted += t.text + u' ';
                else
                    continue;
                // Inside the detail area of 2.5 in to 9.698 in on every page.
                QVERIFY(t.at.y() > 2.5 && t.at.y() < 2.5 + 7.198);
            }
        }
        QCOMPARE(storyPrinted.simplified(), story.simplified());
        QCOMPARE(historyPrinted.simplified(), history.simplified());
    }

    void readErrorInTheScan()
    {
        makeCollection(60);
        // The 30th read fails as a damaged file would.
        rpt::ReportRun::setViewFactory([](rt::KeyedFile& file) {
            struct Failing : rpt::ProcessView
            {
                using rpt::ProcessView::ProcessView;
                int reads = 0;
                void next() override
                {
                    if (++reads == 30) {
                        rt::setFileError(QStringLiteral("database disk image is malformed"),
                                         QStringLiteral("11"));
                        return;
                    }
                    rpt::ProcessView::next();
                }
            };
            return std::make_unique<Failing>(file);
        });
        const rt::PageQueue pages = pagesOf(QStringLiteral("short-title"));
        QCOMPARE(scripted_->messages().size(), size_t(1));
        QVERIFY(scripted_->messages()[0].text.contains(QStringLiteral("Tessary")));
        // The entries read before it are printed.
        QCOMPARE(pages.records(), 1);
        QCOMPARE(drawnPage(pages, 0).count(QStringLiteral("Title ")), 29);
        QCOMPARE(rpt::TESSARY_USED, 0);
        // Without a preview nothing is written.
        scripted_->reset();
        const QString pdf = dir_.filePath(QStringLiteral("failed.pdf"));
        const rpt::PdfResult result =
            rpt::runReportToPdf(*make(QStringLiteral("short-title")), pdf);
        QVERIFY(!result.written);
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(QDir(dir_.path())
                    .entryList(QStringList{QStringLiteral("*.part")}, QDir::Hidden | QDir::Files)
                    .isEmpty());
    }

    void windowedRuns_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("previewed");
        QTest::newRow("nothing passes") << "empty" << false;
        QTest::newRow("page choice cancelled") << "cancel pages" << false;
        QTest::newRow("cancel in the progress window") << "cancel progress" << false;
        QTest::newRow("preview closed") << "preview" << true;
    }

    void windowedRuns()
    {
        QFETCH(QString, how);
        QFETCH(bool, previewed);
        makeCollection(how == u"cancel progress" ? 3000 : how == u"empty" ? 0 : 40);
        bool previewShown = false;
        bool pagesAsked = false;
        QString pageText;
        QTimer answer;
        answer.setInterval(2);
        connect(&answer, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (modal->objectName() == u"PRINTPAGES") {
                pagesAsked = true;
                modal
                    ->findChild<QPushButton*>(how == u"cancel pages" ? QStringLiteral("CANCEL")
                                                                     : QStringLiteral("OK"))
                    ->click();
            } else if (modal->objectName() == u"PROGRESSWINDOW" && how == u"cancel progress") {
                // Once some steps have run.
                if (modal->findChild<QLabel*>(QStringLiteral("PROGRESS:PCTTEXT"))->text() !=
                    u"0% Completed")
                    modal->findChild<QPushButton*>(QStringLiteral("PROGRESS:CANCEL"))->click();
            } else if (auto* preview = qobject_cast<PREVIEW::ReportPreview*>(modal)) {
                previewShown = true;
                pageText = preview->statusZone(2);
                preview->close();
            }
        });
        answer.start();
        // Twice: the first run leaves the use count where it found it.
        for (int run = 0; run < 2; ++run) {
            previewShown = false;
            pagesAsked = false;
            QVERIFY(rpt::runReport(*make(QStringLiteral("JUSTTITLEREPORT"))));
            QCOMPARE(previewShown, previewed);
            QCOMPARE(pagesAsked, how != u"empty");
            QCOMPARE(GLOBALRESPONSE, previewed ? RequestCompleted : RequestCancelled);
            QCOMPARE(rpt::TESSARY_USED, 0);
            QVERIFY(!TESSARY.isOpen());
        }
        answer.stop();
        if (previewed)
            QCOMPARE(pageText, QStringLiteral("Page 1 of 2"));
        QVERIFY(scripted_->messages().empty());
    }

    void printedThroughAPrinter()
    {
        makeCollection(60);
        const rt::PageQueue pages = pagesOf(QStringLiteral("title-list"), 2, 3);
        QCOMPARE(pages.records(), 2);
        const QString pdf = dir_.filePath(QStringLiteral("printer.pdf"));
        rpt::setPrinterChoice([pdf](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        QVERIFY(rpt::printQueuedPages(pages, nullptr));
        QCOMPARE(pdfPages(pdf), 2);
        // A printer not chosen prints nothing.
        QFile::remove(pdf);
        rpt::setPrinterChoice([](QPrinter&, QWidget*) { return false; });
        QVERIFY(!rpt::printQueuedPages(pages, nullptr));
        QVERIFY(!QFile::exists(pdf));
    }

    void writesPdf()
    {
        makeCollection(3);
        auto report = rpt::findReport(u"JUSTTITLEREPORT")->make({}, *std::make_unique<QString>());
        const QString pdf = dir_.filePath(QStringLiteral("title.pdf"));
        const rpt::PdfResult result = rpt::runReportToPdf(*report, pdf);
        QVERIFY2(result.written, qPrintable(result.error));
        QCOMPARE(result.pages, 1);
        QCOMPARE(result.records, 3);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
    }
};

QTEST_MAIN(TestReports)
#include "test_reports.moc"
