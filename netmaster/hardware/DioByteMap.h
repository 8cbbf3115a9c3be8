#pragma once
// Which port bytes of an Advantech card carry which lines.
//
// Counts are whole bytes rounded up (12 inputs are read in 2 bytes), and a
// byte only carries the lines of its own direction: the rest of a shared
// byte is neither read as input nor written as output.
//
// On boards that report a port configuration (ids 6, 8, 9 and 39) the
// ports follow what the card reports for ports 0 to 2: code 0 is an input
// port (8 lines), 1 an output port (8 lines), 3 and 4 a port of 4 inputs on
// bits 0-3 and 4 outputs on bits 4-7, anything else unused. Input lines are
// numbered 1 to Inputs in port order, output lines Inputs + 1 on. When such
// a board's configuration could not be read, its output ports follow its
// input ports. Other boards number input and output ports each from 0.

#include "netmaster/hardware/HWCards.h"

#include <array>
#include <cstdint>
#include <vector>

struct DioByte
{
    int16_t Port = 0;  // the driver's byte (port) number
    int FirstLine = 0; // the card's line number of the byte's first line
    int Lines = 0;     // lines it carries, 1 to 8
    int FirstBit = 0;  // the bit of FirstLine; the others follow
    // The bits of the byte that carry those lines.
    int Mask() const { return ((1 << Lines) - 1) << FirstBit; }
};

struct DioByteMap
{
    std::vector<DioByte> Inputs;
    std::vector<DioByte> Outputs;
};

// PortCodes: what DioGetConfig gave for the card, or null when the board has
// no port configuration or it could not be read.
DioByteMap MapDioBytes(const HWCard& Card, const std::array<int16_t, 10>* PortCodes);
