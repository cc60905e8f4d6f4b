#include "app/get_find_string.h"
#include "app/pelquin.h"
#include "app/procedure_calls.h"
#include "data/captions.h"
#include "data/collection.h"
#include "preview/report_preview.h"
#include "reports/report_registry.h"
#include "runtime/keyed_file.h"
#include "runtime/scripted_interaction.h"
#include "runtime/settings_file.h"
#include "runtime/values.h"
#include "windows/film_splash.h"

#include <memory>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <sqlite3.h>

namespace {

struct Entry
{
    Entry(QString t, QString a = {}, QString c = {}, quint8 d = 0, QString g = {},
          std::function<void(Record&)> f = {})
        : title(std::move(t)), artist(std::move(a)), category(std::move(c)), deleted(d),
          graphic(std::move(g)), fill(std::move(f))
    {
    }
    QString title;
    QString artist;
    QString category;
    quint8 deleted = 0;
    QString graphic;
    std::function<void(Record&)> fill; // the other fields
};

// A collection file made directly through the record store: the header
// record, then the entries in the order given.
void makeCollection(const QString& path, const std::vector<Entry>& entries)
{
    Record buffer;
    rt::KeyedFile file(collectionLayout(), buffer);
    file.setName(path);
    QVERIFY(createCollection(file));
    file.open();
    QCOMPARE(rt::errorCode(), 0);
    for (const Entry& e : entries) {
        stampNew(buffer);
        buffer.TITLE = e.title;
        buffer.ARTIST = e.artist;
        buffer.CATEGORY = e.category;
        buffer.GRAPHICFILE = e.graphic;
        if (e.fill)
            e.fill(buffer);
        BUILDKEYS(buffer);
        buffer.DELETED = e.deleted;
        file.add();
        QCOMPARE(rt::errorCode(), 0);
    }
    file.close();
}

qint64 recordCount(const QString& path)
{
    Record buffer;
    rt::KeyedFile file(collectionLayout(), buffer);
    file.setName(path);
    file.open(rt::ReadOnly | rt::DenyNone);
    const qint64 n = file.records();
    file.close();
    return n;
}

QStringList titlesIn(const QString& path)
{
    Record buffer;
    rt::KeyedFile file(collectionLayout(), buffer);
    file.setName(path);
    file.open(rt::ReadOnly | rt::DenyNone);
    QStringList titles;
    file.set();
    for (file.next(); rt::errorCode() == 0; file.next())
        titles << buffer.TITLE.str();
    file.close();
    return titles;
}

const std::vector<Entry> threeEntries = {
    {QStringLiteral("Beta"), QStringLiteral("Zeta Press"), QStringLiteral("Hero")},
    {QStringLiteral("Alpha"), QString(), QStringLiteral("Funny")},
    {QStringLiteral("Charlie"), QStringLiteral("Acme"), QStringLiteral("Hero")},
};

} // namespace

