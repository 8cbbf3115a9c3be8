// Whether the Digigram driver backend can be loaded: the player asks this
// before it creates a Digigram engine.
#pragma once

// Opens the backend named by the engine settings. True when it loaded (and
// is a backend). Otherwise, unless bSilent, a warning box "The Digigram
// Driver Library '<path>' could not be loaded!".
bool LoadDigigramDriver(const bool& bSilent);
// The counterpart of LoadDigigramDriver. The backend stays bound for the
// engines, so this never pulls a backend from under a running engine.
void FreeDigigramDriver();
