#include "exchange/csv_import.h"

#include "runtime/current_error.h"

CsvImport::CsvImport() : TESSARY1(collectionLayout(), IN), FILMCSV(exchangeLayout(), CSV) {}

CsvImport::~CsvImport()
{
    closeFiles();
}

void CsvImport::clear()
{
    IN.clear();
    CSV.clear();
    COUNT = 0;
    failed_ = ConvertStep::None;
}

void CsvImport::setFiles(const QString& source, const QString& target)
{
    FILMCSV.setName(source);
    TESSARY1.setName(target);
}

bool CsvImport::step(ConvertStep which)
{
    if (rt::errorCode() == rt::NoError)
        return true;
    failed_ = which;
    return false;
}

bool CsvImport::openSource()
{
    FILMCSV.open(sourceMode);
    return step(ConvertStep::OpenSource);
}

bool CsvImport::createTarget()
{
    FILMCSV.set();
    if (!step(ConvertStep::OpenSource))
        return false;
    TESSARY1.create();
    return step(ConvertStep::CreateTarget);
}

bool CsvImport::openTarget()
{
    TESSARY1.open(rt::defaultOpenMode);
    return step(ConvertStep::OpenTarget);
}

bool CsvImport::startBulk()
{
    TESSARY1.stream();
    if (!step(ConvertStep::OpenTarget))
        return false;
    FILMCSV.stream();
    return step(ConvertStep::OpenSource);
}

void CsvImport::ASSIGNRECORD()
{
    IN.clear();
    IN.TITLE = CSV.TITLE;
    IN.LENDDATE = CSV.LENDDATE;
    IN.BUYPRICE = CSV.BUYPRICE;
    IN.CATEGORY = CSV.CATEGORY;
    IN.ARTIST = CSV.ARTIST;
    IN.LENTTO = CSV.LENTTO;
    IN.LOCATION = CSV.LOCATION;
    IN.LENGTH = CSV.LENGTH;
    IN.MEDIA = CSV.MEDIA;
    IN.VALUE = CSV.VALUE;
    IN.LABEL = CSV.LABEL;
    IN.COPYDATE = CSV.COPYDATE;
    IN.ENGINEER = CSV.ENGINEER;
    IN.CUSTOM1 = CSV.CUSTOM1;
    IN.PRODUCER = CSV.PRODUCER;
    IN.CUSTOM2 = CSV.CUSTOM2;
    IN.CONDITION = CSV.CONDITION;
    IN.GRAPHICFILE = CSV.GRAPHICFILE;
    IN.DELETED = CSV.DELETED;
    IN.CREATEDDATE = CSV.CREATEDDATE;
    IN.CREATEDTIME = CSV.CREATEDTIME;
    IN.CHANGEDDATE = CSV.CHANGEDDATE;
    IN.CHANGEDTIME = CSV.CHANGEDTIME;
    IN.ARTISTKEY = CSV.ARTISTKEY;
    IN.TITLEKEY = CSV.TITLEKEY;
    IN.CONTENTS = CSV.CONTENTS;
    IN.RATING = CSV.RATING;
    IN.SONGS = CSV.SONGS;
    // GIVENTO, DATEGIVEN and LISTBYSTARS stay blank and zero.
}

ConvertTurn CsvImport::convertNext()
{
    FILMCSV.next();
    if (rt::errorCode() == rt::NoRecordErr) {
        TESSARY1.flush();
        if (step(ConvertStep::Finish)) {
            FILMCSV.flush();
            TESSARY1.build();
        }
        if (!step(ConvertStep::Finish)) {
            closeFiles();
            return ConvertTurn::Failed;
        }
        TESSARY1.close();
        if (step(ConvertStep::Finish))
            FILMCSV.close();
        if (!step(ConvertStep::Finish)) {
            closeFiles();
            return ConvertTurn::Failed;
        }
        return ConvertTurn::Finished;
    }
    if (!step(ConvertStep::Read)) {
        closeFiles();
        return ConvertTurn::Failed;
    }
    ASSIGNRECORD();
    TESSARY1.append();
    if (!step(ConvertStep::Append)) {
        closeFiles();
        return ConvertTurn::Failed;
    }
    ++COUNT;
    return ConvertTurn::Converted;
}

void CsvImport::closeFiles()
{
    const rt::SavedError saved;
    // What was appended before a failure stays in the file, without keys.
    if (TESSARY1.isOpen())
        TESSARY1.flush();
    TESSARY1.close();
    FILMCSV.close();
    if (saved.code() != rt::NoError)
        saved.restore();
}

ConvertResult CsvImport::run(const QString& source, const QString& target,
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
