// The print surface on a real QPrinter (a printer of the system, or a PDF
// file when the printer's output file name is set). Twips are turned into the
// printer's device pixels; the document starts with the first drawing call.
#pragma once

#include "common/printing/IPrintSurface.h"

#include <QFont>
#include <QPainter>

class QPrinter;

class QPrinterSurface : public IPrintSurface
{
public:
    // The printer must outlive the surface.
    explicit QPrinterSurface(QPrinter* pPrinter);
    ~QPrinterSurface() override;

    int ScaleMode() const override { return m_iScaleMode; }
    void SetScaleMode(int iMode) override { m_iScaleMode = iMode; }
    double TwipsPerPixelX() const override;
    double TwipsPerPixelY() const override;
    double ScaleWidth() const override;
    double ScaleHeight() const override;
    double CurrentX() const override { return m_dX; }
    double CurrentY() const override { return m_dY; }
    void SetCurrentX(double dX) override { m_dX = dX; }
    void SetCurrentY(double dY) override { m_dY = dY; }
    void SetFontName(const QString& strName) override { m_Font.setFamily(strName); }
    void SetFontSize(double dPoints) override;
    bool FontBold() const override { return m_Font.bold(); }
    void SetFontBold(bool bBold) override { m_Font.setBold(bBold); }
    void SetFontUnderline(bool bUnderline) override { m_Font.setUnderline(bUnderline); }
    void SetDrawMode(int iMode) override { }
    void SetDrawStyle(int iStyle) override { m_iDrawStyle = iStyle; }
    void SetDrawWidth(int iPixels) override { m_iDrawWidth = iPixels; }
    double TextWidth(const QString& strText) const override;
    bool Print(const QString& strText, bool bEndLine) override;
    bool Line(double dX1, double dY1, double dX2, double dY2, const QColor& colour) override;
    bool NewPage() override;
    bool EndDoc() override;
    void Abort() override;
    QString ErrorText() const override { return m_strError; }

private:
    bool Begin();
    double DpiX() const;
    double DpiY() const;

    QPrinter* m_pPrinter;
    QPainter m_Painter;
    QFont m_Font;
    QString m_strError;
    double m_dX = 0;
    double m_dY = 0;
    int m_iScaleMode = 3;
    int m_iDrawStyle = 0;
    int m_iDrawWidth = 1;
    bool m_bEnded = false;
};