class TestApp : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home_;
    std::unique_ptr<QTemporaryDir> dir_;
    QString previousDir_;
    std::unique_ptr<rt::ScriptedInteraction> seam_;
    std::unique_ptr<PELQUIN> window_;
    int splashes_ = 0;
    int newFileNotices_ = 0;

    QString path(const QString& name) const { return dir_->filePath(name); }

    PELQUIN& start(int widthUnits = 429)
    {
        window_ = std::make_unique<PELQUIN>();
        window_->startUp(widthUnits);
        window_->activateWindow();
        if (!QTest::qWaitForWindowActive(window_.get()))
            qWarning("the main window did not become active");
        return *window_;
    }
    void stop()
    {
        window_.reset();
        TESSARY.close();
    }

    template <class T> T* find(const QString& name) const { return window_->findChild<T*>(name); }
    QListView* list() const { return find<QListView>(QStringLiteral("FILMLIST")); }
    QStringList rows() const
    {
        QStringList shown;
        auto* model = list()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            shown << model->index(r, 0).data().toString();
        return shown;
    }
    void clickRow(int row)
    {
        const QModelIndex index = list()->model()->index(row - 1, 0);
        list()->scrollTo(index);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->visualRect(index).center());
        // The choice is handled after the click.
        QCoreApplication::processEvents();
    }
    // The highlighted rows, from 1.
    QList<int> highlighted() const
    {
        QList<int> selected;
        for (const QModelIndex& index : list()->selectionModel()->selectedIndexes())
            selected << index.row() + 1;
        return selected;
    }
    void clickLetter(QChar letter)
    {
        auto* button = find<QToolButton>(letter == u'K' ? QStringLiteral("KA") : QString(letter));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QString checkedLetter() const
    {
        for (QChar c = u'A'; c <= u'Z'; c = QChar(c.unicode() + 1)) {
            auto* b = find<QToolButton>(c == u'K' ? QStringLiteral("KA") : QString(c));
            if (b && b->isChecked())
                return c;
        }
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The test-mode settings folder lies under the home folder; a home of
        // this run's own keeps parallel runs of this program apart.
        QVERIFY(home_.isValid());
        qputenv("HOME", QFile::encodeName(home_.path()));
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(rt::configFolder().startsWith(home_.path()));
        previousDir_ = QDir::currentPath();
    }

    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        QVERIFY(QDir::setCurrent(dir_->path()));
        QFile::remove(rt::settingsPath(settingsFileName));
        seam_ = std::make_unique<rt::ScriptedInteraction>();
        resetProcedureCalls();
        splashes_ = newFileNotices_ = 0;
        procedureCalls().FILMSPLASH = [this] { ++splashes_; };
        procedureCalls().NEWFILEOPENED = [this] { ++newFileNotices_; };
        procedureCalls().PRESSADD = [] {};
    }

    void cleanup()
    {
        stop();
        seam_.reset();
        QFile::remove(rt::settingsPath(settingsFileName));
        QDir::setCurrent(previousDir_);
        dir_.reset();
    }

    void firstRunWithoutExample()
    {
        PELQUIN& w = start();
        QCOMPARE(splashes_, 1);
        QCOMPARE(newFileNotices_, 1);
        QCOMPARE(QFileInfo(TESSARYFILE).fileName(), QStringLiteral("Newfile.qdz"));
        QVERIFY(QFile::exists(path(QStringLiteral("Newfile.qdz"))));
        QCOMPARE(recordCount(path(QStringLiteral("Newfile.qdz"))), 1);
        QCOMPARE(w.ALLQUEUE.records(), 0);
        QCOMPARE(list()->model()->rowCount(), 0);
        QCOMPARE(find<QLabel>(QStringLiteral("TOTALENTRIES"))->text(), QStringLiteral("0"));
        QVERIFY(seam_->messages().empty());
        QCOMPARE(rememberedCollection(), path(QStringLiteral("Newfile.qdz")));
        QVERIFY(find<QToolButton>(QStringLiteral("NEW"))->isEnabled());
        QVERIFY(w.action(QStringLiteral("FILMDUPLICATE"))->isEnabled());
        QVERIFY(!w.action(QStringLiteral("FILMUNDO"))->isEnabled());
    }

    void firstRunWithExample()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        QCOMPARE(newFileNotices_, 0);
        QVERIFY(!QFile::exists(path(QStringLiteral("Newfile.qdz"))));
        QCOMPARE(TESSARYFILE, path(QStringLiteral("Example.qdz")));
        QCOMPARE(w.TOTALENTRIES, 3);
        QCOMPARE(find<QLabel>(QStringLiteral("TOTALENTRIES"))->text(), QStringLiteral("3"));
        QCOMPARE(rows(),
                 (QStringList{QStringLiteral("Alpha ()"), QStringLiteral("Beta (Zeta Press)"),
                              QStringLiteral("Charlie (Acme)")}));
        // The first entry is shown in the grid.
        QCOMPARE(w.selectedRow(), 1);
        QCOMPARE(find<QLineEdit>(QStringLiteral("MOV:TITLE"))->text(), QStringLiteral("Alpha"));
        QCOMPARE(w.CURRENTSORTKEY, QStringLiteral("Alpha ()"));
        // Category tabs follow "ALL" in ascending order.
        auto* sheet = find<QTabWidget>(QStringLiteral("SHEET"));
        QCOMPARE(sheet->count(), 3);
        QCOMPARE(sheet->tabText(0), QStringLiteral("ALL"));
        QCOMPARE(sheet->tabText(1), QStringLiteral("Funny"));
        QCOMPARE(sheet->tabText(2), QStringLiteral("Hero"));
        QCOMPARE(w.control(47), sheet->widget(1));
        QVERIFY(seam_->messages().empty());
    }

    void windowTitle()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        QCOMPARE(PELQUIN::TITLESTRING.size(), 40);
        QVERIFY(PELQUIN::TITLESTRING.startsWith(QStringLiteral("'Quirlane' ")));
        QCOMPARE(PELQUIN::TITLESTRING.at(39), QChar(u'.'));
        QCOMPARE(PELQUIN::TITLESTRING.mid(10, 29).trimmed(), QString());
        QCOMPARE(w.windowTitle(), PELQUIN::TITLESTRING + QStringLiteral(" (") +
                                      path(QStringLiteral("Example.qdz")) + QStringLiteral(")"));
    }

    void controlNumbers_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        QTest::newRow("first menu item") << 1 << QStringLiteral("FILENEW");
        QTest::newRow("exit") << 6 << QStringLiteral("FILEEXIT");
        QTest::newRow("about") << 41 << QStringLiteral("HELPABOUT");
        QTest::newRow("sheet") << 45 << QStringLiteral("SHEET");
        QTest::newRow("all tab") << 46 << QStringLiteral("ALL");
        QTest::newRow("letter bar") << 546 << QStringLiteral("LETTER");
        QTest::newRow("A") << 547 << QStringLiteral("A");
        QTest::newRow("K") << 557 << QStringLiteral("KA");
        QTest::newRow("Z") << 572 << QStringLiteral("Z");
        QTest::newRow("list") << 573 << QStringLiteral("FILMLIST");
        QTest::newRow("new") << 574 << QStringLiteral("NEW");
        QTest::newRow("panel") << 596 << QStringLiteral("PANELUSE");
        QTest::newRow("FC1") << 597 << QStringLiteral("FC1");
        QTest::newRow("first entry") << 598 << QStringLiteral("MOV:TITLE");
        QTest::newRow("rating") << 604 << QStringLiteral("MOV:RATING");
        QTest::newRow("last entry") << 632 << QStringLiteral("MOV:LENDDATE");
    }
    void controlNumbers()
    {
        QFETCH(int, number);
        QFETCH(QString, name);
        window_ = std::make_unique<PELQUIN>();
        QObject* c = window_->control(number);
        QVERIFY(c);
        QCOMPARE(c->objectName(), name);
        QCOMPARE(window_->controlNumber(c), number);
    }

    void menusAndControls()
    {
        window_ = std::make_unique<PELQUIN>();
        PELQUIN& w = *window_;
        QCOMPARE(w.action(QStringLiteral("FILENEW"))->text(),
                 QStringLiteral("&New Quirlane File..."));
        QCOMPARE(w.action(QStringLiteral("FILENEW"))->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+B")));
        QCOMPARE(w.action(QStringLiteral("FILMDUPLICATE"))->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+M")));
        QCOMPARE(w.action(QStringLiteral("GRAPHICVIEW"))->shortcut(),
                 QKeySequence(QStringLiteral("Ctrl+I")));
        QCOMPARE(w.action(QStringLiteral("AVERY5160"))->text(),
                 QStringLiteral("Print Address Labels (1\" x 2.63\")"));
        QCOMPARE(find<QToolButton>(QStringLiteral("FIND"))->toolTip(),
                 QStringLiteral("Find Matching Comic Book"));
        QCOMPARE(find<QLabel>(QStringLiteral("REVIEWPIC"))->text(), QStringLiteral("HISTORY"));
        QCOMPARE(find<QCheckBox>(QStringLiteral("LISTBYSTARS"))->text(),
                 QStringLiteral("Sort by Publisher:"));
        QCOMPARE(find<QLineEdit>(QStringLiteral("MOV:TITLE"))->maxLength(), 100);
        QCOMPARE(find<QLineEdit>(QStringLiteral("MOV:RATING"))->maxLength(), 15);
        QCOMPARE(find<QComboBox>(QStringLiteral("MOV:CATEGORY"))->lineEdit()->maxLength(), 80);
        QCOMPARE(find<QLineEdit>(QStringLiteral("MOV:LENTTO"))->maxLength(), 80);
        QCOMPARE(w.unitGeometry(QStringLiteral("MOV:COPYDATE")), QRectF(375, 147, 30, 12));
        QCOMPARE(w.unitGeometry(QStringLiteral("FILMLIST")), QRectF(9, 21, 185, 192));
        QCOMPARE(w.unitGeometry(QStringLiteral("Z")), QRectF(9 + 13 * 25, 235, 13, 13));
        QCOMPARE(w.unitGeometry(QStringLiteral("FC13")).topLeft(), QPointF(203, 199));
        // Pixels follow the units of the window font.
        QCOMPARE(find<QWidget>(QStringLiteral("SHEET"))->geometry(),
                 w.units().toPixels(QRectF(3, 3, 417, 249)));
    }

    void reportsMenu_data()
    {
        QTest::addColumn<int>("caption");
        QTest::addColumn<QString>("newCaption");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("text");
        QTest::newRow("title list") << 0 << QString() << QStringLiteral("PRINTTITLELIST")
                                    << QStringLiteral("Print Comic List");
        QTest::newRow("issue date") << 0 << QString() << QStringLiteral("JUSTDATEREPORT")
                                    << QStringLiteral("Print Sorted by Issue Date - Short Report");
        QTest::newRow("buy date") << 0 << QString() << QStringLiteral("JUSTLENTDATEREPORT")
                                  << QStringLiteral("Print Sorted by Buy Date - Short Report");
        QTest::newRow("series") << 0 << QString() << QStringLiteral("JUSTLOCATIONREPORT")
                                << QStringLiteral("Print Sorted by Series - Short Report");
        QTest::newRow("all fields")
            << 0 << QString() << QStringLiteral("TITLEREPORT")
            << QStringLiteral("Print Sorted by Comic - All Fields Included");
        QTest::newRow("value") << 0 << QString() << QStringLiteral("JUSTVALUEREPORT")
                               << QStringLiteral("Print Sorted by Value - Short Report");
        QTest::newRow("changed publisher")
            << 3 << QStringLiteral("Imprint") << QStringLiteral("JUSTARTISTREPORT")
            << QStringLiteral("Print Sorted by Imprint - Short Report");
        QTest::newRow("changed title")
            << 1 << QStringLiteral("Book") << QStringLiteral("TITLEREVIEWREPORT")
            << QStringLiteral("Print Sorted by Book - Story Included");
        QTest::newRow("changed custom2")
            << 18 << QStringLiteral("Grade") << QStringLiteral("JUSTCUSTOM2REPORT")
            << QStringLiteral("Print Sorted by Grade - Short Report");
    }
    void reportsMenu()
    {
        QFETCH(int, caption);
        QFETCH(QString, newCaption);
        QFETCH(QString, item);
        QFETCH(QString, text);
        if (caption > 0)
            QVERIFY(rt::putIni(captionSection(caption), captionKey(caption), newCaption,
                               settingsFileName));
        PELQUIN& w = start();
        QCOMPARE(w.action(item)->text(), text);
        if (caption > 0) {
            auto* label = find<QLabel>(QStringLiteral("FC%1").arg(caption));
            QCOMPARE(label->text(), newCaption + QStringLiteral(":"));
            QVERIFY(label->width() >= label->sizeHint().width());
        }
        // The report procedure of the item names itself the same way.
        const rpt::ReportEntry* entry = rpt::findReport(
            item == u"JUSTLENTDATEREPORT" ? QStringLiteral("JUSTLENDDATEREPORT") : item);
        QVERIFY(entry);
        QCOMPARE(entry->menuText(), text);
    }

    void reportFromMenu_data()
    {
        QTest::addColumn<bool>("print");
        QTest::newRow("preview closed") << false;
        QTest::newRow("printed") << true;
    }
    void reportFromMenu()
    {
        QFETCH(bool, print);
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        const QString printed = path(QStringLiteral("printed.pdf"));
        rpt::setPrinterChoice([printed](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            return true;
        });
        QString pageText;
        // Each window of the run answers as a user would, once it is up.
        QTimer pages;
        pages.setInterval(5);
        connect(&pages, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (modal->objectName() == u"PRINTPAGES") {
                modal->findChild<QPushButton*>(QStringLiteral("OK"))->click();
            } else if (auto* preview = qobject_cast<PREVIEW::ReportPreview*>(modal)) {
                pageText = preview->statusZone(2);
                if (print)
                    preview->findChild<QToolButton*>(QStringLiteral("PRINTBUTTON"))->click();
                else
                    preview->close();
            }
        });
        pages.start();
        w.action(QStringLiteral("JUSTTITLEREPORT"))->trigger();
        pages.stop();
        rpt::setPrinterChoice(nullptr);
        QCOMPARE(pageText, QStringLiteral("Page 1 of 1"));
        QCOMPARE(QFile::exists(printed), print);
        // The run gave the file back; the main window opened it again.
        QCOMPARE(rpt::TESSARY_USED, 0);
        QVERIFY(TESSARY.isOpen());
        QCOMPARE(rows().size(), 3);
        QVERIFY(seam_->messages().empty());
    }

    void customFieldNamesRefreshCaptions()
    {
        PELQUIN& w = start();
        // The names window runs its own loop; answer it as a user would.
        QTimer::singleShot(0, this, [] {
            QWidget* names = QApplication::activeModalWidget();
            QVERIFY(names && names->objectName() == QStringLiteral("CUSTOMNAMES"));
            auto* entry = names->findChild<QLineEdit*>(QStringLiteral("FIELD3"));
            QVERIFY(entry);
            entry->selectAll();
            QTest::keyClicks(entry, QStringLiteral("Imprint"));
            QTest::mouseClick(names->findChild<QPushButton*>(QStringLiteral("OKBUTTON")),
                              Qt::LeftButton);
        });
        w.action(QStringLiteral("CUSTOMFIELDS"))->trigger();
        QCOMPARE(w.action(QStringLiteral("JUSTARTISTREPORT"))->text(),
                 QStringLiteral("Print Sorted by Imprint - Short Report"));
        QCOMPARE(find<QLabel>(QStringLiteral("FC3"))->text(), QStringLiteral("Imprint:"));
        QCOMPARE(rt::getIni(captionSection(3), captionKey(3), {}, settingsFileName),
                 QStringLiteral("Imprint"));
    }

    void customReportFromMenu_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("printed to the preview") << false;
        QTest::newRow("options cancelled") << true;
    }
    void customReportFromMenu()
    {
        QFETCH(bool, cancel);
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        QString pageText;
        bool printPressed = false;
        QTimer answer;
        answer.setInterval(5);
        connect(&answer, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (modal->objectName() == u"CUSTOMOPTIONS") {
                if (cancel) {
                    modal->findChild<QPushButton*>(QStringLiteral("CANCEL"))->click();
                    return;
                }
                modal->findChild<QCheckBox*>(QStringLiteral("FIELD1"))->setChecked(true);
                modal->findChild<QComboBox*>(QStringLiteral("CUSTOMKEY"))
                    ->setEditText(QStringLiteral("Comic"));
                // Clicked from an event of its own, once: the run's windows
                // come up inside the click, and this timer must answer them.
                if (!printPressed)
                    QTimer::singleShot(0, modal->findChild<QPushButton*>(QStringLiteral("PRINT2")),
                                       &QPushButton::click);
                printPressed = true;
            } else if (modal->objectName() == u"PRINTPAGES") {
                modal->findChild<QPushButton*>(QStringLiteral("OK"))->click();
            } else if (auto* preview = qobject_cast<PREVIEW::ReportPreview*>(modal)) {
                pageText = preview->statusZone(2);
                preview->close();
            }
        });
        answer.start();
        w.action(QStringLiteral("CUSTOMREPORT"))->trigger();
        answer.stop();
        QCOMPARE(pageText, cancel ? QString() : QStringLiteral("Page 1 of 1"));
        QCOMPARE(rpt::TESSARY_USED, 0);
        QVERIFY(TESSARY.isOpen());
        QCOMPARE(rows().size(), 3);
        QVERIFY(seam_->messages().empty());
    }

    void labelsFromMenu()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        QString pageText;
        QTimer answer;
        answer.setInterval(5);
        connect(&answer, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->objectName() == u"PRINTPAGES") {
                modal->findChild<QPushButton*>(QStringLiteral("OK"))->click();
            } else if (auto* preview = qobject_cast<PREVIEW::ReportPreview*>(modal)) {
                pageText = preview->statusZone(2);
                preview->close();
            }
        });
        answer.start();
        w.action(QStringLiteral("NOTECARD5315"))->trigger();
        answer.stop();
        // One note card a sheet.
        QCOMPARE(pageText, QStringLiteral("Page 1 of 3"));
        QVERIFY(TESSARY.isOpen());
        QCOMPARE(rows().size(), 3);
    }

    void openRememberedAndFileOpen()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        makeCollection(path(QStringLiteral("other.qdz")), {{QStringLiteral("Zebra")}});
        PELQUIN& w = start();
        seam_->choose(path(QStringLiteral("other.qdz")));
        w.action(QStringLiteral("FILEOPEN"))->trigger();
        QCOMPARE(seam_->dialogs().size(), size_t(1));
        QCOMPARE(seam_->dialogs()[0].title, QStringLiteral("Open a Different Quirlane File"));
        QCOMPARE(seam_->dialogs()[0].filter, QStringLiteral("Quirlane|*.qdz|ALL|*.*"));
        QCOMPARE(rows(), QStringList{QStringLiteral("Zebra ()")});
        QVERIFY(w.windowTitle().endsWith(QStringLiteral("(") + path(QStringLiteral("other.qdz")) +
                                         QStringLiteral(")")));
        QCOMPARE(rt::getIni(QStringLiteral("CurrentFile"), QStringLiteral("TessaryFile"), QString(),
                            settingsFileName),
                 path(QStringLiteral("other.qdz")));
        // The next start opens the remembered file.
        stop();
        PELQUIN& again = start();
        QCOMPARE(TESSARYFILE, path(QStringLiteral("other.qdz")));
        QCOMPARE(again.TOTALENTRIES, 1);
        QCOMPARE(newFileNotices_, 0);
        // A cancelled dialog changes nothing.
        seam_->chooseNothing();
        again.action(QStringLiteral("FILEOPEN"))->trigger();
        QCOMPARE(TESSARYFILE, path(QStringLiteral("other.qdz")));
        QVERIFY(TESSARY.isOpen());
    }

    void fileNew()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        seam_->choose(path(QStringLiteral("fresh.qdz")));
        w.action(QStringLiteral("FILENEW"))->trigger();
        QCOMPARE(seam_->dialogs()[0].title, QStringLiteral("Create a New Quirlane File"));
        QCOMPARE(seam_->dialogs()[0].mode, rt::FileDialogMode::Save);
        QCOMPARE(TESSARYFILE, path(QStringLiteral("fresh.qdz")));
        QVERIFY(TESSARY.isOpen());
        QCOMPARE(w.TOTALENTRIES, 0);
        QCOMPARE(rows(), QStringList());
        QCOMPARE(find<QTabWidget>(QStringLiteral("SHEET"))->count(), 1);
        QCOMPARE(find<QLineEdit>(QStringLiteral("MOV:TITLE"))->text(), QString());
        QVERIFY(seam_->messages().empty());
        QCOMPARE(recordCount(path(QStringLiteral("fresh.qdz"))), 1);
        QCOMPARE(rememberedCollection(), path(QStringLiteral("fresh.qdz")));
        // The old file is untouched.
        QCOMPARE(recordCount(path(QStringLiteral("Example.qdz"))), 4);
    }

    void saveAs()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        seam_->choose(path(QStringLiteral("copy.qdz")));
        w.action(QStringLiteral("FILESAVEAS"))->trigger();
        QCOMPARE(seam_->dialogs()[0].title, QStringLiteral("Save Quirlane File As ..."));
        QCOMPARE(TESSARYFILE, path(QStringLiteral("copy.qdz")));
        QCOMPARE(w.CHANGEFILE, path(QStringLiteral("copy.qdz")));
        QVERIFY(w.windowTitle().endsWith(QStringLiteral("(") + path(QStringLiteral("copy.qdz")) +
                                         QStringLiteral(")")));
        QCOMPARE(w.TOTALENTRIES, 3);
        QCOMPARE(rememberedCollection(), path(QStringLiteral("copy.qdz")));
        QVERIFY(seam_->messages().empty());
        stop();
        QCOMPARE(titlesIn(path(QStringLiteral("copy.qdz"))),
                 titlesIn(path(QStringLiteral("Example.qdz"))));
    }

    void openPurgesFlaggedAndBlankRecords()
    {
        makeCollection(path(QStringLiteral("Example.qdz")),
                       {{QStringLiteral("Live One")},
                        {QStringLiteral("Superseded"), {}, {}, 1},
                        {QString()},
                        {QStringLiteral("Deleted"), {}, {}, 1},
                        {QStringLiteral("Live Two"), QStringLiteral("Pub")}});
        PELQUIN& w = start();
        QCOMPARE(rows(),
                 (QStringList{QStringLiteral("Live One ()"), QStringLiteral("Live Two (Pub)")}));
        QCOMPARE(w.TOTALENTRIES, 2);
        stop();
        // The header record survives; the rest are gone from the file.
        QCOMPARE(titlesIn(path(QStringLiteral("Example.qdz"))),
                 (QStringList{QString(), QStringLiteral("Live One"), QStringLiteral("Live Two")}));
    }

    void entriesThatCannotBeRead()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        // Another program in the middle of writing the file keeps the purge out.
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path(QStringLiteral("Example.qdz"))).constData(),
                              &other),
                 SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        PELQUIN& w = start();
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        const auto messages = seam_->messages();
        QCOMPARE(messages.size(), size_t(1));
        QVERIFY2(messages[0].text.contains(QStringLiteral("could not be read")),
                 qPrintable(messages[0].text));
        QCOMPARE(w.TOTALENTRIES, 0);
        stop();
        QCOMPARE(titlesIn(path(QStringLiteral("Example.qdz"))).size(), 4);
    }

    void fileThatCannotBeOpened()
    {
        {
            QFile text(path(QStringLiteral("x.qdz")));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("This is not a collection file.\n");
        }
        rememberCollection(path(QStringLiteral("x.qdz")));
        PELQUIN& w = start();
        const auto messages = seam_->messages();
        QCOMPARE(messages.size(), size_t(1));
        QVERIFY(messages[0].text.contains(QStringLiteral("could not be opened")));
        QVERIFY(messages[0].text.contains(path(QStringLiteral("x.qdz"))));
        QCOMPARE(rows(), QStringList());
        QCOMPARE(w.TOTALENTRIES, 0);
        QVERIFY(w.windowTitle().endsWith(QStringLiteral("(") + path(QStringLiteral("x.qdz")) +
                                         QStringLiteral(")")));
        QCOMPARE(rememberedCollection(), path(QStringLiteral("x.qdz")));
        // The file itself is left alone.
        QFile text(path(QStringLiteral("x.qdz")));
        QVERIFY(text.open(QIODevice::ReadOnly));
        QCOMPARE(text.readAll(), QByteArray("This is not a collection file.\n"));
    }

    void resortByPublisher()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        QAbstractItemModelTester tester(w.listModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto* sort = find<QCheckBox>(QStringLiteral("LISTBYSTARS"));
        QTest::mouseClick(sort, Qt::LeftButton, {}, QPoint(4, sort->height() / 2));
        QCOMPARE(w.LISTBYSTARS, quint8(1));
        // No publisher: a blank row first.
        QCOMPARE(rows(), (QStringList{QString(), QStringLiteral("Acme (Charlie)"),
                                      QStringLiteral("Zeta Press (Beta)")}));
        QCOMPARE(w.selectedRow(), 1);
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Alpha"));
        QCOMPARE(w.CURRENTSORTKEY, QString());
        clickRow(3);
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Beta"));
        QCOMPARE(w.CURRENTSORTKEY, QStringLiteral("Zeta Press (Beta)"));
        // Back to title order; opening a file resets the order too.
        QTest::mouseClick(sort, Qt::LeftButton, {}, QPoint(4, sort->height() / 2));
        QCOMPARE(rows().first(), QStringLiteral("Alpha ()"));
        QTest::mouseClick(sort, Qt::LeftButton, {}, QPoint(4, sort->height() / 2));
        w.OPENTESSARY();
        QVERIFY(!sort->isChecked());
        QCOMPARE(rows().first(), QStringLiteral("Alpha ()"));
    }

    void letterBar_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("action"); // letter to press, or "row N" to choose
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<QString>("letter"); // checked afterwards, blank for none
        const QStringList titles{QStringLiteral("7 Seas"), QStringLiteral("Alpha"),
                                 QStringLiteral("Charlie"), QStringLiteral("beta")};
        QTest::newRow("C jumps to C")
            << titles << QStringLiteral("C") << QStringLiteral("Charlie") << QStringLiteral("C");
        QTest::newRow("B finds the small b")
            << titles << QStringLiteral("B") << QStringLiteral("Charlie") << QStringLiteral("C");
        QTest::newRow("M past the end selects the last row")
            << titles << QStringLiteral("M") << QStringLiteral("beta") << QStringLiteral("B");
        QTest::newRow("showing b selects B")
            << titles << QStringLiteral("row 4") << QStringLiteral("beta") << QStringLiteral("B");
        QTest::newRow("a digit selects none")
            << titles << QStringLiteral("row 1") << QStringLiteral("7 Seas") << QString();
    }
    void letterBar()
    {
        QFETCH(QStringList, titles);
        QFETCH(QString, action);
        QFETCH(QString, shownTitle);
        QFETCH(QString, letter);
        std::vector<Entry> entries;
        for (const QString& t : titles)
            entries.push_back({t});
        makeCollection(path(QStringLiteral("Example.qdz")), entries);
        PELQUIN& w = start();
        if (action.startsWith(QStringLiteral("row "))) {
            clickRow(2);
            clickRow(action.mid(4).toInt());
        } else {
            clickLetter(action.at(0));
        }
        QCOMPARE(MOV.TITLE.str(), shownTitle);
        QCOMPARE(find<QLineEdit>(QStringLiteral("MOV:TITLE"))->text(), shownTitle);
        QCOMPARE(checkedLetter(), letter);
        QCOMPARE(w.ACTQUEUE->get(w.selectedRow())->POINTER, w.CURRENTPOINTER);
    }

    void layoutByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<int>("kMilli");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRectF>("place");
        QTest::newRow("429 keeps the sheet")
            << 429 << 1 << 1000 << QStringLiteral("SHEET") << QRectF(3, 3, 417, 249);
        QTest::newRow("429 keeps the letters")
            << 429 << 1 << 1000 << QStringLiteral("A") << QRectF(9, 235, 13, 13);
        QTest::newRow("429 leaves the picture button unplaced")
            << 429 << 1 << 1000 << QStringLiteral("IMAGEBUTTON") << QRectF();
        QTest::newRow("K 2 sheet")
            << 858 << 2 << 2000 << QStringLiteral("SHEET") << QRectF(6, 6, 834, 498);
        QTest::newRow("K 2 New") << 858 << 2 << 2000 << QStringLiteral("NEW")
                                 << QRectF(410, 44, 25, 25);
        QTest::newRow("K 2 Duplicate")
            << 858 << 2 << 2000 << QStringLiteral("DUPLICATE") << QRectF(460, 44, 25, 25);
        QTest::newRow("K 2 letter A")
            << 858 << 2 << 2000 << QStringLiteral("A") << QRectF(38, 470, 13, 13);
        QTest::newRow("K 2 list") << 858 << 2 << 2000 << QStringLiteral("FILMLIST")
                                  << QRectF(18, 42, 370, 300);
        QTest::newRow("K 2 buy price")
            << 858 << 2 << 2000 << QStringLiteral("MOV:BUYPRICE") << QRectF(710, 396, 100, 24);
        QTest::newRow("430 gives 1.002")
            << 430 << 2 << 1002 << QStringLiteral("PANELUSE")
            << QRectF(199 * 1.002, 58 * 1.002, 213 * 1.002, 173 * 1.002);
        QTest::newRow("whole part of the tool buttons")
            << 430 << 2 << 1002 << QStringLiteral("SONGSWINDOW")
            << QRectF(205 + 25 * 7 * 1.002, 22, 25, 25);
    }
    void layoutByWidth()
    {
        QFETCH(int, width);
        QFETCH(int, beeps);
        QFETCH(int, kMilli);
        QFETCH(QString, control);
        QFETCH(QRectF, place);
        PELQUIN& w = start(width);
        QCOMPARE(w.widthUnits(), width);
        QCOMPARE(seam_->beeps(rt::Beep::Exclamation), beeps);
        QCOMPARE(w.KMILLI, kMilli);
        const QRectF actual = w.unitGeometry(control);
        if (place.isNull()) {
            QCOMPARE(actual.topLeft(), QPointF(0, 0));
        } else {
            QCOMPARE(actual, place);
            QCOMPARE(find<QWidget>(control)->geometry(), w.units().toPixels(place));
        }
    }

    void opensAtAFittingSize()
    {
        window_ = std::make_unique<PELQUIN>();
        window_->startUp();
        const QRect screen = window_->screen()->availableGeometry();
        QVERIFY(window_->width() <= screen.width());
        QVERIFY(window_->height() <= screen.height());
        // The sheet fits in the window at the scale chosen.
        const QRect sheet = find<QWidget>(QStringLiteral("SHEET"))->geometry();
        QVERIFY(sheet.right() < window_->centralWidget()->width());
        QVERIFY(sheet.bottom() < window_->centralWidget()->height());
        QCOMPARE(window_->KMILLI > 1000, window_->widthUnits() > 429);
    }

    void layoutFollowsResize()
    {
        PELQUIN& w = start(429);
        w.resize(w.units().xPixels(858), w.height() * 2);
        QCOMPARE(w.unitGeometry(QStringLiteral("SHEET")), QRectF(6, 6, 834, 498));
        w.resize(w.units().xPixels(429), w.height());
        QCOMPARE(w.unitGeometry(QStringLiteral("SHEET")), QRectF(3, 3, 417, 249));
    }

    void fieldGridBinding()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        start();
        auto* title = find<QLineEdit>(QStringLiteral("MOV:TITLE"));
        QCOMPARE(title->text(), QStringLiteral("Alpha"));
        title->setFocus();
        title->end(false);
        QTest::keyClicks(title, QStringLiteral("bet"));
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Alphabet"));
        auto* artist = find<QComboBox>(QStringLiteral("MOV:ARTIST"));
        QCOMPARE(artist->count(), 2); // the publishers of the collection
        QTest::keyClicks(artist->lineEdit(), QStringLiteral("Marvelous"));
        QCOMPARE(MOV.ARTIST.str(), QStringLiteral("Marvelous"));
        // The location accepts 80 characters and keeps 50.
        auto* lentTo = find<QLineEdit>(QStringLiteral("MOV:LENTTO"));
        lentTo->setText(QString(70, u'x'));
        Q_EMIT lentTo->textEdited(lentTo->text());
        QCOMPARE(MOV.LENTTO.str().size(), 50);
    }

    void picturedEntries_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("beeps");
        QTest::newRow("amount") << QStringLiteral("MOV:VALUE") << QStringLiteral("1234.5")
                                << QStringLiteral("$1,234.50") << 0;
        QTest::newRow("amount as shown")
            << QStringLiteral("MOV:BUYPRICE") << QStringLiteral("$99,999.99")
            << QStringLiteral("$99,999.99") << 0;
        QTest::newRow("amount beyond seven digits")
            << QStringLiteral("MOV:VALUE") << QStringLiteral("123456.78") << QString() << 1;
        QTest::newRow("not an amount")
            << QStringLiteral("MOV:VALUE") << QStringLiteral("abc") << QString() << 1;
        QTest::newRow("date") << QStringLiteral("MOV:LENDDATE") << QStringLiteral("3/7/2001")
                              << QStringLiteral("03/07/2001") << 0;
        QTest::newRow("not a date")
            << QStringLiteral("MOV:LENDDATE") << QStringLiteral("13/45/2001") << QString() << 1;
        QTest::newRow("blank date")
            << QStringLiteral("MOV:LENDDATE") << QString() << QString() << 0;
    }
    void picturedEntries()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(int, beeps);
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        start();
        seam_->reset();
        auto* edit = find<QLineEdit>(text);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, stored);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(seam_->beeps(), beeps);
        QCOMPARE(edit->text(), shown);
        if (text == u"MOV:LENDDATE") {
            const QString expected =
                shown.isEmpty() ? QString() : QString::number(rt::dayNumber(QDate(2001, 3, 7)));
            QCOMPARE(MOV.LENDDATE.str(), expected);
        } else if (!shown.isEmpty()) {
            const rt::Decimal amount = text == u"MOV:VALUE" ? MOV.VALUE : MOV.BUYPRICE;
            QCOMPARE(rt::formatCurrency(amount), shown);
        } else {
            QVERIFY(MOV.VALUE.isZero());
        }
    }

    void pictureOfTheEntry_data()
    {
        QTest::addColumn<QSize>("pixels"); // empty: no picture file
        QTest::addColumn<bool>("capped");
        QTest::addColumn<int>("width"); // window units; 0: the size that fits the screen
        QTest::newRow("large picture is capped") << QSize(400, 600) << true << 0;
        QTest::newRow("small picture at its size") << QSize(30, 40) << false << 0;
        QTest::newRow("stops above the letter bar") << QSize(400, 600) << true << 430;
    }
    void pictureOfTheEntry()
    {
        QFETCH(QSize, pixels);
        QFETCH(bool, capped);
        QFETCH(int, width);
        QImage cover(pixels, QImage::Format_RGB32);
        cover.fill(Qt::red);
        QVERIFY(QDir().mkpath(path(QStringLiteral("covers"))));
        QVERIFY(cover.save(path(QStringLiteral("covers/one.png"))));
        makeCollection(path(QStringLiteral("Example.qdz")),
                       {{QStringLiteral("Pictured"), {}, {}, 0, QStringLiteral("covers/one.png")},
                        {QStringLiteral("Plain")}});
        PELQUIN& w = width ? start(width) : start();
        auto* image = find<QLabel>(QStringLiteral("IMAGE"));
        const QSizeF natural = w.units().toUnits(pixels);
        QSizeF expected = capped ? QSizeF(80, 100) : natural;
        const double imageTop = w.unitGeometry(QStringLiteral("IMAGE")).y();
        if (imageTop > 0)
            expected.setHeight(std::min(expected.height(),
                                        w.unitGeometry(QStringLiteral("A")).y() - imageTop - 1));
        if (width)
            QVERIFY(expected.height() < 100);
        QCOMPARE(QSizeF(w.IWIDTH, w.IHEIGHT), expected);
        QCOMPARE(image->size(), w.units().toPixels(expected));
        QVERIFY(!image->pixmap().isNull());
        // No picture: the built-in one, or nothing when it is missing.
        clickRow(2);
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Plain"));
        QVERIFY(w.IWIDTH <= 80 && w.IHEIGHT <= 100);
    }

    void listAlertKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("command");
        QTest::newRow("Insert") << int(Qt::Key_Insert) << QStringLiteral("FILMNEW");
        QTest::newRow("Delete") << int(Qt::Key_Delete) << QStringLiteral("FILMDELETE");
    }
    void listAlertKeys()
    {
        QFETCH(int, key);
        QFETCH(QString, command);
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        QSignalSpy posted(w.action(command), &QAction::triggered);
        list()->setFocus();
        QTest::keyClick(list(), Qt::Key(key));
        QTRY_COMPARE(posted.count(), 1);
    }

    void categoryTab()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        auto* sheet = find<QTabWidget>(QStringLiteral("SHEET"));
        sheet->setCurrentIndex(2); // "Hero"
        QCOMPARE(w.CURRENTTEXT, QStringLiteral("Hero"));
        QCOMPARE(w.CURRENTTAB, 48);
        QCOMPARE(w.ACTQUEUE, &w.TABQUEUE);
        QCOMPARE(rows(), (QStringList{QStringLiteral("Beta (Zeta Press)"),
                                      QStringLiteral("Charlie (Acme)")}));
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Beta"));
        sheet->setCurrentIndex(0);
        QCOMPARE(w.ACTQUEUE, &w.ALLQUEUE);
        QCOMPARE(rows().size(), 3);
    }

    void helpAndWebPages()
    {
        PELQUIN& w = start();
        seam_->reset();
        w.action(QStringLiteral("HELPCONTENTS"))->trigger();
        w.action(QStringLiteral("HELPSEARCH"))->trigger();
        w.action(QStringLiteral("QUIRLANE"))->trigger();
        w.action(QStringLiteral("ORVANE"))->trigger();
        const auto& shown = seam_->shown();
        QCOMPARE(shown.size(), size_t(4));
        QCOMPARE(shown[0].kind, rt::ScriptedInteraction::Shown::Help);
        QCOMPARE(shown[0].helpPlace, rt::HelpPlace::Contents);
        QCOMPARE(shown[1].helpPlace, rt::HelpPlace::Search);
        QCOMPARE(shown[1].text, QString());
        QCOMPARE(shown[2].kind, rt::ScriptedInteraction::Shown::Url);
        QCOMPARE(shown[2].text, procedureCalls().productPage);
        QCOMPARE(shown[3].text, procedureCalls().homePage);
    }

    void editTracking()
    {
        int pressAdd = 0;
        procedureCalls().PRESSADD = [&] { ++pressAdd; };
        // An empty collection: moving into a field asks for an entry first.
        PELQUIN& empty = start();
        QVERIFY(!empty.action(QStringLiteral("FILMSAVE"))->isEnabled());
        QTest::mouseClick(find<QLineEdit>(QStringLiteral("MOV:MEDIA")), Qt::LeftButton);
        QCOMPARE(pressAdd, 1);
        QCOMPARE(empty.RECORDCHANGED, quint8(0));
        stop();

        makeCollection(path(QStringLiteral("other.qdz")), threeEntries);
        rememberCollection(path(QStringLiteral("other.qdz")));
        PELQUIN& w = start();
        QVERIFY(!find<QToolButton>(QStringLiteral("SAVE"))->isEnabled());
        QTest::mouseClick(find<QLineEdit>(QStringLiteral("MOV:MEDIA")), Qt::LeftButton);
        QCOMPARE(w.RECORDCHANGED, quint8(1));
        QVERIFY(find<QToolButton>(QStringLiteral("SAVE"))->isEnabled());
        QVERIFY(w.action(QStringLiteral("FILMSAVE"))->isEnabled());
        // A letter jump drops the touch.
        clickLetter(u'C');
        QCOMPARE(w.RECORDCHANGED, quint8(0));
        QVERIFY(!find<QToolButton>(QStringLiteral("SAVE"))->isEnabled());
        QCOMPARE(pressAdd, 1);
    }

    void newSaveAndUndo()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        QAbstractItemModelTester tester(w.listModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        w.action(QStringLiteral("FILMNEW"))->trigger();
        QVERIFY(w.PENDINGADD != 0);
        QCOMPARE(rows().size(), 4);
        QCOMPARE(rows().last(), QString());
        QCOMPARE(w.selectedRow(), 4);
        QVERIFY(!find<QToolButton>(QStringLiteral("NEW"))->isEnabled());
        QVERIFY(!w.action(QStringLiteral("FILMDUPLICATE"))->isEnabled());
        QVERIFY(w.action(QStringLiteral("FILMUNDO"))->isEnabled());
        auto* title = find<QLineEdit>(QStringLiteral("MOV:TITLE"));
        QCOMPARE(title->text(), QString());
        QTest::keyClicks(title, QStringLiteral("Delta"));
        w.action(QStringLiteral("FILMSAVE"))->trigger();
        QCOMPARE(w.PENDINGADD, 0);
        QCOMPARE(rows().last(), QStringLiteral("Delta ()"));
        QCOMPARE(w.selectedRow(), 4);
        QCOMPARE(w.TOTALENTRIES, 4);
        QVERIFY(find<QToolButton>(QStringLiteral("NEW"))->isEnabled());
        // The first undo brings back the blank pending record as a live entry.
        w.action(QStringLiteral("FILMUNDO"))->trigger();
        QCOMPARE(rows(), (QStringList{QString(), QStringLiteral("Alpha ()"),
                                      QStringLiteral("Beta (Zeta Press)"),
                                      QStringLiteral("Charlie (Acme)")}));
        // The second re-selects the entry shown before New.
        w.action(QStringLiteral("FILMUNDO"))->trigger();
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Alpha"));
        QCOMPARE(w.selectedRow(), 2);
        QVERIFY(!w.action(QStringLiteral("FILMUNDO"))->isEnabled());
        stop();
        // The blank record is purged at the next open.
        PELQUIN& again = start();
        QCOMPARE(again.TOTALENTRIES, 3);
    }

    void newSavedBlankIsAbandoned()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        w.action(QStringLiteral("FILMNEW"))->trigger();
        w.action(QStringLiteral("FILMSAVE"))->trigger();
        QCOMPARE(w.PENDINGADD, 0);
        QCOMPARE(rows().size(), 3);
        QCOMPARE(w.TOTALENTRIES, 3);
        QCOMPARE(TESSARY.records(), 4);
    }

    void newOnCategoryTab()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        find<QTabWidget>(QStringLiteral("SHEET"))->setCurrentIndex(2);
        QTest::keyClick(list(), Qt::Key_Insert);
        QTRY_VERIFY(w.PENDINGADD != 0);
        QCOMPARE(MOV.CATEGORY.str(), QStringLiteral("Hero"));
        QCOMPARE(rows().size(), 3);
        QCOMPARE(w.ALLQUEUE.records(), 3);
    }

    void duplicate()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("MOV:MEDIA")), QStringLiteral("Floppy"));
        const qint32 shown = w.CURRENTPOINTER;
        QTest::mouseClick(find<QToolButton>(QStringLiteral("DUPLICATE")), Qt::LeftButton);
        QVERIFY(w.PENDINGADD != 0 && w.PENDINGADD != shown);
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Alpha"));
        QCOMPARE(MOV.MEDIA.str(), QStringLiteral("Floppy"));
        QCOMPARE(MOV.DELETED, quint8(1));
        QVERIFY(!find<QToolButton>(QStringLiteral("DUPLICATE"))->isEnabled());
        QVERIFY(w.action(QStringLiteral("FILMDUPLICATE"))->isEnabled());
        QVERIFY(w.action(QStringLiteral("FILMNEW"))->isEnabled());
    }

    void deleteAndUndo()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        clickRow(2);
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Beta"));
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("MOV:LOCATION")), QStringLiteral("Box 9"));
        w.action(QStringLiteral("FILMDELETE"))->trigger();
        QCOMPARE(rows(),
                 (QStringList{QStringLiteral("Alpha ()"), QStringLiteral("Charlie (Acme)")}));
        QCOMPARE(w.TOTALENTRIES, 2);
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Charlie"));
        w.action(QStringLiteral("FILMUNDO"))->trigger();
        QCOMPARE(rows().size(), 3);
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Beta"));
        QCOMPARE(MOV.LOCATION.str(), QStringLiteral("Box 9"));
        QCOMPARE(w.selectedRow(), 2);
    }

    void choosingAnotherRowSavesTheTouchedEntry()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        const qint32 before = w.CURRENTPOINTER;
        auto* media = find<QLineEdit>(QStringLiteral("MOV:MEDIA"));
        QTest::mouseClick(media, Qt::LeftButton);
        QTest::keyClicks(media, QStringLiteral("Floppy"));
        QCOMPARE(w.RECORDCHANGED, quint8(1));
        clickRow(3);
        QCOMPARE(MOV.TITLE.str(), QStringLiteral("Charlie"));
        QCOMPARE(w.RECORDCHANGED, quint8(0));
        QCOMPARE(w.selectedRow(), 3);
        QCOMPARE(highlighted(), QList<int>{3});
        const ListEntry* alpha = w.ALLQUEUE.get(1);
        QVERIFY(alpha->POINTER != before);
        TESSARY.fetch(alpha->POINTER);
        QCOMPARE(MOV.MEDIA.str(), QStringLiteral("Floppy"));
        TESSARY.fetch(before);
        QCOMPARE(MOV.DELETED, quint8(1));
        QCOMPARE(w.UNDOQUEUE.records(), 1);
    }

    void keyboardChoosesRows()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        list()->setFocus();
        QTest::keyClick(list(), Qt::Key_Down);
        QTRY_COMPARE(MOV.TITLE.str(), QStringLiteral("Beta"));
        QTest::keyClick(list(), Qt::Key_End);
        QTRY_COMPARE(MOV.TITLE.str(), QStringLiteral("Charlie"));
        QCOMPARE(w.selectedRow(), 3);
        QCOMPARE(checkedLetter(), QStringLiteral("C"));
    }

    void pictureChoiceSaves()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        const qint32 before = w.CURRENTPOINTER;
        seam_->choose(path(QStringLiteral("cover.gif")));
        QTest::mouseClick(find<QWidget>(QStringLiteral("ADDBUTTON")), Qt::LeftButton);
        QCOMPARE(seam_->dialogs().at(0).title, QStringLiteral("Pick a Graphic File"));
        QVERIFY(w.CURRENTPOINTER != before);
        TESSARY.fetch(w.CURRENTPOINTER);
        QCOMPARE(MOV.GRAPHICFILE.str(), path(QStringLiteral("cover.gif")));
    }

    void historyAndStoryWindowsSave_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::newRow("history") << QStringLiteral("COMMENT") << QStringLiteral("COMMENTWINDOW")
                                 << QStringLiteral("MOV:CONTENTS");
        QTest::newRow("story") << QStringLiteral("SONGSWINDOW") << QStringLiteral("SONGSWINDOW")
                               << QStringLiteral("MOV:SONGS");
    }
    void historyAndStoryWindowsSave()
    {
        QFETCH(QString, button);
        QFETCH(QString, window);
        QFETCH(QString, box);
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        const qint32 before = w.CURRENTPOINTER;
        QTimer::singleShot(0, this, [window, box] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog && dialog->objectName() == window);
            auto* text = dialog->findChild<QWidget*>(box);
            QVERIFY(text);
            text->setFocus();
            QTest::keyClicks(text, QStringLiteral("Found in an attic."));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("OK")),
                              Qt::LeftButton);
        });
        QTest::mouseClick(find<QWidget>(button), Qt::LeftButton);
        // The window's edit is saved as a new version of the entry.
        QVERIFY(w.CURRENTPOINTER != before);
        TESSARY.fetch(w.CURRENTPOINTER);
        const QString stored =
            box == QStringLiteral("MOV:CONTENTS") ? MOV.CONTENTS.str() : MOV.SONGS.str();
        QCOMPARE(stored, QStringLiteral("Found in an attic."));
    }

    void viewGraphicShowsThePicture()
    {
        QImage cover(QSize(90, 120), QImage::Format_RGB32);
        cover.fill(Qt::blue);
        QVERIFY(cover.save(path(QStringLiteral("cover.png"))));
        makeCollection(path(QStringLiteral("Example.qdz")),
                       {{QStringLiteral("Pictured"), {}, {}, 0, QStringLiteral("cover.png")}});
        PELQUIN& w = start();
        const qint32 before = w.CURRENTPOINTER;
        QSize shown;
        QTimer::singleShot(0, this, [&shown] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog && dialog->objectName() == QStringLiteral("VIEWGRAPHIC"));
            if (auto* picture = dialog->findChild<QLabel*>(QStringLiteral("IM")))
                shown = picture->pixmap().size();
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("OK")),
                              Qt::LeftButton);
        });
        QTest::mouseClick(find<QWidget>(QStringLiteral("IMAGEBUTTON")), Qt::LeftButton);
        QCOMPARE(shown, QSize(90, 120));
        // The button only shows the picture; nothing is saved.
        QCOMPARE(w.CURRENTPOINTER, before);
    }

    void find_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("marked"); // the control left with the selection
        QTest::newRow("case counts")
            << QStringLiteral("marvel") << false << QStringList() << QString();
        QTest::newRow("case ignored")
            << QStringLiteral("marvel") << true << QStringList{QStringLiteral("Gamma (Marvel)")}
            << QStringLiteral("MOV:CUSTOM1");
        QTest::newRow("story only") << QStringLiteral("dragons") << false
                                    << QStringList{QStringLiteral("Alpha ()")} << QString();
        QTest::newRow("publisher and custom field")
            << QStringLiteral("Marvel") << false << QStringList{QStringLiteral("Gamma (Marvel)")}
            << QStringLiteral("MOV:CUSTOM1");
        QTest::newRow("never a flagged record")
            << QStringLiteral("Hidden") << false << QStringList() << QString();
        QTest::newRow("two entries in key order")
            << QStringLiteral("a") << false
            << QStringList{QStringLiteral("Alpha ()"), QStringLiteral("Gamma (Marvel)")}
            << QString();
    }
    void find()
    {
        QFETCH(QString, text);
        QFETCH(bool, ignoreCase);
        QFETCH(QStringList, found);
        QFETCH(QString, marked);
        makeCollection(path(QStringLiteral("Example.qdz")),
                       {{QStringLiteral("Gamma"),
                         QStringLiteral("Marvel"),
                         {},
                         0,
                         {},
                         [](Record& r) { r.CUSTOM1 = QStringLiteral("Marvel Age"); }},
                        {QStringLiteral("Alpha"),
                         {},
                         {},
                         0,
                         {},
                         [](Record& r) { r.SONGS = QStringLiteral("Here be dragons."); }},
                        {QStringLiteral("Hidden"), {}, {}, 1}});
        int asked = 0;
        procedureCalls().GETFINDSTRING = [&](QString& s, quint8& ic) {
            ++asked;
            s = text;
            ic = ignoreCase ? 1 : 0;
        };
        PELQUIN& w = start();
        auto* sheet = find<QTabWidget>(QStringLiteral("SHEET"));
        w.action(QStringLiteral("FILMFIND"))->trigger();
        QCOMPARE(asked, 1);
        if (found.isEmpty()) {
            QCOMPARE(seam_->messages().size(), size_t(1));
            QCOMPARE(seam_->messages()[0].text, QStringLiteral("No Matching Comics Were Found"));
            QCOMPARE(seam_->messages()[0].caption, QStringLiteral("Find Matching Comic Entries"));
            QCOMPARE(w.PENDINGFIND, 0);
            QCOMPARE(sheet->count(), 1);
            return;
        }
        QCOMPARE(rows(), found);
        QCOMPARE(w.PENDINGFIND, 47);
        QCOMPARE(sheet->count(), 2);
        QCOMPARE(sheet->tabText(1), QStringLiteral("Has \"") + text + QStringLiteral("\""));
        QCOMPARE(sheet->currentIndex(), 1);
        QVERIFY(!w.action(QStringLiteral("FILMSAVE"))->isEnabled());
        QVERIFY(!w.action(QStringLiteral("FILMUNDO"))->isEnabled());
        QCOMPARE(w.selectedRow(), 1);
        if (!marked.isEmpty()) {
            auto* edit = find<QLineEdit>(marked);
            QCOMPARE(edit->selectedText().toUpper(), text.toUpper());
        }
        for (QLineEdit* edit : window_->findChildren<QLineEdit*>())
            if (edit->objectName() != marked && edit->objectName().startsWith(u'M'))
                QVERIFY2(edit->selectedText().isEmpty(), qPrintable(edit->objectName()));
        // Leaving the result tab removes it.
        sheet->setCurrentIndex(0);
        QCOMPARE(sheet->count(), 1);
        QCOMPARE(w.PENDINGFIND, 0);
        QCOMPARE(w.ACTQUEUE, &w.ALLQUEUE);
        QCOMPARE(rows().size(), 2);
    }

    void findDialog()
    {
        PELQUIN& w = start();
        // The dialog opens with the previous text; Cancel blanks it.
        w.FINDSTRING = QStringLiteral("old");
        QString seen;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<GetFindString*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Find Matching Entries"));
            auto* text = dialog->findChild<QLineEdit*>(QStringLiteral("FINDSTRING"));
            seen = text->text();
            QCOMPARE(text->maxLength(), 20);
            QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("CANCEL")),
                              Qt::LeftButton);
        });
        w.action(QStringLiteral("FILMFIND"))->trigger();
        QCOMPARE(seen, QStringLiteral("old"));
        QCOMPARE(w.FINDSTRING, QString());
        QVERIFY(seam_->messages().empty());
        QTimer::singleShot(0, this, [&] {
            auto* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            seen = dialog->findChild<QLineEdit*>(QStringLiteral("FINDSTRING"))->text();
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("FINDSTRING")),
                             QStringLiteral("zz"));
            dialog->findChild<QCheckBox*>(QStringLiteral("IGNORECASE"))->setChecked(true);
            QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("OK")), Qt::LeftButton);
        });
        w.action(QStringLiteral("FILMFIND"))->trigger();
        QCOMPARE(seen, QString());
        QCOMPARE(w.FINDSTRING, QStringLiteral("ZZ"));
        QCOMPARE(w.IGNORECASE, quint8(1));
        QCOMPARE(seam_->messages().size(), size_t(1)); // nothing matches in an empty file
    }

    void exchangeCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("to CSV") << QStringLiteral("CONVERTTOCSV");
        QTest::newRow("from CSV") << QStringLiteral("CONVERTFROMCSV");
    }
    void exchangeCommands()
    {
        QFETCH(QString, command);
        PELQUIN& w = start();
        seam_->reset();
        seam_->chooseNothing();
        w.action(command)->trigger();
        // The converter asks for its file; cancelled, it does nothing more.
        QCOMPARE(seam_->dialogs().size(), size_t(1));
        QVERIFY(seam_->messages().empty());
        QVERIFY(TESSARY.isOpen());
    }

    void realSplashClosesByItself()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        resetProcedureCalls();
        procedureCalls().NEWFILEOPENED = [this] { ++newFileNotices_; };
        const int delay = FilmSplash::closeDelay();
        FilmSplash::setCloseDelay(20);
        PELQUIN& w = start();
        FilmSplash::setCloseDelay(delay);
        QCOMPARE(w.TOTALENTRIES, 3);
        QVERIFY(w.isVisible());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void exitShutsDown()
    {
        makeCollection(path(QStringLiteral("Example.qdz")), threeEntries);
        PELQUIN& w = start();
        QSignalSpy finished(&w, &PELQUIN::finished);
        QVERIFY(TESSARY.isOpen());
        w.action(QStringLiteral("FILEEXIT"))->trigger();
        QCOMPARE(finished.count(), 1);
        QVERIFY(!TESSARY.isOpen());
        QVERIFY(!w.isVisible());
    }
};

QTEST_MAIN(TestApp)
#include "test_app.moc"
