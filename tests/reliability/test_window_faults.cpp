// SPDX-License-Identifier: GPL-3.0-or-later
// The window side under hostile files: a foreign or damaged collection is
// refused at open with a message, pictures are bounded before they are
// decoded, message boxes never read their text as markup, and a collection
// of tens of thousands of categories opens with a tab for each.

#include "app/pelquin.h"
#include "app/procedure_calls.h"
#include "app/tab_sheet.h"
#include "data/captions.h"
#include "exchange/csv_export.h"
#include "fault_support.h"
#include "preview/report_preview.h"
#include "reports/report_windows.h"
#include "runtime/picture.h"
#include "runtime/qt_interaction.h"
#include "runtime/scripted_interaction.h"
#include "support/binary_fixtures.h"
#include "support/collection_fixture.h"
#include "support/gui_helpers.h"
#include "support/main_window_fixture.h"
#include "windows/exchange_commands.h"

#include <csignal>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QToolButton>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace faults;

namespace {

void append32be(QByteArray& b, quint32 v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.append(char((v >> shift) & 0xFF));
}

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// An 8-bit PCX of the given size; `data` bytes of pixels follow the header.
QByteArray pcx(quint16 width, quint16 height, const QByteArray& data)
{
    return support::pcxHeader(width, height, 1) + data + '\x0C' +
           QByteArray(768, '\x40'); // the palette
}

// A PNG whose header claims the size; its pixel data is a token.
QByteArray png(quint32 width, quint32 height)
{
    QByteArray b("\x89PNG\r\n\x1A\n", 8);
    QByteArray ihdr("IHDR");
    append32be(ihdr, width);
    append32be(ihdr, height);
    ihdr += QByteArray("\x08\x02\x00\x00\x00", 5);
    append32be(b, 13);
    b += ihdr;
    append32be(b, crc32(ihdr));
    QByteArray idat("IDAT");
    idat += QByteArray("\x78\x9C\x03\x00\x00\x00\x00\x01", 8);
    append32be(b, quint32(idat.size() - 4));
    b += idat;
    append32be(b, crc32(idat));
    append32be(b, 0);
    b += "IEND";
    append32be(b, crc32("IEND"));
    return b;
}

// A placeable Windows metafile that writes one line of text.
QByteArray metafileWithText()
{
    QByteArray text;
    support::appendLittle16(text, 4);
    text += "Text";
    support::appendLittle16(text, 20);
    support::appendLittle16(text, 10);
    QByteArray records;
    records += support::metafileRecord(0x020C, {50, 200}); // window extent
    records += support::metafileRecord(0x0521, text);      // text out
    records += support::metafileRecord(0x0000, {});        // end
    return support::placeableMetafile(200, 50, 1440, 0, records);
}

// Pages of noise, which no compression makes small.
rt::PageQueue noisyPages(int count)
{
    rt::PageQueue queue;
    queue.layout = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF());
    quint32 seed = 7;
    for (int n = 1; n <= count; ++n) {
        QImage noise(200, 200, QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, seed = seed * 1664525u + 1013904223u);
        rt::PreviewPage page;
        page.name = QStringLiteral("Page %1").arg(n);
        QPicture picture;
        QPainter painter(&picture);
        painter.drawImage(QRectF(36, 36, 400, 400), noise);
        painter.end();
        page.picture = picture;
        queue.pages.push_back(page);
    }
    return queue;
}

} // namespace

class TestWindowFaults : public QObject, private support::MainWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void conversionOnFullDiskKeepsTheTarget_data();
    void conversionOnFullDiskKeepsTheTarget();
    void windowRefusesForeignOrDamagedCollection_data();
    void windowRefusesForeignOrDamagedCollection();
    void damagedPagesRefusedWithNothingToPurge_data();
    void damagedPagesRefusedWithNothingToPurge();
    void pageCheckEndingAfterTheListIsShown_data();
    void pageCheckEndingAfterTheListIsShown();
    void pageCheckEndingUnderAModalWindow();
    void pipesAreRefusedAtOnce();
    void reportFilesAreWrittenAsCollectionsAre_data();
    void reportFilesAreWrittenAsCollectionsAre();
    void picturesAreBoundedBeforeDecoding_data();
    void picturesAreBoundedBeforeDecoding();
    void metafileWithTextNeverShowsAnError();
    void messageBoxesShowPlainText();
    void everyCategoryOfTwentyThousandHasItsTab();

private:
    void refusedAtOpen(Tamper how, bool flagged);
};

