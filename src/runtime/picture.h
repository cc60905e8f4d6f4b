// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <QImage>
#include <QString>

class QObject;

namespace rt {

// A picture read from a file, or why there is none.
struct Picture
{
    QImage image;   // null when there is no picture
    QString reason; // for the user, when a named file gave no picture
};

// How long a picture may take to read before it is given up.
constexpr std::chrono::milliseconds pictureTimeLimit{2000};

// Reads a picture file at its natural size. Only the kinds the program
// offers are read: GIF, JPEG, BMP, PCX, Windows metafiles and icons, and
// PNG. The kind is told from the content alone; a name never chooses a
// reader, so that no other reader (SVG, text, ...) ever runs on a file, under
// whatever name. A file that claims more pixels than the program shows is
// refused before it is decoded, and a decode that takes longer than `limit`
// stops. A missing or unreadable file gives no picture, with the reason.
Picture readPicture(const QString& path, std::chrono::milliseconds limit = pictureTimeLimit);

// The image of readPicture(), null when there is none.
QImage loadPicture(const QString& path);

// Reads pictures on a thread of its own, so that a slow decode never holds
// up the thread that shows them. Each load's result reaches `shown` on the
// thread of `context`, and only the latest load's: a load still running when
// another starts is abandoned. One that has not finished within the time
// limit is shown as no picture, with the reason.
class PictureLoader
{
public:
    using Shown = std::function<void(const Picture&)>;

    explicit PictureLoader(QObject* context, std::chrono::milliseconds limit = pictureTimeLimit);
    ~PictureLoader();
    PictureLoader(const PictureLoader&) = delete;
    PictureLoader& operator=(const PictureLoader&) = delete;

    void load(const QString& path, Shown shown);
    // Whether a load has not reached `shown` yet.
    bool busy() const;

private:
    struct Shared;
    struct Job;
    void deliver(const std::shared_ptr<Job>& job, const Picture& picture);

    QObject* context_;
    std::chrono::milliseconds limit_;
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<Job> current_;
};

} // namespace rt
