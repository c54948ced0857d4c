#include "gui/XoQtText.h"

#include <QStringEncoder>

namespace xo {

QString ToQ(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool AppendUtf8(String& out, const QString& text) {
    const size_t start = out.size();
    // Stateless: a high surrogate at the end is converted now, not kept for a next call.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    out.resize(start + static_cast<size_t>(encoder.requiredSpace(text.size())));
    char* const end = encoder.appendToBuffer(out.data() + start, text);
    out.resize(static_cast<size_t>(end - out.data()));
    // Every unit beyond ASCII takes two bytes or more, so one byte a unit means ASCII.
    return out.size() - start == static_cast<size_t>(text.size());
}

String FromQ(const QString& text) {
    String s;
    AppendUtf8(s, text);
    return s;
}

} // namespace xo
