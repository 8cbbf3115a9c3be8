#pragma once
// The flash phase of a flashing output line at a moment: t is the time of
// day in hundredths of a second, modulo 100. Each second has four on-windows
// (t 0-12, 25-37, 50-62, 75-87) and four off-windows.

inline bool FlashOnAt(int Hundredths)
{
    const int t = ((Hundredths % 100) + 100) % 100;
    return t <= 12 || (t >= 25 && t <= 37) || (t >= 50 && t <= 62) || (t >= 75 && t <= 87);
}
