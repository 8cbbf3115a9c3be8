/*
 * Maps one character to its hexadecimal value with three range checks; for example, 'c' gives 12.
 */
#include "common/helpers/HexDigitValue.h"

int HexDigitValue(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}
