#pragma once
// Where the split rows go inside the rows panel, in twips (15 to a pixel).
// The priority split, while connected, takes the first place; every other
// split is the next ordinary row, below the priority separator when the
// profile names a priority split.

#include <QRect>
#include <QString>
#include <optional>
#include <vector>

struct SplitRowInput
{
    QString Address;    // the split's address
    bool Loaded = true; // a row exists for it (a split without one is skipped but still counts)
};

struct SplitRowsLayout
{
    // Separator bar, when the profile names a priority split.
    std::optional<QRect> PrioritySeparator;
    // One entry per split in collection order; empty for a split without a row.
    std::vector<std::optional<QRect>> Rows;
};

// lPanelWidth: the rows panel's width in twips. strPriorityAddress: the
// profile's priority split address (empty: none), compared exactly.
SplitRowsLayout LayoutSplitRows(int lPanelWidth, const QString& strPriorityAddress, bool bPriorityConnected,
                                const std::vector<SplitRowInput>& Splits);

// Twips to pixels at 96 dots per inch.
constexpr int TwipsToPixels(int lTwips)
{
    return lTwips / 15;
}
inline QRect TwipsToPixels(const QRect& rc)
{
    return QRect(rc.left() / 15, rc.top() / 15, rc.width() / 15, rc.height() / 15);
}
