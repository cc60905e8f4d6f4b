#include "data/captions.h"
#include "data/collection.h"
#include "data/procedure_globals.h"
#include "drawn_page.h"
#include "reports/print_pages.h"
#include "reports/report_frame.h"
#include "reports/report_registry.h"
#include "reports/short_reports.h"
#include "runtime/current_error.h"
#include "runtime/scripted_interaction.h"
#include "support/settings_fixture.h"

#include <functional>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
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
        TESSARY.close();
        TESSARY.setName(file_);
        QVERIFY(createCollection(TESSARY));
        TESSARY.open();
        QCOMPARE(rt::errorCode(), rt::NoError);
        for (const Fill& fill : entries) {
            stampNew(MOV);
            fill(MOV);
            BUILDKEYS(MOV);
            TESSARY.add();
            QCOMPARE(rt::errorCode(), rt::NoError);
        }
        TESSARY.close();
    }

    void makeCollection(int count)
    {
        std::vector<Fill> entries;
        for (int i = 0; i < count; ++i)
            entries.push_back(titled(QStringLiteral("Title %1").arg(i, 4, 10, QLatin1Char('0'))));
        makeCollection(entries);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(dir_.isValid());
        file_ = dir_.filePath(QStringLiteral("reports.qdz"));
        writeSettings(QByteArray());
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
        TESSARY.close();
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
