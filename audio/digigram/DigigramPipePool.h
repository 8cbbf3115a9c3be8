// The pool through which the Digigram play engines of one thread share the
// card's pipes: one pipe per output, eight stream slots per pipe, and the
// library's registration with the driver, held while any pipe is in use.
//
// The pool is per thread: engines on different threads have separate pools
// and register separately under the same name. Nothing is locked.
#pragma once

#include <array>
#include <cstdint>

// One pipe of the pool.
struct DigigramPipe
{
    uint32_t PipeHandle = 0;           // the driver's handle; 0 = no pipe
    int32_t UseCount = 0;              // engines using the pipe
    std::array<bool, 9> StreamInUse{}; // slots 1 to 8 (element 0 unused)
    bool StretchSupported = false;     // feature bit 1
    bool FeatureBit2 = false;          // feature bit 2, kept with the record
    bool SpeedSupported = false;       // feature bit 4
};

// The name under which the library registers with the driver.
inline constexpr const char* kDigigramApplicationName = "Fluvane3";

// A pipe on the card output iOutputNumber (1 upwards), set up and started on
// first use, shared afterwards. The lowest free stream slot (1 to 8) is
// written into iStreamNumber; with all eight taken no slot is given and
// iStreamNumber keeps its value (the caller must then give its use back).
// Answers the pipe's handle, or 0 with a warning box when the registration
// or a set-up step failed; a failed allocation gives back what it took (the
// pipe allocated before the failing step, and the registration when no other
// pipe is in use).
uint32_t AllocateDigigramPipe(int16_t iOutputNumber, int16_t& iStreamNumber);

// Gives back one use of the pipe on iOutputNumber and frees stream slot
// iStreamNumber (when 1 to 8). The last use releases the pipe; when no pipe
// is left in use, the registration ends.
void ReleaseDigigramPipe(int16_t iOutputNumber, int16_t iStreamNumber);

// A copy of the record holding uPipeHandle (the lowest output first); an
// empty record when none does.
DigigramPipe GetDigigramPipeInfo(uint32_t uPipeHandle);

// What the pool holds now (for tests and diagnostics): records by output
// number 1 to DigigramPoolSize(), and whether the library is registered.
int32_t DigigramPoolSize();
DigigramPipe DigigramPoolRecord(int16_t iOutputNumber);
bool DigigramPoolRegistered();
