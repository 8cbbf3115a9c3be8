// Plays a short sound file without waiting (the about box's logo click).
// User-interface thread only; playing happens from the event loop.
#pragma once

#include <QString>

class IClickSound
{
public:
    virtual ~IClickSound() = default;
    // Starts playing the file, stopping what played before. False when the file
    // cannot be read or no sound device can be opened; nothing is shown then.
    virtual bool Play(const QString& strFile) = 0;
    // Stops at once; nothing more is heard.
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
};
