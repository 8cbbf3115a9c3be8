// The chooser's arithmetic, apart from its widgets: where tiles go (in twips,
// 15 to a pixel), how big the tile area and the window become, how the arrow
// keys move the selection, which icon a database type shows. Positions are
// 32-bit, so lists longer than the 23 rows a 16-bit position could hold are
// laid out the same way (the window then scrolls).
#pragma once

#include <QString>
#include <vector>

namespace ChooserLayout {
constexpr int kTileWidth = 2955;
constexpr int kTileHeight = 1395;
constexpr int kGap = 60;
constexpr int kAreaLeft = 60;
constexpr int kAreaTop = 120;
constexpr int kFirstX = 60;
constexpr int kFirstY = 60;
constexpr int kIconSize = 435;
constexpr int kSmallPanelHeight = 255;
constexpr int kButtonWidth = 1215;
constexpr int kButtonHeight = 375;
constexpr int kNewButtonSize = 375;
constexpr int kStatusWidth = 3315;
constexpr int kStatusHeight = 795;

struct Point
{
    int X = 0;
    int Y = 0;
    bool operator==(const Point&) const = default;
};

struct Placement
{
    std::vector<Point> Tiles; // tile k at Tiles[k - 1]
    int AreaWidth = 0;
    int AreaHeight = 0;
};

// Three tiles to a row, row by row from (60, 60); the tile area wide enough
// for the widest row and high enough for the last.
Placement PlaceTiles(int lCount);

// Pixels of a length in twips.
int Px(int lTwips);
// Twips of a length in pixels.
int Twips(int lPixels);

enum class Key
{
    Left,
    Right,
    Up,
    Down
};
// The tile selected after the key, tiles numbered from 1 row by row, three to
// a row; lSelected when the key moves nowhere; 0 when no tile is shown.
int MoveSelection(int lSelected, int lCount, Key key);
// Left and Right are consumed even where they move nothing; Up and Down are
// left to the focused control then.
bool KeyConsumed(int lSelected, int lCount, Key key);

// Icon key of a database type; "" for none. Type 14 shows "velmar3" from
// version 2.605 on (compared in single precision).
QString DatabaseIconKey(int lType, float fVersion);

// Width of a small panel for a text lTextTwips wide: the text plus 120,
// limited to 1 .. the tile's width - 120.
int SmallPanelWidth(int lTextTwips);
} // namespace ChooserLayout
