#include "gui/XoQtText.h"

#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBox>
#include <QTreeWidget>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/Strings.h"

namespace xo::qttext {

// The QString of a UTF-8 text. Most texts are ASCII: those are widened as they stand (sixteen
// characters at a time where the processor allows), without Qt's general decoder.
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
#if defined(__SSE2__)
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

// Appends the UTF-8 form of text; true when text is ASCII. Object and property names and most
// texts are ASCII: those are copied as they stand (eight characters at a time where the processor
// allows), without the detour through a QByteArray.
bool AppendUtf8(String& out, const QString& text) {
    const size_t start = out.size();
    const auto* data = reinterpret_cast<const char16_t*>(text.constData());
    const auto n = static_cast<size_t>(text.size());
    out.resize(start + n);
    char* to = out.data() + start;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i wide = _mm_set1_epi16(static_cast<short>(0xFF80));
    for (; i + 8 <= n; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, wide), _mm_setzero_si128())) !=
            0xFFFF) {
            break;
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

String JoinComma(const QStringList& items) {
    TOwned<TStringList> list = MakeOwned<TStringList>();
    list->BeginUpdate();
    for (const QString& item : items) {
        list->Add(FromQ(item));
    }
    list->EndUpdate();
    return list->CommaText();
}

QStringList SplitComma(std::string_view text) {
    TOwned<TStringList> list = MakeOwned<TStringList>();
    list->SetCommaText(text);
    QStringList items;
    items.reserve(list->Count());
    for (int i = 0; i < list->Count(); ++i) {
        items.append(ToQ(list->Get(i)));
    }
    return items;
}

bool Blank(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) > 32) {
            return false;
        }
    }
    return true;
}

bool Blank(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() > 32) {
            return false;
        }
    }
    return true;
}

// --- the lists Qt keeps outside properties ------------------------------------------------------

TListKind ListKind(std::string_view prop) {
    if (prop == "items") {
        return TListKind::Items;
    }
    if (prop == "headerLabels") {
        return TListKind::HeaderLabels;
    }
    if (prop == "verticalHeaderLabels") {
        return TListKind::VerticalHeaderLabels;
    }
    if (prop == "tabTexts") {
        return TListKind::TabTexts;
    }
    return TListKind::None;
}

bool ReadList(QObject* obj, TListKind kind, QStringList& items) {
    switch (kind) {
    case TListKind::Items:
        if (auto* combo = qobject_cast<QComboBox*>(obj)) {
            for (int i = 0; i < combo->count(); ++i) {
                items.append(combo->itemText(i));
            }
            return true;
        }
        if (auto* list = qobject_cast<QListWidget*>(obj)) {
            for (int i = 0; i < list->count(); ++i) {
                items.append(list->item(i)->text());
            }
            return true;
        }
        return false;
    case TListKind::HeaderLabels:
        if (auto* tree = qobject_cast<QTreeWidget*>(obj)) {
            const QTreeWidgetItem* header = tree->headerItem();
            for (int i = 0; i < tree->columnCount(); ++i) {
                items.append(header != nullptr ? header->text(i) : QString());
            }
            return true;
        }
        if (auto* table = qobject_cast<QTableWidget*>(obj)) {
            for (int i = 0; i < table->columnCount(); ++i) {
                const QTableWidgetItem* item = table->horizontalHeaderItem(i);
                items.append(item != nullptr ? item->text() : QString());
            }
            return true;
        }
        return false;
    case TListKind::VerticalHeaderLabels:
        if (auto* table = qobject_cast<QTableWidget*>(obj)) {
            for (int i = 0; i < table->rowCount(); ++i) {
                const QTableWidgetItem* item = table->verticalHeaderItem(i);
                items.append(item != nullptr ? item->text() : QString());
            }
            return true;
        }
        return false;
    case TListKind::TabTexts:
        if (auto* tabs = qobject_cast<QTabWidget*>(obj)) {
            for (int i = 0; i < tabs->count(); ++i) {
                items.append(tabs->tabText(i));
            }
            return true;
        }
        if (auto* box = qobject_cast<QToolBox*>(obj)) {
            for (int i = 0; i < box->count(); ++i) {
                items.append(box->itemText(i));
            }
            return true;
        }
        return false;
    case TListKind::None:
        break;
    }
    return false;
}

void WriteList(QObject* obj, TListKind kind, const QStringList& items) {
    const auto n = [&items](int count) { return std::min<int>(count, int(items.size())); };
    if (auto* combo = qobject_cast<QComboBox*>(obj); combo && kind == TListKind::Items) {
        for (int i = 0; i < n(combo->count()); ++i) {
            combo->setItemText(i, items[i]);
        }
    } else if (auto* list = qobject_cast<QListWidget*>(obj); list && kind == TListKind::Items) {
        for (int i = 0; i < n(list->count()); ++i) {
            list->item(i)->setText(items[i]);
        }
    } else if (auto* tree = qobject_cast<QTreeWidget*>(obj);
               tree && kind == TListKind::HeaderLabels) {
        if (QTreeWidgetItem* header = tree->headerItem()) {
            for (int i = 0; i < n(tree->columnCount()); ++i) {
                header->setText(i, items[i]);
            }
        }
    } else if (auto* table = qobject_cast<QTableWidget*>(obj)) {
        const bool rows = kind == TListKind::VerticalHeaderLabels;
        const int count = rows ? table->rowCount() : table->columnCount();
        for (int i = 0; i < n(count); ++i) {
            QTableWidgetItem* item = rows ? table->verticalHeaderItem(i)
                                          : table->horizontalHeaderItem(i);
            if (item != nullptr) {
                item->setText(items[i]);
            } else if (!items[i].isEmpty()) {
                rows ? table->setVerticalHeaderItem(i, new QTableWidgetItem(items[i]))
                     : table->setHorizontalHeaderItem(i, new QTableWidgetItem(items[i]));
            }
        }
    } else if (auto* tabs = qobject_cast<QTabWidget*>(obj)) {
        for (int i = 0; i < n(tabs->count()); ++i) {
            tabs->setTabText(i, items[i]);
        }
    } else if (auto* box = qobject_cast<QToolBox*>(obj)) {
        for (int i = 0; i < n(box->count()); ++i) {
            box->setItemText(i, items[i]);
        }
    }
}

} // namespace xo::qttext
