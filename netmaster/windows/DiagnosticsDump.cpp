/*
 * Builds a plain-text diagnostics report from a cSplits collection, with CR LF line ends and
 * tab-aligned labels. It has three sections: a status table with one row per split, a detail block
 * per split with its connection data, and the cart groups among numbers 1 to 400 that have a
 * length or a name. The connection and group-name lookups are optional callbacks; without them
 * each split gets a default ConnectionInfo and each group an empty name. A null Splits gives empty
 * text.
 */
#include "netmaster/windows/DiagnosticsDump.h"

#include "common/helpers/qdHelpers.h"
#include "netmaster/splits/cSplit.h"
#include "netmaster/splits/cSplits.h"

namespace {

const QString kEnd = QStringLiteral("\r\n");
const QString kTab = QStringLiteral("\t");
const QString kRule = QStringLiteral("-------------------");

QString Pad(const QString& strText, int32_t lWidth)
{
    return qdGeneralFunctions.PadText(strText, lWidth, QLatin1Char(' '));
}

QString Flag(bool bSet, QChar chLetter)
{
    return bSet ? QString(chLetter) : QStringLiteral("-");
}

QString Length(float fSeconds)
{
    return qdDateFunctions.SecondsToTimeText(double(fSeconds), 1);
}

} // namespace

