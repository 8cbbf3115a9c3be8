#pragma once
// The master modes of the profile's network control and the number of master
// presets: the settings write them, the hardware line actions set them.

#include <cstdint>

// How the network master meets its master.
enum enMasterMode : int32_t
{
    mmNone = 0,
    mmOnAirConnects = 1, // the on-air playout connects to the control server
    mmNetworkMaster = 2, // connect to a higher network master
    mmSerial = 3,        // custom serial control
};

// Master presets are numbered 1 to kMasterPresets.
constexpr int kMasterPresets = 255;
