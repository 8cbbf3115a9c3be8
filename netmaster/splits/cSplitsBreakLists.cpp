// The split collection: break lists and merged lengths.

#include "netmaster/splits/cSplits.h"

#include "common/DebugLog.h"
#include "common/FormatIsoDateTime.h"
#include "netmaster/contracts/INetworkSender.h"
#include "netmaster/contracts/ISplitsHardware.h"
#include "netmaster/contracts/ISplitsSettings.h"
#include "netmaster/contracts/ISplitsView.h"
#include "netmaster/splits/cSplit.h"
#include "netmaster/contracts/WireNumbers.h"
#include "common/helpers/cqdDateFunctions.h"
#include "common/helpers/cqdGeneralFunctions.h"
#include "netmaster/splits/SplitLengthMerge.h"

#include <algorithm>
#include <limits>

// ---------------------------------------------------------------------------
// Break lists and merged lengths

bool cSplits::RequestBreaksRange(SerialDate sdStart, SerialDate sdEnd)
{
    WriteDebug(QStringLiteral("Start: RequestBreaksRange:") + qdDateFunctions.SerialDateToText(sdStart, 2) +
                   QStringLiteral(" to ") + qdDateFunctions.SerialDateToText(sdEnd, 2),
               dbmStandard, qdIndent);
    // Only the Date parts are compared, so a start of day 5 at 18:00 and an end of day 5 at 06:00
    // pass. A date of zero or below, or an end day before the start day, leaves the stored range
    // and the splits untouched and returns false.
    if (sdStart.Date <= 0 || sdEnd.Date < sdStart.Date) {
        WriteDebug(QStringLiteral("Exit as not valid date range"), dbmStandard, qdOutdent);
        return false;
    }
    // The range is stored before any split is asked, and the view is refreshed only after every
    // split has its request.
    m_sdBreaksRangeStart = sdStart;
    m_sdBreaksRangeEnd = sdEnd;
    for (const std::shared_ptr<cSplit>& pSplit : Snapshot())
        pSplit->RequestBreaksRange(sdStart, sdEnd);
    if (m_Services.View)
        m_Services.View->UpdateLogRangeDisplay();
    WriteDebug(QStringLiteral("Finish: RequestBreaksRange"), dbmStandard, qdOutdent);
    return true;
}

bool cSplits::SetLastRequestedBreaks(const QStringList& aryBreaks, bool IsRangeRequest, int32_t SourceReference)
{
    // Item 0 is never answered (BreaksAnswer starts at item 1), so a list of fewer than two items
    // holds no break to ask about and nothing is queued.
    if (aryBreaks.size() < 2)
        return false;
    // One question waits per asker: its later question replaces the earlier
    // one, so a split that never sends its list cannot make the queue grow.
    m_BreaksQuestions.erase(
        std::remove_if(m_BreaksQuestions.begin(), m_BreaksQuestions.end(),
                       [SourceReference](const BreaksQuestion& q) { return q.Asker == SourceReference; }),
        m_BreaksQuestions.end());
    // The asker's reference is kept so the answer can be sent back to that asker alone.
    m_BreaksQuestions.push_back(BreaksQuestion{aryBreaks, IsRangeRequest, SourceReference});
    // No split will ever send a list to wait for.
    if (m_Splits.empty())
        AnswerBreaksQuestions();
    // True means queued, not answered; the answer goes out only once every split has sent its
    // list.
    return true;
}

void cSplits::NotifyBreaksRecieved(int16_t SplitNumber)
{
    WriteDebug(QStringLiteral("CheckAllBreaksRecieved"));
    // Nothing happens while any split other than the leaving one still has its breaks list
    // outstanding.
    if (!AllBreaksRecieved())
        return;
    // A complete set of lists with no question waiting means the breaks changed, reported to the
    // master as "LOG EDITED"; when questions wait, they are answered instead and no "LOG EDITED"
    // is sent.
    if (m_BreaksQuestions.empty()) {
        NotifyMasterBreaksChanged(SplitNumber);
        return;
    }
    AnswerBreaksQuestions();
}

bool cSplits::AllBreaksRecieved() const
{
    // True for an empty collection, and a split that is leaving never holds the others up.
    return std::none_of(m_Splits.begin(), m_Splits.end(),
                        [this](const auto& p) { return p.get() != m_pLeavingSplit && p->BreaksRequested; });
}

