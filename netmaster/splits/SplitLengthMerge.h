#pragma once
// How the lengths that the splits report of one break or cart group are
// merged into the network's lengths.

// Adds one split's lengths of a break or cart group to the network's merge.
// A shortest length of 0 or less is one the split has not set, so the result
// does not depend on the order of the splits; with two services on the
// priority host the longer priority length counts.
inline void MergeSplitLengths(bool bPrioritySplit, float fShortest, float fLongest, float fPriority,
                              bool& bPriorityFound, float& ShortestLength, float& LongestLength, float& PriorityLength)
{
    if (bPrioritySplit) {
        const float fLength = fPriority >= 0.0f ? fPriority : fLongest;
        if (!bPriorityFound || fLength > PriorityLength)
            PriorityLength = fLength;
        bPriorityFound = true;
    }
    if (fLongest > LongestLength)
        LongestLength = fLongest;
    if (fShortest > 0.0f && (ShortestLength <= 0.0f || fShortest < ShortestLength))
        ShortestLength = fShortest;
}
