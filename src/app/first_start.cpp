// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/first_start.h"

#include "data/captions.h"
#include "runtime/current_error.h"
#include "runtime/os_file.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString exampleName = QStringLiteral("Example.qdz");

// Copies `from` to `to` as collections are written (rt::PartFile), so that
// an interrupted copy never leaves a part of a file under the final name;
// the copy is the user's to change, whatever the installed file's
// permissions. The current error stays as it was.
bool copyFile(const QString& from, const QString& to)
{
    const rt::SavedError saved;
    QFile source(from);
    rt::PartFile target;
    bool copied = source.open(QIODevice::ReadOnly) && target.create(to);
    while (copied && !source.atEnd()) {
        const QByteArray block = source.read(1 << 20);
        copied = !block.isEmpty() && target.write(block) == block.size();
    }
    copied = copied && target.commit();
    saved.restore();
    return copied && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ReadGroup | QFile::ReadOther);
}

} // namespace

QString deliveredExample(const QString& programFolder)
{
    const QDir program(programFolder);
    for (const char* relative : {QUIRLANE_DATA_FROM_PROGRAM, QUIRLANE_BUILD_DATA_FROM_PROGRAM}) {
        QString folder = QDir::cleanPath(
            program.filePath(QString::fromUtf8(relative) + QStringLiteral("/example")));
        if (QFileInfo(QDir(folder).filePath(exampleName)).isFile())
            return folder;
    }
    return {};
}

bool copyExample(const QString& delivered, const QString& folder)
{
    const QDir target(folder);
    if (!QDir().mkpath(folder))
        return false;
    if (QFileInfo::exists(target.filePath(exampleName)))
        return true;
    // The covers first: the collection names them relative to its folder.
    const QDir source(delivered);
    QDirIterator covers(source.filePath(QStringLiteral("covers")), QDir::Files,
                        QDirIterator::Subdirectories);
    while (covers.hasNext()) {
        const QString from = covers.next();
        const QString to = target.filePath(source.relativeFilePath(from));
        if (QFileInfo::exists(to))
            continue;
        if (!QDir().mkpath(QFileInfo(to).absolutePath()) || !copyFile(from, to))
            return false;
    }
    return copyFile(source.filePath(exampleName), target.filePath(exampleName));
}

void prepareFirstStart(const QString& programFolder)
{
    if (!rememberedCollection().isEmpty() || QFileInfo::exists(exampleName))
        return;
    const QString delivered = deliveredExample(programFolder);
    if (delivered.isEmpty())
        return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!folder.isEmpty() && copyExample(delivered, folder))
        QDir::setCurrent(folder);
}
