/*
 * Turns gHWCards into the rows of the hardware manager's list, and reads a line number back from a
 * row key. Each card from 1 to kHardwareCards gives a card row. A card in use then adds one row
 * per line, up to its TotalLines capped at kHardwareLinesPerCard. Line rows carry their global
 * line number in the key, and HardwareRowLineNumber checks that number with HardwareCardOf.
 */
#include "netmaster/hardware/HardwareListRows.h"

QString HardwareCardDescription(const HWCard& Card)
{
    switch (Card.Type) {
    case hctDisabled: return QStringLiteral("(Not in use)");
    case hctRS232Controller: return QStringLiteral("(Serial interface card: Port %1)").arg(Card.Reference);
    case hctAdvantech: return QStringLiteral("(Advantech Card)");
    case hctJoystick: return QStringLiteral("(Joystick/Gameport)");
    default: return QStringLiteral("(Unknown Card)");
    }
}

// The order of the tests sets precedence: an off line shows nothing, whatever its flash or pulse,
// and a flashing line shows "Flash" even when it has a pulse end.
QString HardwareLineStatus(const HWLine& Line)
{
    if (Line.State == 0)
        return QString();
    if (Line.Flash != 0)
        return QStringLiteral("Flash");
    if (Line.PulseEnd > 0)
        return QStringLiteral("Pulse");
    return QStringLiteral("On");
}

std::vector<HardwareListRow> HardwareListRows()
{
    std::vector<HardwareListRow> rows;
    for (int c = 1; c <= kHardwareCards; ++c) {
        const HWCard& card = gHWCards[c];
        HardwareListRow cardRow;
        cardRow.Card = c;
        cardRow.Key = QStringLiteral("c%1").arg(c);
        cardRow.Text = QStringLiteral("---");
        cardRow.Status = QStringLiteral("(Card %1)").arg(c);
        cardRow.Description = HardwareCardDescription(card);
        cardRow.Assigned = QStringLiteral("---");
        rows.push_back(cardRow);
        // A disabled card keeps its card row but lists no lines.
        if (card.Type == hctDisabled)
            continue;
        // The cap keeps n within kHardwareLinesPerCard even when TotalLines is larger.
        for (int n = 1; n <= std::min<int>(card.TotalLines, kHardwareLinesPerCard); ++n) {
            const HWLine& line = card.Lines[n];
            const int32_t number = HardwareLineNumber(c, n);
            HardwareListRow row;
            row.RowKind = line.Type == hltInput ? HardwareListRow::Kind::Input : HardwareListRow::Kind::Output;
            row.Card = c;
            row.Line = n;
            row.Key = QStringLiteral("l%1").arg(number);
            row.Text = QString::number(number);
            row.Status = HardwareLineStatus(line);
            row.Description = line.Description;
            row.Assigned = line.Action != haNotAssigned ? QStringLiteral("Yes") : QStringLiteral("No");
            row.Checked = line.State != 0;
            rows.push_back(row);
        }
    }
    return rows;
}

int32_t HardwareRowLineNumber(const QString& Key)
{
    if (!Key.startsWith(QLatin1Char('l')))
        return 0;
    bool ok = false;
    const int32_t number = Key.mid(1).toInt(&ok);
    return ok && HardwareCardOf(number) != 0 ? number : 0;
}
