/*
 * Applies the dialog's grid edits to the selected lines. Choosing an action resets or fills the
 * line's data with that action's defaults. Choosing an option, or typing a number or text, stores
 * one info item. Every store empties the line's description. TypedNumber copies the leading number
 * by hand into a plain decimal string, reads it with from_chars and rounds it, so the store
 * functions only loop over the selection.
 */
#include "netmaster/hardware/HardwareLineEdits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace HardwareLineEdits {

namespace {

// Items are numbered 1 to 4, which is how ActionData and StringData are indexed throughout this
// file.
constexpr int kItems = 4;

bool ValidItem(int item)
{
    return item >= 1 && item <= kItems;
}

// Position k (1, 2, ...) counted round a list of Count entries.
int32_t RoundPosition(int k, int count)
{
    // Example: k = 11 with count 10 gives (11 - 1) % 10 + 1 = 1, while k = 10 stays 10; count must
    // not be 0.
    return (k - 1) % count + 1;
}

void SetIfUnset(int32_t& value, int32_t defaultValue)
{
    if (value == 0)
        value = defaultValue;
}

} // namespace

void ChooseAction(const HardwareSelection& Selection, int32_t Action)
{
    // k is the line's 1-based position in the selection, and it numbers the defaults.
    int k = 0;
    for (HWLine* line : Selection) {
        ++k;
        line->Action = Action;
        line->Description.clear();
        auto& data = line->ActionData;
        switch (Action) {
        case haNotAssigned:
            for (int i = 1; i <= kItems; ++i) {
                data[i] = 0;
                line->StringData[i].clear();
            }
            break;
        case haICTrigger:
        case haICDisplay: SetIfUnset(data[1], RoundPosition(k, 10)); break;
        case haPlayerControl:
        case haPlayerDisplay: SetIfUnset(data[1], RoundPosition(k, 12)); break;
        case haLogOther:
            // A value above 1 becomes 1, and then 0 becomes 1, so the result is 1 unless the value
            // was negative.
            if (data[1] > 1)
                data[1] = 1;
            SetIfUnset(data[1], 1);
            break;
        case haSetTime:
            // Clears all four numbers but keeps the texts.
            for (int i = 1; i <= kItems; ++i)
                data[i] = 0;
            break;
        case haCartControl: SetIfUnset(data[2], 1); break;
        case haOnAirControl:
        case haAccessibility:
        case haMiscInput:
        case haMiscOutput: SetIfUnset(data[1], 1); break;
        case haLogSetMode: SetIfUnset(data[1], RoundPosition(k, 4)); break;
        // Group numbers wrap at 400, so the 401st line gets 1.
        case haNetPlayGroup:
        case haNetGroupActive: SetIfUnset(data[1], RoundPosition(k, 400)); break;
        // Other codes, "Command" among them, keep their data; only the description is cleared.
        default: break;
        }
    }
}

void ChooseOption(const HardwareSelection& Selection, int Item, const HardwareOption& Option)
{
    if (!ValidItem(Item))
        return;
    for (HWLine* line : Selection) {
        // The field is chosen by the line's own action, whatever the option list was built for.
        if (line->Action == haCommand)
            line->StringData[Item] = Option.Text;
        else
            line->ActionData[Item] = Option.Value;
        line->Description.clear();
    }
}

int32_t TypedNumber(QStringView Text)
{
    int i = 0;
    const int n = int(Text.size());
    // Builds an ASCII copy of the number for from_chars, which accepts neither leading blanks nor
    // '+'; a '+' is dropped and a '-' is kept.
    while (i < n && Text[i].isSpace())
        ++i;
    std::string number;
    if (i < n && (Text[i] == u'+' || Text[i] == u'-')) {
        if (Text[i] == u'-')
            number += '-';
        ++i;
    }
    bool digits = false;
    while (i < n && Text[i] >= u'0' && Text[i] <= u'9') {
        number += char(Text[i++].unicode());
        digits = true;
    }
    if (i < n && Text[i] == u'.') {
        number += '.';
        ++i;
        while (i < n && Text[i] >= u'0' && Text[i] <= u'9') {
            number += char(Text[i++].unicode());
            digits = true;
        }
    }
    // A sign or a '.' with no digits is not a number and gives 0; ".5" counts, because its
    // fraction has digits.
    if (!digits)
        return 0;
    // An exponent is used only if it has at least one digit, so "2e" reads as 2. Its string stops
    // at 8 characters, counting the 'e' and any sign, and later digits are ignored.
    if (i < n && (Text[i] == u'e' || Text[i] == u'E')) {
        std::string exponent = "e";
        int j = i + 1;
        if (j < n && (Text[j] == u'+' || Text[j] == u'-'))
            exponent += char(Text[j++].unicode());
        bool exponentDigits = false;
        while (j < n && Text[j] >= u'0' && Text[j] <= u'9' && exponent.size() < 8) {
            exponent += char(Text[j++].unicode());
            exponentDigits = true;
        }
        if (exponentDigits)
            number += exponent;
    }
    double parsed = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), parsed);
    if (error == std::errc::result_out_of_range) {
        // Too small for a double (a large negative exponent) is 0; too large is the end of the range.
        const bool tiny = number.find("e-") != std::string::npos;
        parsed = tiny ? 0 : (number[0] == '-' ? -HUGE_VAL : HUGE_VAL);
    } else if (error != std::errc())
        return 0;
    const double value = std::nearbyint(parsed); // the default rounding: halves to the even neighbour
    // Clamping in double before the cast keeps the cast in range: 1e12 gives INT32_MAX and
    // -HUGE_VAL gives INT32_MIN.
    return int32_t(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
}

void TypeNumber(const HardwareSelection& Selection, int Item, QStringView Text)
{
    if (!ValidItem(Item))
        return;
    // Parsed once and shared by every line of the selection.
    const int32_t value = TypedNumber(Text);
    for (HWLine* line : Selection) {
        // Only item 1 of a "Set Time" line is clamped; 40000 becomes 32767 and -40000 becomes
        // -32768.
        if (line->Action == haSetTime && Item == 1)
            line->ActionData[Item] = std::clamp(value, kSetTimeOffsetMin, kSetTimeOffsetMax);
        else
            line->ActionData[Item] = value;
        line->Description.clear();
    }
}

void TypeText(const HardwareSelection& Selection, int Item, const QString& Text)
{
    if (!ValidItem(Item))
        return;
    // Trimmed once, so every line gets the same text.
    const QString trimmed = Text.trimmed();
    for (HWLine* line : Selection) {
        line->StringData[Item] = trimmed;
        line->Description.clear();
    }
}

} // namespace HardwareLineEdits
