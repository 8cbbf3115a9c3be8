// Standard or enterprise run mode of the network master.
#pragma once

// Both false until AskStandardMode runs; gEnterpriseMode is set by the main
// window when standard mode is not chosen.
extern bool gStandardMode;
extern bool gEnterpriseMode;

// Clears both flags; with "/StandardAsk" asks "Do you want to run <title> in
// Enterprise Mode?" (any answer but Yes sets gStandardMode), else "/Standard"
// sets it. Returns gStandardMode.
bool AskStandardMode();
