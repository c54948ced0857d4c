/*
 * Converts texts between the suite's UTF-8 strings and QString with Qt's codec, turns a string
 * list into one comma text and back through TStringList, and reads and writes the item lists Qt
 * widgets keep outside properties. ListKind maps a property name to a list kind, ReadList appends
 * an object's texts for that kind, and WriteList sets them back index by index. The functions keep
 * no state between calls.
 */
#include "gui/XoQtText.h"

#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBox>
#include <QTreeWidget>

#include <QStringEncoder>

#include <algorithm>

#include "platform/Strings.h"

namespace xo::qttext {

QString ToQ(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// start marks where out ended, so the result compares only the appended bytes: "ab" adds 2 bytes
// for 2 units (true), "aé" adds 3 bytes for 2 units (false).
bool AppendUtf8(String& out, const QString& text) {
    const size_t start = out.size();
    // Stateless: a high surrogate at the end is converted now, not kept for a next call.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    // out is grown to the encoder's worst case for text, encoded in place, then cut back at the
    // returned end pointer, so no intermediate buffer is needed.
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
    // Count is known after parsing, so the QStringList allocates once.
    items.reserve(list->Count());
    for (int i = 0; i < list->Count(); ++i) {
        items.append(ToQ(list->Get(i)));
    }
    return items;
}

bool Blank(std::string_view text) {
    for (char c : text) {
        // The cast keeps bytes above 127 from turning negative where char is signed, so every lead
        // and continuation byte of a UTF-8 character counts as not blank.
        if (static_cast<unsigned char>(c) > 32) {
            return false;
        }
    }
    return true;
}

bool Blank(const QString& text) {
    for (QChar c : text) {
        // Surrogate units are far above 32, so any character beyond the BMP counts as not blank,
        // matching the UTF-8 overload.
        if (c.unicode() > 32) {
            return false;
        }
    }
    return true;
}

// --- the lists Qt keeps outside properties ------------------------------------------------------

TListKind ListKind(std::string_view prop) {
    // Exact, case-sensitive matches; any other name, the empty one included, gives None.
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
                // A tree without a header item still yields one empty text per column, so item i
                // stays column i.
                items.append(header != nullptr ? header->text(i) : QString());
            }
            return true;
        }
        if (auto* table = qobject_cast<QTableWidget*>(obj)) {
            for (int i = 0; i < table->columnCount(); ++i) {
                const QTableWidgetItem* item = table->horizontalHeaderItem(i);
                // A column without a header item yields an empty text, keeping the list aligned
                // with the columns.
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
    // None, like a kind the object's type does not keep, reports false with items untouched.
    case TListKind::None:
        break;
    }
    return false;
}

void WriteList(QObject* obj, TListKind kind, const QStringList& items) {
    // The loop count is the smaller of the widget's count and the texts given: a combo of 3 items
    // given 5 texts writes 3, one of 5 items given 2 texts writes the first 2 and leaves the rest.
    const auto n = [&items](int count) { return std::min<int>(count, int(items.size())); };
    // The kind is checked with the type, since a combo box or list widget keeps only Items.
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
        // VerticalHeaderLabels selects the row headers; otherwise the column headers are written.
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
