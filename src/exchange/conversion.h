// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/record.h"
#include "exchange/exchange_file.h"
#include "runtime/current_error.h"
#include "runtime/delimited_file.h"
#include "runtime/keyed_file.h"
#include "runtime/os_file.h"

#include <functional>

// What both converters share: the two files with their buffers, the count,
// and the steps before and around the loop. `Converter` names its source and
// target (source(), target()) and supplies convertNext() and closeFiles().
// Every step sets the current error and answers whether it succeeded.
template <class Converter> class Conversion
{
public:
    Record IN;  // TESSARY1's buffer
    Record CSV; // FILMCSV's buffer
    rt::KeyedFile TESSARY1{collectionLayout(), IN};
    rt::DelimitedFile FILMCSV{exchangeLayout(), CSV};
    qint32 COUNT = 0;

    Conversion() = default;
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;

    // Both buffers cleared, nothing counted.
    void clear()
    {
        IN.clear();
        CSV.clear();
        COUNT = 0;
        failed_ = ConvertStep::None;
    }
    // Names the chosen file and the file to make.
    void setFiles(const QString& source, const QString& target)
    {
        self().source().setName(source);
        self().target().setName(target);
        targetName_ = target;
    }
    // Opens the chosen file in the converter's source mode.
    bool openSource()
    {
        return step(self().source().open(self().sourceMode), ConvertStep::OpenSource);
    }
    // Positions the source at its first record and creates the target.
    bool createTarget()
    {
        if (!step(self().source().set(), ConvertStep::OpenSource))
            return false;
        abandon();
        // The checks of the target itself: a folder, device or pipe, or a
        // file another program holds, is refused before anything is built.
        if (!step(part_.create(targetName_), ConvertStep::CreateTarget))
            return false;
        self().target().setName(part_.part());
        return step(self().target().create(), ConvertStep::CreateTarget);
    }
    // Opens the new target for writing.
    bool openTarget()
    {
        return step(self().target().open(rt::defaultOpenMode), ConvertStep::OpenTarget);
    }
    // Bulk mode for both files.
    bool startBulk()
    {
        return step(self().source().stream(), ConvertStep::OpenSource) &&
               step(self().target().stream(), ConvertStep::OpenTarget);
    }
    // Gives the finished part file the target's name; both files closed.
    bool finish()
    {
        if (!part_.isOpen()) {
            rt::clearError();
            return true;
        }
        // Whoever opened the target for writing meanwhile keeps it.
        if (rt::heldByWriter(rt::nativePath(part_.target()))) {
            rt::setError(rt::IsLockedErr);
            return step(ConvertStep::Finish);
        }
        // Renamed, or removed by the failed rename.
        const rt::Result committed = part_.commit();
        self().target().setName(targetName_);
        return step(committed, ConvertStep::Finish);
    }
    // Removes a part file not finished, once the target is closed; the
    // current error stays.
    void abandon() { part_.abandon(); }
    // The step that failed last (None after a clean run).
    ConvertStep failedStep() const { return failed_; }

    // The whole conversion in one go; `progress` hears COUNT after every record.
    // Both files are closed afterwards; on failure the error is left current.
    ConvertResult run(const QString& source, const QString& target,
                      const std::function<void(qint32)>& progress = {})
    {
        clear();
        setFiles(source, target);
        if (self().openSource() && createTarget() && openTarget() && startBulk()) {
            while (self().convertNext() == ConvertTurn::Converted)
                if (progress)
                    progress(COUNT);
        } else {
            self().closeFiles();
        }
        return {failed_, COUNT};
    }

protected:
    ~Conversion() = default;

    // True when the operation succeeded; otherwise notes the step.
    bool step(const rt::Result& done, ConvertStep which)
    {
        if (!done)
            failed_ = which;
        return bool(done);
    }
    // The same for the operation that set the current error last.
    bool step(ConvertStep which) { return step(rt::Result::current(), which); }
    // Ends a turn that failed: both files closed, the error kept.
    ConvertTurn fail()
    {
        self().closeFiles();
        return ConvertTurn::Failed;
    }

private:
    Converter& self() { return static_cast<Converter&>(*this); }

    ConvertStep failed_ = ConvertStep::None;
    QString targetName_;
    rt::PartFile part_; // the new file while it is built
};
