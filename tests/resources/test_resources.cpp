// SPDX-License-Identifier: GPL-3.0-or-later
// The delivered resources: icons and pictures load, help pages are well
// formed and reachable, and the example collection is a sound exchange file
// whose pictures exist.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

// These are the middle parts of the file names, as in tool-new.svg, and serve as the names of the
// test rows too.
const QStringList toolNames = {u"new"_s,  u"duplicate"_s, u"delete"_s,  u"save"_s,
                               u"undo"_s, u"find"_s,      u"history"_s, u"story"_s};

// Draws the SVG scaled to a square of the given size. A drawing that cannot be parsed gives a null
// image, which callers must tell apart from one that is merely empty.
QImage renderSvg(const QString& path, int size)
{
    QSvgRenderer renderer(path);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined memory. Without this fill, pixels the drawing never touches
    // could count as painted.
    image.fill(Qt::transparent);
    if (!renderer.isValid())
        return {};
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// A pixel counts as soon as it is not fully transparent, so the soft edges of a shape are
// included.
int paintedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                ++count;
    return count;
}

// Compares each pixel with the top left one and stops at the first difference. The image must have
// at least one pixel.
bool hasSeveralColours(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

// One value of an exchange line: its bytes and whether it was quoted.
struct CsvValue
{
    QByteArray text;
    // Kept because the format tells texts from numbers by the quotes: "5" is a text and 5 a
    // number, though both have the same bytes here.
    bool quoted = false;
};

// Splits the exchange file into records; false when the bytes break the
// format (an unterminated quote, a line not ended by CR LF).
bool splitRecords(const QByteArray& data, QList<QList<CsvValue>>& records, QString& why)
{
    // One cursor walks the bytes, and each pass of the outer loop takes one record. The bytes "a
    // ""b""",5 with CR LF give two values: a "b", quoted, and 5, unquoted. Empty data gives no
    // records and succeeds.
    qsizetype i = 0;
    while (i < data.size()) {
        QList<CsvValue> record;
        for (;;) {
            CsvValue value;
            // The bound is checked again because a comma may have been the last byte; the value is
            // then empty and the missing line end is reported below.
            if (i < data.size() && data[i] == '"') {
                value.quoted = true;
                ++i;
                for (;;) {
                    if (i >= data.size()) {
                        why = u"unterminated quote in record %1"_s.arg(records.size() + 1);
                        return false;
                    }
                    if (data[i] == '"') {
                        // Two quotes in a row inside a quoted value stand for one quote of the
                        // text; a single one closes the value. Commas and line ends before that
                        // belong to the text.
                        if (i + 1 < data.size() && data[i + 1] == '"') {
                            value.text += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    value.text += data[i++];
                }
            } else {
                // A lone CR or LF stops the value as well, so that the check for CR LF sees it and
                // refuses the record.
                while (i < data.size() && data[i] != ',' && data[i] != '\r' && data[i] != '\n')
                    value.text += data[i++];
            }
            record.append(value);
            if (i < data.size() && data[i] == ',') {
                // A comma promises another value, even an empty one: a line of 1 and a comma holds
                // two values.
                ++i;
                continue;
            }
            // Near the end mid() returns fewer than two bytes, so a last record without its line
            // end fails here. So does anything other than a comma after a closing quote.
            if (data.mid(i, 2) != "\r\n") {
                why = u"record %1 does not end in CR LF"_s.arg(records.size() + 1);
                return false;
            }
            i += 2;
            break;
        }
        records.append(record);
    }
    return true;
}

// Value positions (0-based) of the exchange line by kind.
const QSet<int> amountValues = {2, 11};
// Values in these two sets travel without quotes and all others with them. The buy date is in
// neither, so it is quoted although its text is a whole number.
const QSet<int> numberValues = {20, 21, 22, 23, 24, 27};
constexpr int titleValue = 0;
constexpr int buyDateValue = 1;
constexpr int publisherValue = 6;
constexpr int pictureValue = 19;
constexpr int artistKeyValue = 25;
constexpr int titleKeyValue = 26;

// Texts travel without their trailing blanks, also when a cut key ends in one.
QString withoutTrailingBlanks(QString text)
{
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

QString exampleFolder()
{
    // The path leads into the source tree, not the built resources, so the test needs the sources
    // at the place known when it was compiled.
    return QStringLiteral(QUIRLANE_SOURCE_DIR "/resources/example");
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void svgIcons_data();
    void svgIcons();
    void letterIconsDiffer();
    void windowIcon();
    void noPicture();
    void helpPages_data();
    void helpPages();
    void helpContentsReachesEveryPage();
    void exampleCollection();
    void builtExampleHasItsCovers();
};

void TestResources::svgIcons_data()
{
    QTest::addColumn<QString>("path");
    // The rows come to 35: eight tools, 26 letters and the window's icon. Each row carries the
    // resource path, so a failure names the drawing at fault.
    for (const QString& tool : toolNames)
        QTest::newRow(qPrintable(tool)) << u":/icons/tool-%1.svg"_s.arg(tool);
    for (char letter = 'a'; letter <= 'z'; ++letter)
        QTest::newRow(qPrintable(u"letter-"_s + QLatin1Char(letter)))
            << u":/icons/letter-%1.svg"_s.arg(QLatin1Char(letter));
    QTest::newRow("window") << u":/icons/quirlane.svg"_s;
}

void TestResources::svgIcons()
{
    QFETCH(QString, path);
    QVERIFY2(QFile::exists(path), qPrintable(path));
    // Drawn at two sizes: a broken drawing is empty at both.
    for (int size : {16, 96}) {
        const QImage image = renderSvg(path, size);
        QVERIFY2(!image.isNull(), qPrintable(path));
        // More than a twentieth of the square must be painted: over 12 of 256 pixels at size 16,
        // and over 460 of 9,216 at size 96.
        QVERIFY2(paintedPixels(image) > size * size / 20, qPrintable(path));
    }
    const QIcon icon(path);
    QVERIFY(!icon.isNull());
    // Asking for a pixmap makes the icon draw itself, which shows that QIcon can handle the file
    // as well as the renderer used above.
    QVERIFY(!icon.pixmap(24, 24).isNull());
}

void TestResources::letterIconsDiffer()
{
    QSet<QByteArray> seen;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const QImage image = renderSvg(u":/icons/letter-%1.svg"_s.arg(QLatin1Char(letter)), 48);
        // The bytes are copied, so they outlive the image of this pass. Comparing them raw works
        // because size and format are the same for each letter, and 32-bit pixels leave no padding
        // at the line ends.
        const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()),
                                image.sizeInBytes());
        QVERIFY2(!seen.contains(pixels), qPrintable(u"letter %1 repeats another"_s.arg(letter)));
        seen.insert(pixels);
    }
}

void TestResources::windowIcon()
{
    QImageReader reader(u":/icons/quirlane.ico"_s);
    QCOMPARE(reader.format(), QByteArray("ico"));
    QVERIFY(reader.imageCount() >= 4);
    QSet<int> sizes;
    for (int i = 0; i < reader.imageCount(); ++i) {
        // An .ico file holds several images, and each is selected and then read on its own. They
        // may come in any order, so the widths are collected and the wanted ones looked up
        // afterwards.
        QVERIFY(reader.jumpToImage(i));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.width(), image.height());
        // Between a quarter and the whole of the square must be painted: at 16 pixels more than 64
        // but fewer than 256. The upper bound makes sure that some of the background is
        // transparent.
        QVERIFY(paintedPixels(image) > image.width() * image.height() / 4);
        QVERIFY(paintedPixels(image) < image.width() * image.height());
        sizes.insert(image.width());
    }
    for (int wanted : {16, 32, 48, 256})
        QVERIFY2(sizes.contains(wanted), qPrintable(u"no %1 pixel image"_s.arg(wanted)));

    const QIcon icon(u":/icons/quirlane.ico"_s);
    QVERIFY(icon.availableSizes().size() >= 4);
}

