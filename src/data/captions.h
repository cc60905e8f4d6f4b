// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runtime/queue.h"

#include <array>
#include <QString>

// The eighteen field captions. Index N (1 to 18) holds the caption of number
// N: FIELD[1] is FIELD1. Index 0 is unused.
using CaptionSet = std::array<QString, 19>;
extern CaptionSet DEF;   // defaults, 9 characters each (10: 15)
extern CaptionSet FIELD; // in force, 9 characters each (10: 15)
extern CaptionSet FC;    // shown beside the entries: caption + ":", 10 each (10: 16)

inline constexpr int captionCount = 18;
int captionWidth(int n);      // width of FIELDn and DEFn
int colonCaptionWidth(int n); // width of FCn
// The default caption of number N (the field it labels: captionedField).
QString defaultCaption(int n);

struct FieldQueueEntry
{
    QString FIELD; // FLD:FIELD, text 15
};
extern rt::Queue<FieldQueueEntry> FIELDQUEUE;

// The settings file and its sections.
inline const QString settingsFileName = QStringLiteral("Quirlane.ini");
QString captionSection(int n); // "field" + N
QString captionKey(int n);     // "f" + N

// Sets DEF1..DEF18 and reads FIELD1..FIELD18 from the settings file; a blank
// or missing caption takes its default.
void readCaptions();
// FC1..FC18 from FIELD1..FIELD18.
void FIELDCOMMA();
// FIELDQUEUE: the eighteen captions, ascending.
void BUILDFIELDQUEUE();

// The collection file remembered in the settings file (blank when none).
QString rememberedCollection();
void rememberCollection(const QString& fileName);
