// Capitalised words: each piece between blanks gets a capital first letter and
// small letters after it; runs of blanks are kept.
#pragma once

#include <QString>

QString ProperCase(const QString& strText);