void TestResources::noPicture()
{
    QImageReader reader(u":/images/noimage.gif"_s);
    QCOMPARE(reader.format(), QByteArray("gif"));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), QSize(60, 80));
    QVERIFY(hasSeveralColours(image));

    // The GIF is packed from its drawing by our own encoder: apart from the
    // palette's rounding it must show the same pixels.
    QSvgRenderer renderer(QStringLiteral(QUIRLANE_SOURCE_DIR "/resources/images/noimage.svg"));
    QVERIFY(renderer.isValid());
    QImage drawing(60, 80, QImage::Format_RGB32);
    // The renderer leaves untouched what the drawing does not cover, so the background has to be
    // set before the comparison.
    drawing.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels of the drawing are read.
        QPainter painter(&drawing);
        renderer.render(&painter);
    }
    // Both images are brought to the same format, so their channels can be subtracted pixel by
    // pixel.
    const QImage gif = image.convertToFormat(QImage::Format_RGB32);
    qint64 difference = 0;
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 60; ++x) {
            const QRgb a = gif.pixel(x, y);
            const QRgb b = drawing.pixel(x, y);
            difference +=
                qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
        }
    }
    // Per colour channel of each pixel.
    const qint64 mean = difference / (qint64(60) * 80 * 3);
    QVERIFY2(mean < 6, qPrintable(u"mean difference %1"_s.arg(mean)));
}

