// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/picture_path.h"

#include <QDir>
#include <QFileInfo>

namespace {

// `file` relative to `folder` when it lies in it or below it; blank otherwise.
QString inside(const QString& folder, const QString& file)
{
    QString relative = QDir(folder).relativeFilePath(file);
    if (relative.isEmpty() || relative == u".." || relative.startsWith(u"../") ||
        QFileInfo(relative).isAbsolute())
        return {};
    return relative;
}

} // namespace

QString storedPicturePath(const QString& picture, const QString& collectionFile)
{
    const QFileInfo chosen(picture);
    const QFileInfo collection(collectionFile);
    QString relative = inside(collection.absolutePath(), chosen.absoluteFilePath());
    // The same folders reached through a link.
    if (relative.isEmpty() && chosen.exists() && collection.exists())
        relative = inside(collection.canonicalPath(), chosen.canonicalFilePath());
    return relative.isEmpty() ? picture : relative;
}

QString picturePathOf(const QString& stored, const QString& collectionFile)
{
    if (stored.isEmpty() || !QFileInfo(stored).isRelative())
        return stored;
    return QFileInfo(collectionFile).absoluteDir().filePath(stored);
}
