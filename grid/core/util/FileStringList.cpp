/*
 * ReadLn returns the line at the cursor and advances it; WriteLn adds the buffered Write text and
 * its argument as one line.
 */
#include "grid/core/util/FileStringList.h"

QT_PUBLISHED(TFileStringList)

void TFileStringList::ReadLn(String& s)
{
    s = GetStrings(fp);
    ++fp;
}

void TFileStringList::WriteLn(const String& s)
{
    Add(cache + s);
    cache.clear();
}
