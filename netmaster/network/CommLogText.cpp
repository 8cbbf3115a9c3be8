/*
 * Appends screen lines to one growing text. Once the text passes TrimThreshold it drops TrimChunk
 * characters from the front, then the rest of the first broken line, so the log still begins on a
 * whole line.
 */
#include "CommLogText.h"

void CommLogText::Append(const QString &screenLine)
{
    if (mText.size() > TrimThreshold) {
        mText.remove(0, TrimChunk);
        const qsizetype lineEnd = mText.indexOf(QLatin1String("\r\n"));
        if (lineEnd >= 0)
            mText.remove(0, lineEnd + 2);
    }
    mText += screenLine;
}
