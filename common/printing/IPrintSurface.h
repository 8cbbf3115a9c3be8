// The drawing surface that list printing prints on: a page of a printer in
// twips (1/1440 inch), with a current position, a font, a pen and pages.
// QPrinterSurface draws on a real QPrinter (a PDF file serves as a printer);
// RecordingPrintSurface (tests) records every call with fixed font metrics.
// A call that fails returns false and leaves ErrorText() saying why; the
// caller then gives up the document with Abort().
#pragma once

#include <QColor>
#include <QString>

class IPrintSurface
{
public:
    virtual ~IPrintSurface() = default;

    // Scale mode of the surface's coordinates; this code only uses twips (1)
    // but saves and restores what the surface had.
    static constexpr int ScaleTwips = 1;
    virtual int ScaleMode() const = 0;
    virtual void SetScaleMode(int iMode) = 0;

    // Twips in one device pixel across and down.
    virtual double TwipsPerPixelX() const = 0;
    virtual double TwipsPerPixelY() const = 0;
    // Width and height of the printable area of a page, twips.
    virtual double ScaleWidth() const = 0;
    virtual double ScaleHeight() const = 0;

    // The current position, twips from the printable area's top left.
    virtual double CurrentX() const = 0;
    virtual double CurrentY() const = 0;
    virtual void SetCurrentX(double dX) = 0;
    virtual void SetCurrentY(double dY) = 0;

    virtual void SetFontName(const QString& strName) = 0;
    virtual void SetFontSize(double dPoints) = 0;
    virtual bool FontBold() const = 0;
    virtual void SetFontBold(bool bBold) = 0;
    virtual void SetFontUnderline(bool bUnderline) = 0;
    // Pen for lines: draw mode (13 copy pen), style (0 solid), width in device pixels.
    virtual void SetDrawMode(int iMode) = 0;
    virtual void SetDrawStyle(int iStyle) = 0;
    virtual void SetDrawWidth(int iPixels) = 0;

    // Width of a text in the current font, twips.
    virtual double TextWidth(const QString& strText) const = 0;
    // Prints at the current position. Keeping the line moves x to the text's
    // end; ending it moves x to 0 and y one line of the current font down.
    virtual bool Print(const QString& strText, bool bEndLine) = 0;
    virtual bool Line(double dX1, double dY1, double dX2, double dY2, const QColor& colour) = 0;
    // A new page; the position returns to 0, 0.
    virtual bool NewPage() = 0;
    // Ends the document and sends it to the printer.
    virtual bool EndDoc() = 0;
    // Gives up the document started so far; nothing of it is printed.
    virtual void Abort() = 0;
    virtual QString ErrorText() const = 0;
};
