#include "exchange/csv_export.h"

#include "runtime/current_error.h"
#include "runtime/interaction.h"

CsvExport::CsvExport() : TESSARY1(collectionLayout(), IN), FILMCSV(exchangeLayout(), CSV) {}

CsvExport::~CsvExport()
{
    closeFiles();
}

void CsvExport::clear()
{
    IN.clear();
    CSV.clear();
    COUNT = 0;
    failed_ = ConvertStep::None;
}

void CsvExport::setFiles(const QString& source, const QString& target)
{
    TESSARY1.setName(source);
    FILMCSV.setName(target);
}

bool CsvExport::step(ConvertStep which)
{
    if (rt::errorCode() == rt::NoError)
        return true;
    failed_ = which;
    return false;
}

bool CsvExport::openSource()
{
    TESSARY1.open(sourceMode);
    return step(ConvertStep::OpenSource);
}

bool CsvExport::createTarget()
{
    TESSARY1.set();
    if (!step(ConvertStep::OpenSource))
        return false;
    FILMCSV.create();
    return step(ConvertStep::CreateTarget);
}

bool CsvExport::openTarget()
{
    FILMCSV.open(rt::defaultOpenMode);
    return step(ConvertStep::OpenTarget);
}

bool CsvExport::startBulk()
{
    TESSARY1.stream();
    if (!step(ConvertStep::OpenSource))
        return false;
    FILMCSV.stream();
    return step(ConvertStep::OpenTarget);
}

void CsvExport::ASSIGNRECORD()
{
    CSV.clear();
    CSV.TITLE = IN.TITLE;
    CSV.LENDDATE = IN.LENDDATE;
    CSV.BUYPRICE = IN.BUYPRICE;
    CSV.CATEGORY = IN.CATEGORY;
    CSV.ARTIST = IN.ARTIST;
    CSV.LENTTO = IN.LENTTO;
    CSV.LOCATION = IN.LOCATION;
    CSV.LENGTH = IN.LENGTH;
    CSV.MEDIA = IN.MEDIA;
    CSV.VALUE = IN.VALUE;
    CSV.LABEL = IN.LABEL;
    CSV.COPYDATE = IN.COPYDATE;
    CSV.ENGINEER = IN.ENGINEER;
    CSV.CUSTOM1 = IN.CUSTOM1;
    CSV.PRODUCER = IN.PRODUCER;
    CSV.CUSTOM2 = IN.CUSTOM2;
    CSV.CONDITION = IN.CONDITION;
    CSV.GRAPHICFILE = IN.GRAPHICFILE;
    CSV.DELETED = IN.DELETED;
    CSV.CREATEDDATE = IN.CREATEDDATE;
    CSV.CREATEDTIME = IN.CREATEDTIME;
    CSV.CHANGEDDATE = IN.CHANGEDDATE;
    CSV.CHANGEDTIME = IN.CHANGEDTIME;
    CSV.ARTISTKEY = IN.ARTISTKEY;
    CSV.TITLEKEY = IN.TITLEKEY;
    CSV.CONTENTS = IN.CONTENTS;
    CSV.RATING = IN.RATING;
    CSV.SONGS = IN.SONGS;
    // GIVENTO, DATEGIVEN and LISTBYSTARS go out empty, empty and 0.
}

ConvertTurn CsvExport::convertNext()
{
    TESSARY1.next();
    if (rt::errorCode() == rt::NoRecordErr) {
        TESSARY1.flush();
        if (step(ConvertStep::Finish))
            FILMCSV.flush();
        if (step(ConvertStep::Finish))
            FILMCSV.close();
        if (!step(ConvertStep::Finish)) {
            closeFiles();
            return ConvertTurn::Failed;
        }
        TESSARY1.close();
        return ConvertTurn::Finished;
    }
    if (!step(ConvertStep::Read)) {
        closeFiles();
        return ConvertTurn::Failed;
    }
    if (beepEachRecord)
        rt::beep(rt::Beep::Exclamation);
    ASSIGNRECORD();
    FILMCSV.append();
    if (!step(ConvertStep::Append)) {
        closeFiles();
        return ConvertTurn::Failed;
    }
    ++COUNT;
    return ConvertTurn::Converted;
}

void CsvExport::closeFiles()
{
    const rt::SavedError saved;
    FILMCSV.close();
    TESSARY1.close();
    if (saved.code() != rt::NoError)
        saved.restore();
}

ConvertResult CsvExport::run(const QString& source, const QString& target,
                             const std::function<void(qint32)>& progress)
{
    clear();
    setFiles(source, target);
    if (openSource() && createTarget() && openTarget() && startBulk()) {
        for (;;) {
            const ConvertTurn turn = convertNext();
            if (turn != ConvertTurn::Converted)
                break;
            if (progress)
                progress(COUNT);
        }
    } else {
        closeFiles();
    }
    return {failed_, COUNT};
}
