#include "gui/XoQtText.h"

#if defined(__SSE2__) && !defined(XO_QT_TEXT_NO_SIMD)
#define XO_QT_TEXT_SSE2 1
#include <emmintrin.h>
#endif

namespace xo {

QString ToQ(std::string_view text) {
    const size_t n = text.size();
    const auto utf8 = [&] { return QString::fromUtf8(text.data(), static_cast<qsizetype>(n)); };
    if (n == 0) {
        return utf8();
    }
    QString wide(static_cast<qsizetype>(n), Qt::Uninitialized);
    auto* to = reinterpret_cast<char16_t*>(wide.data());
    const auto* from = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = 0;
#if defined(XO_QT_TEXT_SSE2)
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        if (_mm_movemask_epi8(bytes) != 0) {
            return utf8(); // a byte with the high bit set: beyond ASCII
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                         _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 8),
                         _mm_unpackhi_epi8(bytes, _mm_setzero_si128()));
    }
#endif
    for (; i < n; ++i) {
        if (from[i] >= 0x80) {
            return utf8();
        }
        to[i] = from[i];
    }
    return wide;
}

bool AppendUtf8(String& out, const QString& text) {
    const size_t start = out.size();
    const auto* data = reinterpret_cast<const char16_t*>(text.constData());
    const auto n = static_cast<size_t>(text.size());
    out.resize(start + n);
    char* to = out.data() + start;
    size_t i = 0;
#if defined(XO_QT_TEXT_SSE2)
    const __m128i wide = _mm_set1_epi16(static_cast<short>(0xFF80));
    for (; i + 8 <= n; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, wide), _mm_setzero_si128())) !=
            0xFFFF) {
            break; // a unit beyond ASCII: the scalar loop below finds it
        }
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(units, units));
    }
#endif
    for (; i < n; ++i) {
        if (data[i] >= 0x80) {
            out.resize(start);
            out += text.toStdString();
            return false;
        }
        to[i] = static_cast<char>(data[i]);
    }
    return true;
}

String FromQ(const QString& text) {
    String s;
    AppendUtf8(s, text);
    return s;
}

} // namespace xo
