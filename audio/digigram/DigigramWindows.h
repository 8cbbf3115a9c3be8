// The handles by which a Digigram backend names an engine's mailbox. A
// backend posts its notices to a handle (from any thread); the notice reaches
// the mailbox through its thread's event loop, or is dropped when the mailbox
// has been withdrawn.
#pragma once

#include <cstdint>

class cFluvMailbox;

// Gives the mailbox a new handle (never 0).
uintptr_t RegisterDigigramWindow(cFluvMailbox* pMailbox);
// Withdraws a handle: later notices to it are dropped. Call before the
// mailbox goes away.
void UnregisterDigigramWindow(uintptr_t uWindow);
// Posts lMessage to the mailbox behind uWindow, if it is still there.
void PostDigigramNotice(uintptr_t uWindow, int32_t lMessage);
