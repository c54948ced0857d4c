// The model's texts, colours, fonts and alignments as Qt's.
#include <QApplication>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "gui/QtViewImpl.h"
#include "platform/Graphics.h"

namespace xo::gui {

// Converts the model's line breaks into Qt's. Example: "a\r\nb\rc" becomes "a\nb\nc".
QString QLines(const String& text) {
    QString result = Q(text);
    // Text without a CR is returned as converted, without the two replace passes.
    if (result.contains(QLatin1Char('\r'))) {
        // CR LF must be replaced before a lone CR. In the other order "\r\n" would turn into
        // "\n\n".
        result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return result;
}

// Removes accelerator marks by dropping each "&" and keeping the character after it. Example:
// "&File" gives "File" and "A&&B" gives "A&B". A trailing "&" has no character after it and is
// kept.
QString WithoutAccelerator(const String& caption) {
    QString text = QLines(caption);
    if (!text.contains(QLatin1Char('&'))) {
        return text;
    }
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        result += text[i];
    }
    return result;
}

// The explicit byte count keeps the whole UTF-8 text, including any embedded null characters.
String FromQ(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return String(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QColor ToQColor(TColor color) {
    static const QRgb kSystem[] = {
        qRgb(212, 208, 200), qRgb(0, 78, 152),    qRgb(0, 84, 227),    qRgb(122, 150, 223),
        qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(0, 0, 0),       qRgb(0, 0, 0),
        qRgb(0, 0, 0),       qRgb(255, 255, 255), qRgb(212, 208, 200), qRgb(212, 208, 200),
        qRgb(128, 128, 128), qRgb(49, 106, 197),  qRgb(255, 255, 255), qRgb(236, 233, 216),
        qRgb(172, 168, 153), qRgb(172, 168, 153), qRgb(0, 0, 0),       qRgb(216, 228, 248),
        qRgb(255, 255, 255), qRgb(113, 111, 100), qRgb(241, 239, 226), qRgb(0, 0, 0),
        qRgb(255, 255, 225)};
    const auto bits = static_cast<std::uint32_t>(color);
    // A set top bit marks a system colour. Its low byte indexes kSystem, and an index past the end
    // of the table gives black.
    if ((bits & 0x80000000u) != 0) {
        const std::uint32_t index = bits & 0xFFu;
        return index < std::size(kSystem) ? QColor(kSystem[index]) : QColor(Qt::black);
    }
    // Any other value holds red in the low byte, then green, then blue. Example: 0x00FF8000 gives
    // red 0, green 128, blue 255.
    return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                  static_cast<int>((bits >> 16) & 0xFF));
}

QFont ToQFont(const TFont& font) {
    // The result starts from the application font, so attributes the model does not set keep the
    // application's values.
    QFont result = QApplication::font();
    result.setFamilies({Q(font.Name())});
    // A negative height is the character height; a positive one includes the internal leading.
    const int height = font.Height();
    // Example: height -13 gives 13 px, and height 15 gives 15*4/5 = 12 px. A height of 0 is
    // clamped to 1 px.
    result.setPixelSize(std::max(1, height < 0 ? -height : height * 4 / 5));
    const TFontStyles style = font.Style();
    // Each font style is one bit, with the enum value as the bit position.
    result.setBold((style & (1u << fsBold)) != 0);
    result.setItalic((style & (1u << fsItalic)) != 0);
    result.setUnderline((style & (1u << fsUnderline)) != 0);
    result.setStrikeOut((style & (1u << fsStrikeOut)) != 0);
    return result;
}

// Only right-justify and center are mapped explicitly. Every other value, including left-justify,
// gives left alignment.
Qt::Alignment ToQAlignment(TAlignment alignment) {
    switch (alignment) {
    case taRightJustify:
        return Qt::AlignRight;
    case taCenter:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

// Both right-to-left modes count as mirrored. Any other BiDiMode, or a null control, does not.
bool IsMirrored(const TControl* control) {
    return control != nullptr &&
           (control->BiDiMode() == bdRightToLeft || control->BiDiMode() == bdRightToLeftNoAlign);
}

} // namespace xo::gui