void TestWindowFaults::initTestCase()
{
    setUpRun();
}

void TestWindowFaults::init()
{
    setUpTest();
}

void TestWindowFaults::cleanup()
{
    TESSARY.setPagesLaterFrom(rt::KeyedFile::defaultPagesLaterFrom);
    tearDownTest();
}

void TestWindowFaults::conversionOnFullDiskKeepsTheTarget_data()
{
    QTest::addColumn<bool>("import");
    QTest::addColumn<QString>("told");
    QTest::newRow("Convert From .CSV")
        << true
        << u"Error: File System Error: the disk did not take what was written; it may be full "
           "(disk I/O error)"_s;
    QTest::newRow("Convert To .CSV")
        << false
        << u"Error: File System Error: the file would grow beyond the largest size the system "
           "allows (file too large)"_s;
}

void TestWindowFaults::conversionOnFullDiskKeepsTheTarget()
{
    QFETCH(bool, import);
    QFETCH(QString, told);
    const QString source = path(import ? u"comics.csv"_s : u"comics.qdz"_s);
    const QString target = path(import ? u"comics.QDZ"_s : u"comics.CSV"_s);
    QVERIFY(makeCollection(path(u"comics.qdz"_s), 300, 3000));
    QVERIFY(makeCollection(path(u"comics.QDZ"_s), 2));
    QVERIFY(CsvExport().run(path(u"comics.qdz"_s), path(u"comics.csv"_s)).ok());
    QVERIFY(writeFile(path(u"comics.CSV"_s), "\"kept\"\r\n"));
    const QByteArray sourceBytes = readFile(source);
    const QByteArray targetBytes = readFile(target);

    // A full disk: writes beyond 200 KB fail.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit full = saved;
    full.rlim_cur = rlim_t(200) * 1024;
    setrlimit(RLIMIT_FSIZE, &full);
    seam_->choose(source);
    if (import)
        FROMCSV();
    else
        TOCSV();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    const auto messages = seam_->messages();
    QCOMPARE(messages.size(), size_t(1));
    QCOMPARE(messages[0].text, told);
    QCOMPARE(readFile(target), targetBytes);
    QCOMPARE(readFile(source), sourceBytes);
    QCOMPARE(entries(dir_->path()),
             (QStringList{u"comics.CSV"_s, u"comics.QDZ"_s, u"comics.csv"_s, u"comics.qdz"_s}));
}

void TestWindowFaults::windowRefusesForeignOrDamagedCollection_data()
{
    addTamperRows();
}

// Opened in the window, the tampered file is refused as at the open, shows
// no entry and stays as it was. With flagged, some records wait to be purged.
void TestWindowFaults::refusedAtOpen(Tamper how, bool flagged)
{
    QVERIFY(makeCollection(path(u"Example.qdz"_s), 2));
    const QString file = path(u"odd.qdz"_s);
    QVERIFY(makeCollection(file, 120));
    if (flagged)
        QVERIFY(rawSql(file, "UPDATE records SET deleted = 1 WHERE pos % 3 = 0;"));
    QVERIFY(tamper(file, how));
    const QByteArray before = readFile(file);
    {
        PELQUIN window;
        window.startUp(429);
        QCOMPARE(window.entryLists().ALLQUEUE.records(), 2);
        seam_->choose(file);
        QAction* open = window.action(u"FILEOPEN"_s);
        QVERIFY(open && open->isEnabled());
        open->trigger();
        QCOMPARE(window.entryLists().ALLQUEUE.records(), 0);
        QCOMPARE(window.entryLists().CATEGORYQUEUE.records(), 0);
        const auto messages = seam_->messages();
        QCOMPARE(messages.size(), size_t(1));
        QCOMPARE(messages[0].text, u"The collection file "_s + file +
                                       u" could not be opened: Invalid Record Declaration: "_s +
                                       foundAtOpen(how) +
                                       u".|The window shows an empty collection."_s);
    }
    QVERIFY(TESSARY.close());
    QCOMPARE(readFile(file), before);
}

void TestWindowFaults::windowRefusesForeignOrDamagedCollection()
{
    QFETCH(Tamper, how);
    // Flagged records would be purged at open, running any trigger on them.
    refusedAtOpen(how, true);
}

void TestWindowFaults::damagedPagesRefusedWithNothingToPurge_data()
{
    QTest::addColumn<Tamper>("how");
    QTest::newRow("damaged key page") << Tamper::DamagedKeyPage;
    QTest::newRow("damaged record page") << Tamper::DamagedRecordPage;
}