void cSplits::AnswerBreaksQuestions()
{
    // Taken out first: a send may not, but an answer must never be sent twice.
    const std::vector<BreaksQuestion> questions = std::move(m_BreaksQuestions);
    // A moved-from vector is valid but in an unspecified state, so it is cleared to make sure a
    // question queued during the sends below starts a fresh queue.
    m_BreaksQuestions.clear();
    for (const BreaksQuestion& question : questions) {
        // Without a sender the taken questions are dropped, not put back.
        if (m_Services.Sender)
            m_Services.Sender->SendMessageToNetwork(BreaksAnswer(question), question.Asker, true);
    }
}

QString cSplits::BreaksAnswer(const BreaksQuestion& question) const
{
    // Each break's three lengths go out as shortest|longest|priority, in the network number
    // format.
    const auto lengths = [](float s, float l, float p) {
        return WireNumbers::FormatSingle(s) + QLatin1Char('|') + WireNumbers::FormatSingle(l) + QLatin1Char('|') +
            WireNumbers::FormatSingle(p);
    };
    QString strAnswer = QStringLiteral("SET LOG BLS");
    // The range form needs exactly items 1 and 2 as start and end; a range question of any other
    // size falls through and each item is answered as a single break.
    if (question.IsRange && question.Items.size() == 3) {
        const auto merged = GetBreakLengthsRange(qdDateFunctions.TextToSerialDate(question.Items[1]),
                                                 qdDateFunctions.TextToSerialDate(question.Items[2]));
        // With no splits or a bad range, the answer is the bare "SET LOG BLS" with no breaks.
        if (merged) {
            for (const MergedBreak& entry : *merged)
                strAnswer += QLatin1Char(',') + FormatIsoDateTime(entry.BreakDate) + QLatin1Char('|') +
                    lengths(entry.Shortest, entry.Longest, entry.Priority);
        }
        return strAnswer;
    }
    for (qsizetype i = 1; i < question.Items.size(); ++i) {
        float fShortest = 0.0f;
        float fLongest = 0.0f;
        // These defaults are what goes out when GetBreakLengths rejects a date, because it then
        // returns before writing its outputs.
        float fPriority = -1.0f;
        GetBreakLengths(qdDateFunctions.TextToSerialDate(question.Items[i]), fShortest, fLongest, fPriority);
        strAnswer += QLatin1Char(',') + question.Items[i] + QLatin1Char('|') + lengths(fShortest, fLongest, fPriority);
    }
    return strAnswer;
}

bool cSplits::GetBreakLengths(SerialDate sdBreak, float& ShortestLength, float& LongestLength,
                              float& PriorityLength) const
{
    WriteDebug(QStringLiteral("GetBreakLengths:") + qdDateFunctions.SerialDateToText(sdBreak, 2));
    // Returns before the outputs are reset, so they keep whatever the caller put in them.
    if (sdBreak.Date <= 0)
        return false;
    ShortestLength = 0.0f;
    LongestLength = 0.0f;
    PriorityLength = -1.0f;
    bool bPriorityFound = false;
    for (const std::shared_ptr<cSplit>& pSplit : m_Splits) {
        float fShortest = 0.0f;
        float fLongest = 0.0f;
        float fPriority = -1.0f;
        // A split that does not hold this break, or has no address, adds nothing to the merge.
        if (!pSplit->GetBreakLengths(sdBreak, fShortest, fLongest, fPriority) || pSplit->SplitAddress().isEmpty())
            continue;
        // bPriorityFound is shared across every split, so the priority length is built over all
        // priority splits, not reset for each one.
        MergeSplitLengths(IsPrioritySplit(*pSplit), fShortest, fLongest, fPriority, bPriorityFound, ShortestLength,
                          LongestLength, PriorityLength);
    }
    // True even when no split contributed, in which case the outputs stay 0, 0 and -1.
    return true;
}

