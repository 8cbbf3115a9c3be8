/*
 * Pure layout arithmetic for the chooser, kept apart from any widget. It places tiles in twips on
 * a three-column grid and sizes the tile area, converts between twips and pixels, moves the
 * selection for the arrow keys, maps database types to icon keys and sizes small panels. The form
 * turns each result into pixels with Px.
 */
#include "database/chooser/ChooserLayout.h"

#include "common/helpers/cqdGeneralFunctions.h"

#include <algorithm>
#include <cmath>

namespace ChooserLayout {

// Column runs 1 to 3, and reaching 4 wraps to column 1 of the next row. So x is 60, 3075 or 6090,
// and each row adds 1455 to y. With 4 tiles the widest x is 6090, so the area is 60+6090+2955+60 =
// 9165 wide and 1395+1515+120 = 3030 high. With no tiles it is 3075 by 1575.
Placement PlaceTiles(int lCount)
{
    Placement p;
    int lColumn = 0, lX = kFirstX, lY = kFirstY, lWidestX = 0;
    for (int k = 1; k <= lCount; ++k) {
        ++lColumn;
        if (lColumn == 2 || lColumn == 3) {
            lX += kTileWidth + kGap;
        } else if (lColumn == 4) {
            lColumn = 1;
            lX = kFirstX;
            lY += kTileHeight + kGap;
        }
        lWidestX = std::max(lWidestX, lX);
        p.Tiles.push_back({lX, lY});
    }
    // Tile 1 keeps its place (60) also when there is none to show.
    p.AreaWidth = kFirstX + lWidestX + kTileWidth + kGap;
    p.AreaHeight = kTileHeight + lY + 120;
    return p;
}

int Px(int lTwips)
{
    // Rounds to the nearest pixel: a tile's 2955 by 1395 twips becomes 197 by 93 pixels.
    return int(std::lround(lTwips / 15.0));
}

int Twips(int lPixels)
{
    return lPixels * 15;
}

// Left stops at column 1 (tiles 1, 4, 7...) and Right at column 3. Down and Up only move onto a
// tile that exists. Right from the last tile of a short row gives lCount + 1 before the ClampLong
// call with bounds 1 and lCount.
int MoveSelection(int lSelected, int lCount, Key key)
{
    if (lCount <= 0)
        return 0;
    int lNew = lSelected;
    switch (key) {
    case Key::Left:
        if (lSelected % 3 != 1)
            lNew = lSelected - 1;
        break;
    case Key::Right:
        if (lSelected % 3 != 0)
            lNew = lSelected + 1;
        break;
    case Key::Down:
        if (lSelected + 3 <= lCount)
            lNew = lSelected + 3;
        break;
    case Key::Up:
        if (lSelected > 3)
            lNew = lSelected - 3;
        break;
    }
    return qdGeneralFunctions.ClampLong(lNew, 1, lCount);
}

// Uses the selection from before the move, so Up or Down pass on to the focused control when no
// row lies that way.
bool KeyConsumed(int lSelected, int lCount, Key key)
{
    switch (key) {
    case Key::Left:
    case Key::Right: return true;
    case Key::Down: return lCount > 0 && lSelected + 3 <= lCount;
    case Key::Up: return lCount > 0 && lSelected > 3;
    }
    return false;
}

QString DatabaseIconKey(int lType, float fVersion)
{
    switch (lType) {
    case 1: return QStringLiteral("marnex2");
    case 2: return QStringLiteral("trevant2");
    case 4: return QStringLiteral("zelvo2");
    case 11: return QStringLiteral("marnex3");
    case 12: return QStringLiteral("trevant3");
    // Only type 14 depends on the version; types 11 and 21 share one key.
    case 14: return fVersion >= 2.605f ? QStringLiteral("velmar3") : QStringLiteral("zelvo2");
    case 19: return QStringLiteral("oskeld3");
    case 21: return QStringLiteral("marnex3");
    default: return QString();
    }
}

int SmallPanelWidth(int lTextTwips)
{
    // A text 1500 twips wide gives 1620; the upper bound is 2955 - 120 = 2835.
    return qdGeneralFunctions.ClampLong(lTextTwips + 120, 1, kTileWidth - 120);
}

} // namespace ChooserLayout
