// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/draw_thread.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace rt {

namespace {

// Pages laid out but not yet drawn: enough to even out pages of unequal cost.
constexpr std::size_t pagesAhead = 4;

} // namespace

// thread_ is the last member declared, so the mutex, queue and flags that run() uses exist before
// the thread starts.
DrawThread::DrawThread(QPainter& painter, QPagedPaintDevice& device)
    : painter_(painter), device_(device), thread_([this] { run(); })
{
}

DrawThread::~DrawThread()
{
    finish();
}

void DrawThread::endPage()
{
    std::vector<std::vector<Step>> drawn;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return waiting_.size() < pagesAhead; });
        waiting_.push_back(std::move(page_));
        drawn.swap(drawn_);
        changed_.notify_all();
    }
    page_.clear();
    // The drawn pages are freed here, outside the lock.
}

bool DrawThread::finish()
{
    // The destructor calls finish() again, and a thread can be joined only once. Steps added since
    // the last endPage() are not drawn.
    if (!finished_) {
        finished_ = true;
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    // No lock is needed: the join has ended the only other thread that writes these.
    return !refused_ && ended_;
}

bool DrawThread::refused()
{
    std::lock_guard lock(mutex_);
    return refused_;
}

void DrawThread::run()
{
    bool first = true;
    for (;;) {
        std::vector<Step> page;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !waiting_.empty() || done_; });
            if (waiting_.empty())
                break;
            page = std::move(waiting_.front());
            waiting_.pop_front();
            changed_.notify_all();
        }
        bool refused = false;
        {
            std::lock_guard lock(mutex_);
            refused = refused_;
        }
        if (!refused && !first && !device_.newPage()) {
            std::lock_guard lock(mutex_);
            refused_ = refused = true;
        }
        first = false;
        if (!refused) {
            for (const Step& step : page)
                step(painter_);
        }
        std::lock_guard lock(mutex_);
        drawn_.push_back(std::move(page));
    }
    const bool ended = painter_.end();
    std::vector<std::vector<Step>> drawn;
    {
        std::lock_guard lock(mutex_);
        ended_ = ended;
        drawn.swap(drawn_);
    }
    // The pages drawn after the last hand-over: the laying-out thread only
    // waits for the end now, so they go here.
}

} // namespace rt
