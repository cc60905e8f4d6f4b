// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace rt {

// Draws the pages of a run onto a paged device on a thread of its own, in the
// order they were handed over, so that laying out the next page and drawing
// (and compressing) the last one overlap. The painter is active on the device
// for the first page and belongs to this thread until finish().
//
// A drawing step runs on the drawing thread: it may use only what it holds
// (copies of texts, fonts, images) and nothing the laying-out thread still
// uses, such as a text layout shaped there. A drawn page's steps go back to
// the laying-out thread, which made them, to be freed there: freed on the
// drawing thread, their memory would go back to the other thread's heap,
// and the two threads would wait for each other's heap lock at every step.
// A step must then let go of what it made on the drawing thread itself.
class DrawThread
{
public:
    using Step = std::function<void(QPainter&)>;

    DrawThread(QPainter& painter, QPagedPaintDevice& device);
    ~DrawThread();
    DrawThread(const DrawThread&) = delete;
    DrawThread& operator=(const DrawThread&) = delete;

    // Adds a step to the page being collected.
    void add(Step step) { page_.push_back(std::move(step)); }
    // Hands the page over; the next one starts on a new device page. Waits
    // while the drawing thread is a few pages behind, so memory stays bounded,
    // and frees the pages drawn since the last call.
    void endPage();
    // Waits until every page handed over is drawn and ends the painter, on
    // the drawing thread: the device embeds the fonts of that thread then.
    // False when the device refused a new page (the pages after it are
    // dropped) or could not finish.
    bool finish();
    // Whether the device has refused a new page so far.
    bool refused();

private:
    void run();

    QPainter& painter_;
    QPagedPaintDevice& device_;
    std::vector<Step> page_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<Step>> waiting_;
    std::vector<std::vector<Step>> drawn_; // to be freed by the laying-out thread
    bool done_ = false;
    bool refused_ = false;
    bool finished_ = false;
    bool ended_ = false; // the painter ended without fault
    std::thread thread_;
};

} // namespace rt
