// A print surface that records every drawing call as a line of text, for
// tests: fixed metrics (15 twips a pixel, a page of ScaleWidth x ScaleHeight
// twips, a character 10 twips wide per point of font size, a line 20 twips
// high per point), and a call that can be made to fail.
#pragma once

#include "common/printing/IPrintSurface.h"

#include <QStringList>

class RecordingPrintSurface : public IPrintSurface
{
public:
    RecordingPrintSurface(double dWidth = 11000, double dHeight = 15000) : m_dWidth(dWidth), m_dHeight(dHeight) { }

    // Every call, one line each: "print <x>,<y> [b][u]<size> '<text>'[ end]",
    // "line <x1>,<y1>-<x2>,<y2> w<width>", "newpage", "enddoc", "abort".
    QStringList Calls;
    // The n-th call of Print (1-based) fails; 0: none fails.
    int FailPrintAt = 0;

    int ScaleMode() const override { return m_iScaleMode; }
    void SetScaleMode(int iMode) override { m_iScaleMode = iMode; }
    double TwipsPerPixelX() const override { return 15; }
    double TwipsPerPixelY() const override { return 15; }
    double ScaleWidth() const override { return m_dWidth; }
    double ScaleHeight() const override { return m_dHeight; }
    double CurrentX() const override { return m_dX; }
    double CurrentY() const override { return m_dY; }
    void SetCurrentX(double dX) override { m_dX = dX; }
    void SetCurrentY(double dY) override { m_dY = dY; }
    void SetFontName(const QString& strName) override { }
    void SetFontSize(double dPoints) override { m_dSize = dPoints; }
    bool FontBold() const override { return m_bBold; }
    void SetFontBold(bool bBold) override { m_bBold = bBold; }
    void SetFontUnderline(bool bUnderline) override { m_bUnderline = bUnderline; }
    void SetDrawMode(int iMode) override { }
    void SetDrawStyle(int iStyle) override { }
    void SetDrawWidth(int iPixels) override { m_iDrawWidth = iPixels; }
    double TextWidth(const QString& strText) const override { return strText.size() * 10.0 * m_dSize; }
    bool Print(const QString& strText, bool bEndLine) override;
    bool Line(double dX1, double dY1, double dX2, double dY2, const QColor& colour) override;
    bool NewPage() override;
    bool EndDoc() override;
    void Abort() override { Calls << QStringLiteral("abort"); }
    QString ErrorText() const override { return m_strError; }

    // Only the "print" lines' texts, in order.
    QStringList PrintedTexts() const;

private:
    double m_dWidth;
    double m_dHeight;
    double m_dX = 0;
    double m_dY = 0;
    double m_dSize = 10;
    bool m_bBold = false;
    bool m_bUnderline = false;
    int m_iDrawWidth = 1;
    int m_iScaleMode = 3; // pixels, as a fresh printer has
    int m_iPrints = 0;
    QString m_strError;
};
