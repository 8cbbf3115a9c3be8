// The general input box: asks the user for one line of text in a small dialog
// with OK and Cancel. Both deliverables that ask for text compile this one
// source in; each chooses its look with InputBoxStyle.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <cstdint>

class QWidget;

// The two looks of the dialog:
// - Database: OK is the default button (Enter) and Cancel the cancel button
//   (Escape); the prompt sits in a fixed box.
// - NetworkMaster: neither button answers Enter or Escape; the prompt box
//   grows downward to fit its text and the dialog grows with it.
enum class InputBoxStyle
{
    Database,
    NetworkMaster
};

// The colour value of the system's button face, as callers pass it for the
// back colour (the high bit marks a system colour, the low byte its index).
constexpr uint32_t kColourButtonFace = 0x8000000Fu;

// A 32-bit colour value as the dialog shows it: a system colour (high bit
// set) from the application's palette, any other as 0x00BBGGRR.
QColor ColourFromValue(uint32_t lColour);

// Shows the dialog with strPrompt and strTitle (both trimmed) and strDefault
// selected in its text box. lMaxLength (0 = none, never negative) limits what
// the user types; a longer default text is still shown whole. The first
// character of strPasswordChar, when given, masks the typed text, and the
// text then never reaches the debug log. The dialog stays above other windows,
// centred over pOwner; bModal blocks the owner while it is open, and a
// modeless call too returns only once the dialog has closed (Qt events keep
// running meanwhile, so the caller's own handlers may run before it returns).
// Afterwards pOwner (when given) is shown and activated again.
// Returns true when cancelled (Cancel, Escape in the Database style, or the
// close box), strResult then empty; false when confirmed with OK, strResult
// then the text exactly as typed, possibly empty. A null icon means the
// owner's icon, else the dialog's own.
bool GoodInputBox(const QString& strPrompt, const QString& strTitle, const QString& strDefault, int32_t lMaxLength,
                  QString& strResult, QWidget* pOwner, const QString& strPasswordChar, bool bModal,
                  uint32_t lBackColour = kColourButtonFace, const QIcon& icon = QIcon(),
                  InputBoxStyle style = InputBoxStyle::Database);