// The page check runs beside the reading of the entries; with no record to
// purge nothing waits for it before the list is built, and it still refuses.
void TestWindowFaults::damagedPagesRefusedWithNothingToPurge()
{
    QFETCH(Tamper, how);
    refusedAtOpen(how, false);
}

void TestWindowFaults::pageCheckEndingAfterTheListIsShown_data()
{
    addPageCheckRows();
}

// A large file's page check ends while its entries are shown: a sound file
// is then purged, a damaged one refused as at the open and left as it was.
void TestWindowFaults::pageCheckEndingAfterTheListIsShown()
{
    QFETCH(Tamper, how);
    const bool damaged = how != Tamper::None;
    const QString file = path(u"big.qdz"_s);
    QVERIFY(makeCollection(file, 120));
    QVERIFY(rawSql(file, "UPDATE records SET deleted = 1 WHERE pos % 3 = 0;"));
    rememberCollection(file);
    QVERIFY(tamper(file, how));
    const QByteArray before = readFile(file);
    TESSARY.setPagesLaterFrom(0);
    {
        PELQUIN window;
        window.startUp(429);
        if (damaged) {
            QTRY_COMPARE(seam_->messages().size(), size_t(1));
            // The message says the damage was found after the entries were shown.
            QCOMPARE(seam_->messages()[0].text,
                     u"The collection file "_s + file +
                         u" could not be opened: Invalid Record Declaration: "_s +
                         foundByLaterPageCheck() + u".|The window shows an empty collection."_s);
            QCOMPARE(window.entryLists().ALLQUEUE.records(), 0);
            QCOMPARE(window.entryLists().CATEGORYQUEUE.records(), 0);
            QCOMPARE(window.totalEntries(), 0);
            QVERIFY(!TESSARY.isOpen());
        } else {
            QCOMPARE(window.entryLists().ALLQUEUE.records(), 80);
            QTRY_COMPARE(support::recordCount(file), qint64(81));
            QVERIFY(seam_->messages().empty());
        }
    }
    QVERIFY(TESSARY.close());
    if (damaged)
        QCOMPARE(readFile(file), before);
}

// A page check that finds damage while the user answers a modal window is
// acted on once that window has closed, never under it. (Damage to a key is
// what only the check finds: the entries are listed first.)
void TestWindowFaults::pageCheckEndingUnderAModalWindow()
{
    const QString file = path(u"big.qdz"_s);
    QVERIFY(makeCollection(file, 120));
    rememberCollection(file);
    QVERIFY(tamper(file, Tamper::DamagedKeyPage));
    TESSARY.setPagesLaterFrom(0);
    {
        PELQUIN window;
        window.startUp(429);
        QDialog modal(&window);
        modal.setModal(true);
        modal.show();
        QCOMPARE(QApplication::activeModalWidget(), &modal);
        QTRY_VERIFY(!TESSARY.pageCheckRunning());
        QTest::qWait(50); // for the check's news to come in
        QVERIFY(seam_->messages().empty());
        QCOMPARE(window.entryLists().ALLQUEUE.records(), 120);
        QVERIFY(TESSARY.isOpen());
        modal.hide();
        QTRY_COMPARE(seam_->messages().size(), size_t(1));
        QCOMPARE(seam_->messages()[0].caption, u"Open Quirlane File"_s);
        QCOMPARE(window.entryLists().ALLQUEUE.records(), 0);
        QVERIFY(!TESSARY.isOpen());
    }
    QVERIFY(TESSARY.close());
}

void TestWindowFaults::pipesAreRefusedAtOnce()
{
    QVERIFY(makeCollection(path(u"Example.qdz"_s), 2));
    const QString pipe = path(u"pipe.qdz"_s);
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    {
        PELQUIN window;
        window.startUp(429);
        // Opened as the collection: told, and the window shows an empty one.
        seam_->choose(pipe);
        window.action(u"FILEOPEN"_s)->trigger();
        QCOMPARE(window.entryLists().ALLQUEUE.records(), 0);
        auto messages = seam_->messages();
        QCOMPARE(messages.size(), size_t(1));
        QCOMPARE(messages[0].text, u"The collection file "_s + pipe +
                                       u" could not be opened: File System Error: Not a regular "
                                       "file: a device, a pipe or a socket cannot be used.|"
                                       "The window shows an empty collection."_s);
        // Chosen as the file to convert from: the converter check tells.
        seam_->reset();
        seam_->choose(pipe);
        FROMCSV();
        messages = seam_->messages();
        QCOMPARE(messages.size(), size_t(1));
        QCOMPARE(messages[0].text, u"Error: File System Error: Not a regular file: a device, a "
                                   "pipe or a socket cannot be used"_s);
    }
    QVERIFY(TESSARY.close());
    QCOMPARE(entries(dir_->path()), (QStringList{u"Example.qdz"_s, u"pipe.qdz"_s}));
}

