// SPDX-License-Identifier: GPL-3.0-or-later
// Renders SVG drawings to raster files for the resource scripts.
//
//   quirlane_render_svg WIDTH HEIGHT IN.svg OUT.(png|jpg|rgba) [WIDTH HEIGHT IN OUT ...]
//
// ".rgba" writes the raw pixels (straight RGBA, row by row), which the
// scripts pack into ICO and GIF files themselves.

#include <cstdio>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace {

bool renderOne(int width, int height, const QString& in, const QString& out)
{
    QSvgRenderer renderer(in);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(in));
        return false;
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    if (out.endsWith(u".rgba")) {
        const QImage straight = image.convertToFormat(QImage::Format_RGBA8888);
        QFile file(out);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        for (int y = 0; y < straight.height(); ++y)
            file.write(reinterpret_cast<const char*>(straight.constScanLine(y)), qint64(width) * 4);
        return true;
    }
    if (out.endsWith(u".jpg")) {
        QImage flat(width, height, QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        return flat.save(out, "JPEG", 85);
    }
    return image.save(out, nullptr, 9);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments().mid(1);
    if (args.isEmpty() || args.size() % 4 != 0) {
        std::fprintf(stderr, "usage: quirlane_render_svg WIDTH HEIGHT IN.svg OUT [...]\n");
        return 2;
    }
    for (qsizetype i = 0; i < args.size(); i += 4) {
        if (!renderOne(args[i].toInt(), args[i + 1].toInt(), args[i + 2], args[i + 3])) {
            std::fprintf(stderr, "failed: %s\n", qPrintable(args[i + 3]));
            return 1;
        }
    }
    return 0;
}