QString BuildDiagnosticsDump(const DiagnosticsSources& Sources)
{
    const cSplits* pSplits = Sources.Splits;
    // With no splits there is no report at all, not even the headers.
    if (!pSplits)
        return QString();
    // Falls back to a default-constructed ConnectionInfo when no lookup is supplied.
    const auto connection = [&](int32_t lReference) {
        return Sources.Connection ? Sources.Connection(lReference) : ConnectionInfo();
    };
    const int16_t iSplits = pSplits->NumberSplits();

    QString str;
    str += QStringLiteral("Number Splits: ") + kTab + QString::number(iSplits) + kEnd;
    str += QStringLiteral("Range: ") + kTab + kTab +
        qdDateFunctions.SerialDateToText(pSplits->BreaksRangeStartDate(), 2) + QStringLiteral(" to ") +
        qdDateFunctions.SerialDateToText(pSplits->BreaksRangeEndDate(), 2) + kEnd;
    str +=
        QStringLiteral("Current: ") + kTab + qdDateFunctions.SerialDateToText(pSplits->GetCurrentBreakDate(), 2) + kEnd;
    str += kEnd;
    str += QStringLiteral("Current Information: ") + kEnd;
    str += kRule + kEnd;

    // Splits are numbered from 1; null entries are skipped, and the header row is repeated before
    // each split's row.
    for (int16_t i = 1; i <= iSplits; ++i) {
        const cSplit* pSplit = pSplits->Split(i);
        if (!pSplit)
            continue;
        str += QStringLiteral("Split Name : BrkStat : GP1 : Status : GP2 : Status") + kEnd;
        // The log status number is padded to width 3, followed by four flags, each its letter or
        // "-"; with only CorrectBreak and NearEnd set, the flags read "BN--".
        const QString strBreak = Pad(QString::number(int(pSplit->LogStatus())), 3) +
            Flag(pSplit->CorrectBreak, QLatin1Char('B')) + Flag(pSplit->NearEnd, QLatin1Char('N')) +
            Flag(pSplit->ReachedExtro, QLatin1Char('X')) + Flag(pSplit->AudioCompleted, QLatin1Char('C'));
        QString strLine = Pad(pSplit->SplitName(), 10) + QStringLiteral(" : ") + Pad(strBreak, 7);
        // Players 1 and 2 each add an active count and a status cell whose flags are N, X and C.
        for (int16_t iPlayer = 1; iPlayer <= 2; ++iPlayer) {
            const QString strStatus = Pad(QString::number(int(pSplit->CGStatus(iPlayer))), 3) +
                Flag(pSplit->CGNearEnd(iPlayer), QLatin1Char('N')) +
                Flag(pSplit->CGReachedExtro(iPlayer), QLatin1Char('X')) +
                Flag(pSplit->CGAudioCompleted(iPlayer), QLatin1Char('C'));
            strLine += QStringLiteral(" : ") + Pad(QString::number(pSplit->CGActive(iPlayer)), 3) +
                QStringLiteral(" : ") + Pad(strStatus, 6);
        }
        str += strLine + kEnd;
    }
    str += kEnd;

    for (int16_t i = 1; i <= iSplits; ++i) {
        const cSplit* pSplit = pSplits->Split(i);
        if (!pSplit)
            continue;
        // The split's CommReference selects its connection details.
        const ConnectionInfo info = connection(pSplit->CommReference);
        str += QStringLiteral("Split ") + QString::number(pSplit->SplitNumber()) + kEnd;
        str += kRule + kEnd;
        str += QStringLiteral("Split Name: ") + kTab + kTab + pSplit->SplitName() + kEnd;
        str += QStringLiteral("Split Address: ") + kTab + kTab + pSplit->SplitAddress() + kEnd;
        str += QStringLiteral("Remote GUID: ") + kTab + kTab + info.GUID + kEnd;
        str += QStringLiteral("Last Health: ") + kTab + kTab +
            qdDateFunctions.SerialDateToText(info.LastHealthReply, 2) + kEnd;
        str +=
            QStringLiteral("Round Trip: ") + kTab + kTab + qdDateFunctions.SecondsToTimeText(info.RoundTrip, 1) + kEnd;
        str += QStringLiteral("Num Health Pending : ") + kTab + QString::number(info.NumHealthPending) + kEnd;
        str += QStringLiteral("Number Splits: ") + kTab + kTab + QString::number(pSplit->NumberSplits()) + kEnd;
        const int16_t iBreaks = pSplit->NumberBreaks();
        // No line end is added yet, so the break times can follow on the same line, in parentheses
        // and separated by commas.
        str += QStringLiteral("Number Breaks: ") + kTab + kTab + QString::number(iBreaks);
        if (iBreaks > 0) {
            QStringList times;
            for (int16_t b = 1; b <= iBreaks; ++b)
                times << qdDateFunctions.SecondsToTimeText(double(pSplit->GetBreakInfo(b).BreakDate.Time), 2);
            str += kTab + QLatin1Char('(') + times.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        str += kEnd;
        str += QStringLiteral("Number Groups: ") + kTab + kTab + QString::number(pSplit->NumberCartGroups()) + kEnd;
        str += kEnd;
    }

    str += QStringLiteral("Cart Groups: ") + kEnd;
    str += kRule + kEnd;
    for (int16_t g = 1; g <= 400; ++g) {
        // The priority starts at -1, so it stays negative unless the lookup sets it, and the
        // "/priority" part is then left out.
        float fShortest = 0, fLongest = 0, fPriority = -1;
        const bool bFound = pSplits->GetCartGroupLength(g, fShortest, fLongest, fPriority, true);
        const QString strName = Sources.GroupName ? Sources.GroupName(g) : QString();
        // A group is listed when it was found with a positive shortest length, has a positive
        // longest length, or has a name; a found group with zero lengths and no name is skipped.
        if (!((bFound && fShortest > 0) || fLongest > 0 || !strName.isEmpty()))
            continue;
        // The group number is zero-padded to three digits, so 7 shows as "007".
        QString strLine = QStringLiteral("Group (") + QString::number(g).rightJustified(3, QLatin1Char('0')) +
            QStringLiteral("): ") + kTab + Pad(strName, 20) + QStringLiteral(" (") + Length(fShortest) +
            QStringLiteral("->") + Length(fLongest);
        if (fPriority >= 0)
            strLine += QLatin1Char('/') + Length(fPriority);
        str += strLine + QLatin1Char(')') + kEnd;
    }
    return str;
}
