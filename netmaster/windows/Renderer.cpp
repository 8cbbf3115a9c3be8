#include "netmaster/windows/Renderer.h"

// Construction gives the standard colours without raising FactorsChanged; SetColourScheme replaces
// all five colours at once and then signals.
Renderer::Renderer(QObject* pParent) : QObject(pParent)
{
    m_BackColour = QColor(236, 238, 241);
    m_FormBackColour = QColor(246, 247, 249);
    m_TextColour = QColor(28, 32, 38);
    m_IdleLampColour = QColor(150, 156, 164);
    m_PanelColour = QColor(214, 218, 224);
}

void Renderer::SetColourScheme(int lScheme)
{
    m_lScheme = lScheme;
    // Any number other than the enterprise scheme is stored as given but gets the standard
    // colours.
    if (lScheme == EnterpriseScheme) {
        m_BackColour = QColor(44, 52, 64);
        m_FormBackColour = QColor(34, 40, 50);
        m_TextColour = QColor(232, 236, 240);
        m_IdleLampColour = QColor(84, 94, 108);
        m_PanelColour = QColor(30, 36, 46);
    } else {
        m_BackColour = QColor(236, 238, 241);
        m_FormBackColour = QColor(246, 247, 249);
        m_TextColour = QColor(28, 32, 38);
        m_IdleLampColour = QColor(150, 156, 164);
        m_PanelColour = QColor(214, 218, 224);
    }
    emit FactorsChanged();
}
