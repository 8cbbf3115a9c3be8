#pragma once
// The colour renderer the windows take their colours from. Colours change as
// a whole when a colour scheme is chosen; FactorsChanged then tells every
// window that paints with them. User-interface thread only.

#include <QColor>
#include <QObject>

class Renderer : public QObject
{
    Q_OBJECT
public:
    // Scheme 0: the standard light look. Scheme 11: the enterprise look
    // (dark panels, light text). Other numbers give the standard look.
    static constexpr int StandardScheme = 0;
    static constexpr int EnterpriseScheme = 11;

    explicit Renderer(QObject* pParent = nullptr);

    int ColourScheme() const { return m_lScheme; }
    // Chooses the scheme and raises FactorsChanged, also when it is the same one.
    void SetColourScheme(int lScheme);

    // Colour of panels and controls that sit on a window.
    QColor BackColour() const { return m_BackColour; }
    // Colour of a window's own background, behind its panels.
    QColor FormBackColour() const { return m_FormBackColour; }
    QColor TextColour() const { return m_TextColour; }
    // Colour of a status lamp with nothing to show.
    QColor IdleLampColour() const { return m_IdleLampColour; }
    // Colour of panels that hold other panels (the rows area, separators).
    QColor PanelColour() const { return m_PanelColour; }

signals:
    void FactorsChanged();

private:
    int m_lScheme = StandardScheme;
    QColor m_BackColour;
    QColor m_FormBackColour;
    QColor m_TextColour;
    QColor m_IdleLampColour;
    QColor m_PanelColour;
};
