#pragma once
// The action codes of a serial profile's incoming codes and what each does:
// "GR<n>" plays cart group n, "CA<n>" (play cart n) is ignored, "TE" counts a
// test command in its window, "BR" plays the break, "KI" stops all audio.
// The code is its first two characters without regard to case; n is the
// leading-number value of the text from the third character.

#include <QString>

class ISerialCommandTarget;

// Carries out one action code on the target and returns a short description:
// "Play Group 5", "Ignored Play Cart 12", "Test Command", "Break",
// "Kill Audio" or "Unknown Command". A group number that does not fit 16 bits
// is described but not played.
QString PerformSerialCommand(const QString& Command, ISerialCommandTarget& target);

// The shortest decimal text of a number ("5", "2.5", "-1").
QString ShortestNumberText(double value);