void TestWindowFaults::reportFilesAreWrittenAsCollectionsAre_data()
{
    QTest::addColumn<bool>("printed");
    QTest::newRow("Save as PDF") << false;
    QTest::newRow("printed to a file") << true;
}

// The preview's Save as PDF and a print to a file: on a full disk the user
// is told and the file that was there keeps its bytes; with room, the new
// file is synced before it takes the name and its folder after.
void TestWindowFaults::reportFilesAreWrittenAsCollectionsAre()
{
    QFETCH(bool, printed);
    const QString target = path(u"report.pdf"_s);
    QVERIFY(writeFile(target, "the report saved before"));
    const QStringList before = entries(dir_->path());
    const rt::PageQueue queue = noisyPages(3);
    const auto write = [&] {
        if (printed) {
            rpt::setPrinterChoice([&target](QPrinter& printer, QWidget*) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(target);
                return true;
            });
            static_cast<void>(rpt::printQueuedPages(queue, nullptr));
            rpt::setPrinterChoice(nullptr);
        } else {
            seam_->choose(target);
            PREVIEW::ReportPreview preview(queue);
            preview.findChild<QAction*>(u"SAVEPDF"_s)->trigger();
        }
    };

    // A full disk: writes beyond 64 KB fail.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit full = saved;
    full.rlim_cur = rlim_t(64) * 1024;
    setrlimit(RLIMIT_FSIZE, &full);
    write();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    auto messages = seam_->messages();
    QCOMPARE(messages.size(), size_t(1));
    QVERIFY2(messages[0].text.contains(u": File System Error: the file would grow beyond the "
                                       "largest size the system allows (file too large).|A file "
                                       "of that name was left as it was."_s),
             qPrintable(messages[0].text));
    QCOMPARE(readFile(target), QByteArray("the report saved before"));
    QCOMPARE(entries(dir_->path()), before);

    seam_->reset();
    const DiskSteps steps;
    write();
    QVERIFY(seam_->messages().empty());
    const QString fault = steps.faultsFor(target);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const QByteArray pdf = readFile(target);
    QVERIFY(pdf.startsWith("%PDF-") && pdf.endsWith("%%EOF\n"));
    QCOMPARE(pdf.count("/Type /Page\n"), 3);
    QCOMPARE(entries(dir_->path()), before);
}

void TestWindowFaults::picturesAreBoundedBeforeDecoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("PCX claiming 10000 x 10000")
        << pcx(10000, 10000, QByteArray(qsizetype(3) * 1024 * 1024, '\xFF')) << u"pcx"_s << QSize();
    QTest::newRow("PCX claiming 10000 x 10000, named as a GIF")
        << pcx(10000, 10000, QByteArray(qsizetype(3) * 1024 * 1024, '\xFF')) << u"gif"_s << QSize();
    QTest::newRow("PNG claiming 40000 x 40000") << png(40000, 40000) << u"png"_s << QSize();
    QTest::newRow("PCX of 4 x 2") << pcx(4, 2, QByteArray(8, '\x01')) << u"pcx"_s << QSize(4, 2);
}

void TestWindowFaults::picturesAreBoundedBeforeDecoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, suffix);
    QFETCH(QSize, shown);
    const QString file = path(u"picture."_s + suffix);
    QVERIFY(writeFile(file, bytes));
    const QImage image = rt::loadPicture(file);
    QCOMPARE(image.isNull(), !shown.isValid());
    if (shown.isValid())
        QCOMPARE(image.size(), shown);
    QVERIFY(seam_->shown().empty());
}

void TestWindowFaults::metafileWithTextNeverShowsAnError()
{
    const QString file = path(u"text.wmf"_s);
    QVERIFY(writeFile(file, metafileWithText()));
    const QImage image = rt::loadPicture(file);
    // With the fonts set-up installs it is drawn; without them it is no picture.
    if (!image.isNull())
        QVERIFY(image.width() <= 16384 && image.height() <= 16384);
    QVERIFY(seam_->shown().empty());
}