std::optional<std::vector<MergedBreak>> cSplits::GetBreakLengthsRange(SerialDate sdStart, SerialDate sdEnd) const
{
    WriteDebug(QStringLiteral("Start GetBreakLengthsRange:") + qdDateFunctions.SerialDateToText(sdStart, 2) +
                   QStringLiteral(" to ") + qdDateFunctions.SerialDateToText(sdEnd, 2),
               dbmStandard, qdIndent);
    // No splits gives no answer at all, unlike splits with no breaks in range, which give an empty
    // list.
    if (m_Splits.empty()) {
        WriteDebug(QStringLiteral("Exit as No Splits Loaded"), dbmStandard, qdOutdent);
        return std::nullopt;
    }
    if (sdStart.Date < 1 || sdEnd.Date < sdStart.Date) {
        WriteDebug(QStringLiteral("Exit as not valid date range"), dbmStandard, qdOutdent);
        return std::nullopt;
    }

    // Each split's breaks in the range, in time order, with its length of each.
    struct Entry
    {
        SerialDate BreakDate;
        float Length;
    };
    struct SplitBreaks
    {
        std::vector<Entry> Entries;
        // Index of the first entry not yet merged; the merge below moves it forward.
        size_t Next = 0;
        bool IsPriority = false;
    };
    std::vector<SplitBreaks> lists;
    lists.reserve(m_Splits.size());
    for (const std::shared_ptr<cSplit>& pSplit : m_Splits) {
        SplitBreaks list;
        list.IsPriority = IsPrioritySplit(*pSplit);
        // Every break at or after T, T moving just past each break taken, up
        // to and with the end.
        SerialDate sdFrom = sdStart;
        // An int counter: a full list holds 32767 breaks, the last number a
        // 16-bit counter can reach before it wraps.
        for (int i = 1; i <= pSplit->NumberBreaks(); ++i) {
            const BreakInfo info = pSplit->GetBreakInfo(static_cast<int16_t>(i));
            // Also skips later entries that share a date-time with one already taken, because
            // sdFrom has been moved just past it.
            if (qdDateFunctions.IsEarlier(info.BreakDate, sdFrom))
                continue;
            // Stops at the first break after the end, so entries further down the list are not
            // looked at.
            if (qdDateFunctions.IsLater(info.BreakDate, sdEnd))
                break;
            // The break taken is the first of its date-time in the list, so its
            // own length is the split's length of that break.
            list.Entries.push_back({info.BreakDate, info.Length()});
            // Moving 0.01 seconds past the taken break means breaks listed at 10:00:00, 10:00:00
            // and 10:30:00 give entries at 10:00:00 and 10:30:00 only.
            sdFrom = qdDateFunctions.AddSeconds(0.01, info.BreakDate);
        }
        lists.push_back(std::move(list));
    }

    std::vector<MergedBreak> result;
    // Merges the time-ordered lists, taking the earliest waiting date-time each round, until every
    // list is used up.
    for (;;) {
        const SerialDate* pEarliest = nullptr;
        // On a tie the first list's entry is kept; any entry of equal date-time is merged in the
        // same round below.
        for (const SplitBreaks& list : lists)
            if (list.Next < list.Entries.size() &&
                (!pEarliest || qdDateFunctions.IsEarlier(list.Entries[list.Next].BreakDate, *pEarliest)))
                pEarliest = &list.Entries[list.Next].BreakDate;
        if (!pEarliest)
            break;
        MergedBreak merged;
        merged.BreakDate = *pEarliest;
        bool bAnyLacks = false;
        bool bAnyLength = false;
        bool bPriorityFound = false;
        float fSmallest = 0.0f;
        // Each list whose waiting entry has this date-time adds its length and moves on; a list
        // without it marks the break as lacking on some split.
        for (SplitBreaks& list : lists) {
            if (list.Next >= list.Entries.size() ||
                !qdDateFunctions.IsSame(list.Entries[list.Next].BreakDate, merged.BreakDate)) {
                bAnyLacks = true;
                continue;
            }
            const float fLength = list.Entries[list.Next].Length;
            if (!bAnyLength || fLength < fSmallest)
                fSmallest = fLength;
            bAnyLength = true;
            merged.Longest = std::max(merged.Longest, fLength);
            // The priority length is the longest among priority splits that hold this break.
            if (list.IsPriority) {
                if (!bPriorityFound || fLength > merged.Priority)
                    merged.Priority = fLength;
                bPriorityFound = true;
            }
            ++list.Next;
        }
        // A break missing on any split has no guaranteed length, so its shortest is 0: if A has
        // 10:00 (30) and B has 10:00 (25) and 10:05 (40), 10:00 gets 25 and 10:05 gets 0.
        merged.Shortest = bAnyLacks ? 0.0f : fSmallest;
        result.push_back(merged);
    }
    WriteDebug(QStringLiteral("Finish GetBreakLengthsRange"), dbmStandard, qdOutdent);
    return result;
}

bool cSplits::NotifyMasterBreaksChanged(int16_t SplitNumber)
{
    // Returns whatever SendToMaster returns.
    return SendToMaster(QStringLiteral("LOG EDITED"));
}
