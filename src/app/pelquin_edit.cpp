// Entry editing and find. Adding, saving, deleting, undo and find are the
// next step of the window; until then their commands do nothing.
#include "app/pelquin.h"
#include "data/collection.h"

void PELQUIN::DELETEPENDINGADD()
{
    if (PENDINGADD == 0)
        return;
    TESSARY.begin();
    TESSARY.fetch(PENDINGADD);
    DELETEQUEUE();
    TESSARY.remove();
    TESSARY.commit();
    PENDINGADD = 0;
    setNewDuplicateEnabled(true, true);
}

void PELQUIN::ADDRECORD() {}

void PELQUIN::SAVERECORD() {}

void PELQUIN::newEntry(bool) {}

void PELQUIN::deleteEntry() {}

void PELQUIN::saveEntry() {}

void PELQUIN::undo() {}

void PELQUIN::find() {}

void PELQUIN::markFound() {}