void TestWindowFaults::messageBoxesShowPlainText()
{
    seam_.reset(); // the real boxes, answered below
    rt::QtInteraction real;
    Qt::TextFormat format = Qt::AutoText;
    QString text;
    const QString file = u"<b>Comics</b> & <i>more</i>.qdz"_s;
    ANSWER_MODAL(
        [&] {
            real.message({u"Can't open "_s + file + u"|Try again"_s, u"Open"_s});
        },
        QString(),
        [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            format = box->textFormat();
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(text, u"Can't open "_s + file + u"\nTry again"_s);
}

// What an exchange file with shifted columns makes: every entry of a category
// of its own. The window opens with all the tabs, numbered and in order, the
// bar scrolls, and a tab far along lists its entry.
void TestWindowFaults::everyCategoryOfTwentyThousandHasItsTab()
{
    constexpr int categories = 20'000;
    auto category = [](int c) { return u"Category %1"_s.arg(c, 5, 10, QLatin1Char('0')); };
    std::vector<support::Entry> entries;
    entries.reserve(categories);
    for (int i = 0; i < categories; ++i) {
        const int c = int(qint64(i) * 7919 % categories); // stored in no order of theirs
        entries.push_back({u"Title %1"_s.arg(c), {}, category(c)});
    }
    support::makeCollection(path(u"Example.qdz"_s), entries);
    PELQUIN& w = start();
    auto* sheet = find<TabSheet>(u"SHEET"_s);
    QCOMPARE(w.totalEntries(), categories);
    QCOMPARE(sheet->count(), categories + 1);
    QCOMPARE(sheet->tabText(0), allCaption);
    for (int i = 1; i <= categories; ++i) {
        if (sheet->tabText(i) != category(i - 1) || w.control(w.tabNumber(i)) != sheet->widget(i))
            QFAIL(qPrintable(u"tab %1 is \"%2\""_s.arg(i).arg(sheet->tabText(i))));
    }
    // Past the 545th, tabs take numbers above every other control.
    QCOMPARE(w.controlNumber(sheet->widget(499)), 545);
    QVERIFY(w.controlNumber(sheet->widget(500)) > 632);
    QCOMPARE(w.control(547), static_cast<QObject*>(find<QToolButton>(u"A"_s)));

    // The bar scrolls by whole tabs and back.
    auto* right = find<QToolButton>(u"ScrollRightButton"_s);
    auto* left = find<QToolButton>(u"ScrollLeftButton"_s);
    QCoreApplication::processEvents(); // the arrows follow before the bar is painted
    QVERIFY(right->isVisible() && right->isEnabled() && !left->isEnabled());
    QCOMPARE(sheet->firstShown(), 0);
    right->click();
    right->click();
    QCOMPARE(sheet->firstShown(), 2);
    QVERIFY(sheet->tabRect(0).isEmpty());
    QVERIFY(!sheet->tabRect(2).isEmpty());
    left->click();
    QCOMPARE(sheet->firstShown(), 1);

    // A tab far along, chosen, comes into view and lists its entry.
    sheet->setCurrentIndex(15'000);
    QCOMPARE(w.currentText(), category(14'999));
    QCOMPARE(w.currentTab(), w.tabNumber(15'000));
    QCOMPARE(rows(), QStringList{u"Title 14999 ()"_s});
    QCOMPARE(MOV.CATEGORY.str(), category(14'999));
    const QRect shown = sheet->tabRect(15'000);
    QVERIFY(sheet->rect().contains(shown));
    // Its neighbour in view is chosen by the mouse.
    const int next = sheet->tabRect(15'001).isEmpty() ? 14'999 : 15'001;
    QTest::mouseClick(sheet, Qt::LeftButton, {}, sheet->tabRect(next).center());
    QCOMPARE(w.currentText(), category(next - 1));
    QCOMPARE(rows(), QStringList{u"Title %1 ()"_s.arg(next - 1)});
    // The last one, and "ALL" again with the bar back at its start.
    sheet->setCurrentIndex(categories);
    QCOMPARE(rows(), QStringList{u"Title %1 ()"_s.arg(categories - 1)});
    QCoreApplication::processEvents(); // the arrows follow before the bar is painted
    QVERIFY(!right->isEnabled() && left->isEnabled());
    sheet->setCurrentIndex(0);
    QCOMPARE(w.entryLists().ACTQUEUE, &w.entryLists().ALLQUEUE);
    QCOMPARE(rows().size(), categories);
    QCOMPARE(sheet->firstShown(), 0);
}

QTEST_MAIN(TestWindowFaults)
#include "test_window_faults.moc"
