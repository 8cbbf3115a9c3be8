// Enabling a control together with its back colour.
#pragma once

class QWidget;

// Window background colour when enabled, button-face colour when disabled;
// a null control is ignored.
void EnableControl(QWidget* pControl, bool bEnabled);
