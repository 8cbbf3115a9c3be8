/*
 * Writes a QTextDocument block by block as rich text. Each fragment becomes a braced group whose
 * control words restate its format in full, and Escaped encodes its characters. Colours are
 * collected into a table while the body is built, so the header and colour table are assembled
 * last and put in front of the body.
 */
#include "common/printing/RtfWriter.h"

#include "common/helpers/TextCodec.h"

#include <QColor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <cmath>
#include <vector>

namespace {

QByteArray Escaped(const QString& strText)
{
    QByteArray ba;
    for (int i = 0; i < strText.size(); ++i) {
        const QChar ch = strText.at(i);
        const char16_t code = ch.unicode();
        if (code == '\\' || code == '{' || code == '}') {
            ba += '\\';
            ba += char(code);
        } else if (code == '\t') {
            ba += "\\tab ";
        } else if (code == QChar::LineSeparator || code == '\n' || code == '\r') {
            ba += "\\line ";
        } else if (code == 0x00A0) {
            ba += "\\~";
        } else if (code >= 0x20 && code < 0x7F) {
            ba += char(code);
        } else {
            unsigned char bAnsi = 0;
            if (code >= 0x80 && TextCodec::CharToAnsi(ch, &bAnsi) && bAnsi >= 0x80) {
                // Example: byte 0xE9 gives "\'e9"; rightJustified keeps the hex at two digits.
                ba += QByteArray("\\'") + QByteArray::number(bAnsi, 16).rightJustified(2, '0');
            } else if (code >= 0x20) {
                // \uN takes a signed 16-bit number; "?" is the fallback for
                // readers without Unicode (\uc1).
                ba += "\\u" + QByteArray::number(int(int16_t(code))) + '?';
            }
        }
    }
    return ba;
}

} // namespace

QByteArray RtfWriter::Write(const QTextDocument& document)
{
    std::vector<QColor> colours;
    // Indices start at 1 because the written table begins with an empty automatic entry; equal
    // colours share one index.
    auto colourIndex = [&](const QColor& colour) {
        for (size_t i = 0; i < colours.size(); ++i) {
            if (colours[i] == colour)
                return int(i + 1);
        }
        colours.push_back(colour);
        return int(colours.size());
    };

    QByteArray body;
    // Fragments without their own size use the document font's size, or 10 points when it has
    // none. Every run states \fs, so reading back needs no default.
    const double dDefaultSize = document.defaultFont().pointSizeF() > 0 ? document.defaultFont().pointSizeF() : 10.0;
    bool bFirstBlock = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // \par goes between blocks, not after the last one, so reading back gives the same number
        // of paragraphs.
        if (!bFirstBlock)
            body += "\\par\n";
        bFirstBlock = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            QByteArray controls;
            if (format.fontWeight() > QFont::Normal)
                controls += "\\b";
            if (format.fontItalic())
                controls += "\\i";
            if (format.fontUnderline())
                controls += "\\ul";
            const double dSize = format.fontPointSize() > 0 ? format.fontPointSize() : dDefaultSize;
            // Example: 10.5 points gives \fs21.
            controls += "\\fs" + QByteArray::number(int(std::lround(dSize * 2)));
            if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
                controls += "\\cf" + QByteArray::number(colourIndex(format.foreground().color()));
            body += '{' + controls + ' ' + Escaped(fragment.text()) + '}';
        }
    }

    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss Arial;}}\n";
    if (!colours.empty()) {
        // The leading ";" is the empty automatic entry 0, which colourIndex never returns.
        rtf += "{\\colortbl ;";
        for (const QColor& colour : colours)
            rtf += "\\red" + QByteArray::number(colour.red()) + "\\green" + QByteArray::number(colour.green()) +
                "\\blue" + QByteArray::number(colour.blue()) + ';';
        rtf += "}\n";
    }
    rtf += "\\pard\\plain\\f0 " + body + "\n}\n";
    return rtf;
}
