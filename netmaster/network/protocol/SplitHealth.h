#pragma once
// A split's connection health from the keep-alive questions it has left
// unanswered: none outstanding is good; one or two is pending; three or more
// is bad. The grade is taken when the next question goes out, so a split
// that stops answering reads pending at the next two questions and bad from
// the third on; its next answer makes it good again.

#include "netmaster/contracts/SplitTypes.h"

#include <cstdint>

// The grade for NumHealthPending questions outstanding when the next one is
// about to be sent.
enSplitHealth GradeSplitHealth(int16_t NumHealthPending);
