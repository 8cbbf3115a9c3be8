/*
 * Computes each split row's rectangle in twips: a connected priority split at the top, every other
 * split stacked at a fixed pitch in collection order.
 */
#include "netmaster/windows/SplitRowLayout.h"

SplitRowsLayout LayoutSplitRows(int lPanelWidth, const QString& strPriorityAddress, bool bPriorityConnected,
                                const std::vector<SplitRowInput>& Splits)
{
    constexpr int Left = 60;
    constexpr int PriorityHeight = 315;
    constexpr int RowHeight = 285;
    constexpr int RowPitch = 315;

    SplitRowsLayout layout;
    const int lWidth = lPanelWidth - 90;
    int lStart = 60;
    if (!strPriorityAddress.isEmpty()) {
        layout.PrioritySeparator = QRect(Left, 405, lWidth, 135);
        // Ordinary rows start at 570 rather than 60 whenever a priority address is set, leaving
        // the top place free even while that split is not connected.
        lStart = 570;
    }
    bool bPriorityPlaced = false;
    // k counts ordinary splits, not rows; e.g. from 60, the third ordinary split sits at 60 + 2 ×
    // 315 = 690 twips.
    int k = 0;
    for (const SplitRowInput& split : Splits) {
        const bool bPriority = bPriorityConnected && !bPriorityPlaced && !strPriorityAddress.isEmpty() &&
            split.Address == strPriorityAddress;
        std::optional<QRect> rc;
        if (bPriority) {
            bPriorityPlaced = true;
            rc = QRect(Left, 60, lWidth, PriorityHeight);
        } else {
            ++k;
            rc = QRect(Left, lStart + (k - 1) * RowPitch, lWidth, RowHeight);
        }
        // A split without a row still took its place in k, so the rows after it keep their
        // positions.
        layout.Rows.push_back(split.Loaded ? rc : std::nullopt);
    }
    return layout;
}