void TestResources::helpPages_data()
{
    QTest::addColumn<QString>("path");
    const QStringList pages = QDir(u":/help"_s).entryList({u"*.html"_s}, QDir::Files);
    // Guards against a help folder that did not get into the resources, which would leave no page
    // to check.
    QVERIFY(pages.size() >= 15);
    for (const QString& page : pages)
        QTest::newRow(qPrintable(page)) << u":/help/"_s + page;
}

void TestResources::helpPages()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString title;
    QString keywords;
    QStringList links;
    // atEnd() is also true after an error, so a malformed page ends the loop and is reported by
    // hasError() below with its line.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"title") {
            // readElementText() accepts plain text only; an element nested in the title counts as
            // an error of the page.
            title = xml.readElementText().trimmed();
        } else if (xml.name() == u"meta" && xml.attributes().value(u"name"_s) == u"keywords") {
            keywords = xml.attributes().value(u"content"_s).toString().trimmed();
        } else if (xml.name() == u"a" || xml.name() == u"link") {
            links << xml.attributes().value(u"href"_s).toString();
        } else if (xml.name() == u"img") {
            links << xml.attributes().value(u"src"_s).toString();
        }
    }
    QVERIFY2(!xml.hasError(),
             qPrintable(u"line %1: %2"_s.arg(xml.lineNumber()).arg(xml.errorString())));
    QVERIFY(!title.isEmpty());
    QVERIFY(keywords.split(u',').size() >= 3);
    // Each link is looked up whole below :/help/, so an outside address or a link with a #fragment
    // counts as broken.
    for (const QString& link : links)
        QVERIFY2(QFile::exists(u":/help/"_s + link), qPrintable(u"broken link "_s + link));
}

