// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// How an entry names its picture file (GRAPHICFILE). A picture in the
// collection file's folder or below it is named relative to that folder,
// so that moving or copying the folder keeps the covers; one elsewhere by
// its full path.

// The name to store for a picture chosen by its full path.
QString storedPicturePath(const QString& picture, const QString& collectionFile);
// The file a stored name means: a relative name is taken from the
// collection file's folder, a full path as it is, a blank name stays blank.
QString picturePathOf(const QString& stored, const QString& collectionFile);
