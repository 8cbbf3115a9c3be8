// The chooser's image list: one 16 x 16 picture per icon key, in the order
// "velmar3", "marnex2", "zelvo2", "trevant2", "quendra", "oskeld3",
// "marnex3", "trevant3". Drawn here (a coloured badge with the family's
// initial and generation), so the library needs no picture files.
#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>

QStringList DbTypeIconKeys();
// Null for an empty or unknown key.
QPixmap DbTypeIcon(const QString& strKey);
// The New button's picture.
QPixmap NewDatabaseIcon();