void TestResources::helpContentsReachesEveryPage()
{
    QFile file(u":/help/index.html"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString contents = QString::fromUtf8(file.readAll());
    const QStringList pages = QDir(u":/help"_s).entryList({u"*.html"_s}, QDir::Files);
    for (const QString& page : pages) {
        // The contents are searched as text, so a link must be written exactly as href="page.html"
        // with double quotes. The contents page need not list itself.
        if (page != u"index.html")
            QVERIFY2(contents.contains(u"href=\"%1\""_s.arg(page)),
                     qPrintable(page + u" is not in the contents"_s));
    }
}

void TestResources::exampleCollection()
{
    QFile file(exampleFolder() + u"/Example.csv"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    QList<QList<CsvValue>> records;
    QString why;
    QVERIFY2(splitRecords(data, records, why), qPrintable(why));
    // The first record is a header, so this asks for 40 to 60 entries.
    QVERIFY2(records.size() >= 41 && records.size() <= 61,
             qPrintable(u"%1 records"_s.arg(records.size())));

    const QRegularExpression amount(u"^-?\\d+\\.\\d\\d$"_s);
    const QRegularExpression number(u"^-?\\d+$"_s);
    qint64 pictureBytes = 0;
    int pictures = 0;
    for (qsizetype r = 0; r < records.size(); ++r) {
        const QList<CsvValue>& values = records[r];
        const QString where = u"record %1"_s.arg(r + 1);
        // Checked before any value is indexed; a failure leaves the test, so the fixed positions
        // below are within the list.
        QVERIFY2(values.size() == 31, qPrintable(where));
        for (int v = 0; v < 31; ++v) {
            const QString text = QString::fromLatin1(values[v].text);
            const bool isNumber = amountValues.contains(v) || numberValues.contains(v);
            // Quotes must be there exactly when the value is not a number, so both a quoted number
            // and a bare text fail.
            QVERIFY2(values[v].quoted != isNumber, qPrintable(where + u" value %1"_s.arg(v + 1)));
            if (amountValues.contains(v))
                QVERIFY2(amount.match(text).hasMatch(), qPrintable(where + u": "_s + text));
            if (numberValues.contains(v))
                QVERIFY2(number.match(text).hasMatch(), qPrintable(where + u": "_s + text));
            QVERIFY2(!text.endsWith(u' '), qPrintable(where + u" keeps trailing blanks"_s));
        }
        // Stamps: created and changed day numbers after 1 Jan 2000 (72687).
        QVERIFY(values[21].text.toInt() > 72687);
        QVERIFY(values[23].text.toInt() >= values[21].text.toInt());
        QVERIFY(values[22].text.toInt() >= 1);

        // The header record has passed the checks of form and stamps above. It must hold empty
        // texts and zero amounts, and it skips the rules for entries that follow.
        if (r == 0) {
            for (int v = 0; v < 31; ++v) {
                if (values[v].quoted)
                    QVERIFY2(values[v].text.isEmpty(), "header record holds a text");
                else if (amountValues.contains(v))
                    QCOMPARE(values[v].text, QByteArray("0.00"));
            }
            continue;
        }

        const QString title = QString::fromLatin1(values[titleValue].text);
        const QString publisher = QString::fromLatin1(values[publisherValue].text);
        QVERIFY2(!title.isEmpty(), qPrintable(where));
        // Both keys are derived from the entry and must agree with it: Casper of Harvey gives
        // "Casper (Harvey)" here and "Harvey (Casper)" below. They are cut at 50 and 80
        // characters, so a long one loses its end. Without a publisher this key still ends in
        // "()", while the other is empty.
        QCOMPARE(QString::fromLatin1(values[titleKeyValue].text),
                 withoutTrailingBlanks((title + u" ("_s + publisher + u")"_s).left(50)));
        QCOMPARE(QString::fromLatin1(values[artistKeyValue].text),
                 publisher.isEmpty()
                     ? QString()
                     : withoutTrailingBlanks((publisher + u" ("_s + title + u")"_s).left(80)));
        QCOMPARE(values[20].text, QByteArray("0"));
        QVERIFY2(number.match(QString::fromLatin1(values[buyDateValue].text)).hasMatch(),
                 qPrintable(where + u" buy date"_s));

        const QString picture = QString::fromLatin1(values[pictureValue].text);
        if (picture.isEmpty())
            continue;
        // A relative path keeps the pictures findable when the folder is moved as a whole; here it
        // is resolved against the example folder.
        QVERIFY2(QFileInfo(picture).isRelative(), qPrintable(picture));
        const QString full = exampleFolder() + u'/' + picture;
        QVERIFY2(QFile::exists(full), qPrintable(u"missing "_s + picture));
        const QImage cover(full);
        QVERIFY2(!cover.isNull(), qPrintable(u"unreadable "_s + picture));
        // Sizes are added per entry, so a picture used by two entries counts twice towards the
        // limit of 2,097,152 bytes.
        pictureBytes += QFileInfo(full).size();
        ++pictures;
    }
    QVERIFY(pictures >= 12);
    QVERIFY(pictureBytes < qint64(2) * 1024 * 1024);
}

void TestResources::builtExampleHasItsCovers()
{
    const QString built = QStringLiteral(QUIRLANE_BINARY_DIR "/example");
    // The collection comes from a build target of its own, so its absence skips the test instead
    // of failing it.
    if (!QFile::exists(built + u"/Example.qdz"_s))
        QSKIP("Example.qdz is not built (target example_collection)");
    QFileInfo qdz(built + u"/Example.qdz"_s);
    QVERIFY(qdz.size() > 0);
    QDirIterator covers(exampleFolder() + u"/covers"_s, QDir::Files);
    while (covers.hasNext()) {
        const QFileInfo cover(covers.next());
        // The comparison goes one way: each cover of the sources must lie beside the built
        // collection, while further files there do not matter.
        QVERIFY2(QFile::exists(built + u"/covers/"_s + cover.fileName()),
                 qPrintable(cover.fileName()));
    }
}

// Icons are turned into pixmaps, which need a GUI application.
QTEST_MAIN(TestResources)
#include "test_resources.moc"
