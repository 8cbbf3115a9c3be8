/*
 * Works out which driver port bytes carry a card's input and output lines. It uses the port codes
 * a configurable board reports, or otherwise packs lines eight to a byte. Counts are clamped
 * first, so inputs and outputs together fit 100 lines and outputs fit the drivable bytes.
 */
#include "netmaster/hardware/DioByteMap.h"
#include "netmaster/hardware/DioDriver.h"

#include <algorithm>

namespace {
void AddBytes(std::vector<DioByte>& bytes, int firstLine, int count, int firstPort)
{
    // Fills consecutive ports with up to 8 lines each: 12 lines from port 0 give port 0 with 8
    // lines and port 1 with 4.
    for (int p = 0; count > 0; ++p) {
        const int lines = std::min(count, 8);
        bytes.push_back(DioByte{static_cast<int16_t>(firstPort + p), firstLine, lines, 0});
        firstLine += lines;
        count -= lines;
    }
}
} // namespace

DioByteMap MapDioBytes(const HWCard& Card, const std::array<int16_t, 10>* PortCodes)
{
    DioByteMap map;
    const int inputs = std::clamp<int>(Card.Inputs, 0, kHardwareLinesPerCard);
    const int outputs =
        std::clamp<int>(Card.Outputs, 0, std::min(8 * kHardwareOutputBytes, kHardwareLinesPerCard - inputs));
    if (PortCodes) {
        int nextInput = 1;
        int nextOutput = inputs + 1;
        const int lastOutput = inputs + outputs;
        for (int port = 0; port <= 2; ++port) {
            const int16_t code = (*PortCodes)[port];
            const int inLines = code == 0 ? 8 : (code == 3 || code == 4) ? 4 : 0;
            const int outLines = code == 1 ? 8 : (code == 3 || code == 4) ? 4 : 0;
            // Only inputs not yet placed are taken; once all are placed this is zero or less and
            // the port gets no input byte.
            const int inTaken = std::min(inLines, inputs - nextInput + 1);
            if (inTaken > 0) {
                map.Inputs.push_back(DioByte{static_cast<int16_t>(port), nextInput, inTaken, 0});
                nextInput += inTaken;
            }
            const int outTaken = std::min(outLines, lastOutput - nextOutput + 1);
            if (outTaken > 0) {
                // On a half port the outputs sit on bits 4 to 7, so FirstBit is the input line
                // count, 4.
                map.Outputs.push_back(DioByte{static_cast<int16_t>(port), nextOutput, outTaken, inLines});
                nextOutput += outTaken;
            }
        }
        return map;
    }
    AddBytes(map.Inputs, 1, inputs, 0);
    // When such a board's codes are missing, outputs start on the port after the last input byte:
    // 12 inputs use ports 0 and 1, so outputs start at port 2.
    const int firstOutputPort = DioBoardUsesPortConfig(Card.BoardID) ? (inputs + 7) / 8 : 0;
    AddBytes(map.Outputs, inputs + 1, outputs, firstOutputPort);
    return map;
}
