// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/captions.h"

#include "data/record_fields.h"
#include "runtime/settings_file.h"
#include "runtime/text.h"

CaptionSet DEF;
CaptionSet FIELD;
CaptionSet FC;
rt::Queue<FieldQueueEntry> FIELDQUEUE;

QString defaultCaption(int n)
{
    return QString::fromLatin1(captionedField(n).defaultCaption);
}

int captionWidth(int n)
{
    return n == 10 ? 15 : 9;
}

int colonCaptionWidth(int n)
{
    return n == 10 ? 16 : 10;
}

QString captionSection(int n)
{
    return QStringLiteral("field%1").arg(n);
}

QString captionKey(int n)
{
    return QStringLiteral("f%1").arg(n);
}

void readCaptions()
{
    for (int n = 1; n <= captionCount; ++n) {
        DEF[n] = defaultCaption(n);
        const QString stored = rt::trimRight(rt::cutToWidth(
            rt::getIni(captionSection(n), captionKey(n), QString(), settingsFileName),
            captionWidth(n)));
        FIELD[n] = stored.trimmed().isEmpty() ? DEF[n] : stored;
    }
}

void FIELDCOMMA()
{
    for (int n = 1; n <= captionCount; ++n)
        FC[n] = rt::cutToWidth(rt::trimRight(FIELD[n]) + u':', colonCaptionWidth(n));
}

void BUILDFIELDQUEUE()
{
    FIELDQUEUE.free();
    for (int n = 1; n <= captionCount; ++n)
        FIELDQUEUE.add(FieldQueueEntry{rt::cutToWidth(FIELD[n], 15)},
                       [](const FieldQueueEntry& e) -> const QString& { return e.FIELD; });
}

QString rememberedCollection()
{
    // Kept whole: a path cut to the old 100 characters would name another file.
    return rt::trimRight(rt::getIni(QStringLiteral("CurrentFile"), QStringLiteral("TessaryFile"),
                                    QString(), settingsFileName));
}

void rememberCollection(const QString& fileName)
{
    // A name not remembered only changes which file the next start-up opens;
    // as the program always had it, the open goes on without a word.
    static_cast<void>(rt::putIni(QStringLiteral("CurrentFile"), QStringLiteral("TessaryFile"),
                                 rt::trimRight(fileName), settingsFileName));
}
