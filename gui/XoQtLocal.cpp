#include "gui/XoQtLocal.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaProperty>
#include <QToolBox>
#include <QVariant>

#include <cstdint>
#include <cstring>
#include <exception>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/FoldedIndex.h"
#include "suite/XoQtNames.h"
#include "gui/XoQtText.h"
#include "suite/XoLocalPass.h"

namespace xo {

using namespace qttext;

namespace {

// --- one value of one object -------------------------------------------------------------------

// The texts most windows are made of, read and written by their own accessors instead of through
// QMetaProperty: the property's READ and WRITE functions, minus the QVariant and the meta-call
// that reach them. Used only when the property an object has under that name is the one the
// class below declares, so a class that declares its own goes through its own.
struct TDirectText {
    const QMetaObject* Class;
    const char* Name;
    QString (*Read)(const QObject*);
    void (*Write)(QObject*, const QString&);
};

template <class T, QString (T::*Get)() const, void (T::*Set)(const QString&)>
constexpr TDirectText Direct(const char* name) {
    return TDirectText{&T::staticMetaObject, name,
                       [](const QObject* obj) { return (static_cast<const T*>(obj)->*Get)(); },
                       [](QObject* obj, const QString& v) { (static_cast<T*>(obj)->*Set)(v); }};
}

const TDirectText kDirectTexts[] = {
    Direct<QLabel, &QLabel::text, &QLabel::setText>("text"),
    Direct<QAbstractButton, &QAbstractButton::text, &QAbstractButton::setText>("text"),
    Direct<QWidget, &QWidget::toolTip, &QWidget::setToolTip>("toolTip"),
    Direct<QWidget, &QWidget::statusTip, &QWidget::setStatusTip>("statusTip"),
    Direct<QWidget, &QWidget::whatsThis, &QWidget::setWhatsThis>("whatsThis"),
    Direct<QWidget, &QWidget::windowTitle, &QWidget::setWindowTitle>("windowTitle"),
    Direct<QAction, &QAction::text, &QAction::setText>("text"),
    Direct<QAction, &QAction::toolTip, &QAction::setToolTip>("toolTip"),
    Direct<QGroupBox, &QGroupBox::title, &QGroupBox::setTitle>("title"),
    Direct<QMenu, &QMenu::title, &QMenu::setTitle>("title"),
    Direct<QLineEdit, &QLineEdit::placeholderText, &QLineEdit::setPlaceholderText>(
        "placeholderText"),
};

const TDirectText* FindDirectText(const QMetaProperty& property) {
    for (const TDirectText& direct : kDirectTexts) {
        if (property.enclosingMetaObject() == direct.Class &&
            std::strcmp(property.name(), direct.Name) == 0) {
            return &direct;
        }
    }
    return nullptr;
}

// How one property name reaches the objects of one class: a list outside properties, or a
// QMetaProperty (its index looked up once), through its accessors when they are known.
struct TAccess {
    TListKind List = TListKind::None;
    QMetaProperty Property;
    const TDirectText* Direct = nullptr;
    bool StringList = false;
    // The toolTip of an action, which Qt derives from the text when the action has none.
    bool ActionToolTip = false;

    // A single text: neither a list nor a string list.
    bool Plain() const { return List == TListKind::None && !StringList; }
};

bool FindAccess(QObject* obj, std::string_view prop, TAccess& access) {
    access.List = ListKind(prop);
    if (access.List != TListKind::None) {
        QStringList ignored;
        return ReadList(obj, access.List, ignored);
    }
    const QMetaObject* meta = obj->metaObject();
    const int index = meta->indexOfProperty(String(prop).c_str());
    if (index < 0) {
        return false;
    }
    access.Property = meta->property(index);
    const int type = access.Property.metaType().id();
    if (!access.Property.isReadable() || !access.Property.isWritable() ||
        (type != QMetaType::QString && type != QMetaType::QStringList)) {
        return false;
    }
    access.StringList = type == QMetaType::QStringList;
    access.Direct = access.StringList ? nullptr : FindDirectText(access.Property);
    access.ActionToolTip = prop == "toolTip" && meta->inherits(&QAction::staticMetaObject);
    return true;
}

// How property names reach the objects of a class, learned once per pass: the look-up by name
// and the list kinds are the same for every object of one class.
class TAccessCache {
public:
    struct TEntry {
        String Name;
        TAccess Access;
        bool Found;
    };

    // The access of prop on obj (with the property's name as the pass spells it); null when obj
    // has no such text. Valid until the next call.
    const TEntry* Find(QObject* obj, std::string_view prop) {
        const QMetaObject* meta = obj->metaObject();
        if (meta != FLastClass) {
            // Objects of one class mostly come in runs: the map is asked at each change only.
            FLast = &FByClass[meta];
            FLastClass = meta;
        }
        for (const TEntry& e : *FLast) {
            if (e.Name == prop) {
                return e.Found ? &e : nullptr;
            }
        }
        TEntry entry{String(prop), TAccess(), false};
        entry.Found = FindAccess(obj, prop, entry.Access);
        FLast->push_back(std::move(entry));
        return FLast->back().Found ? &FLast->back() : nullptr;
    }

private:
    // Node-based, so FLast stays valid while other classes are added.
    std::unordered_map<const QMetaObject*, std::vector<TEntry>> FByClass;
    const QMetaObject* FLastClass = nullptr;
    std::vector<TEntry>* FLast = nullptr;
};

// The property names of a pass: whether a name is one of them. A section repeats a few names on
// every line, so the answer for each spelling met is kept.
class TPropFilter {
public:
    explicit TPropFilter(const TStrings* names) : FNames(names) {}

    bool Contains(std::string_view prop) {
        for (const TSeen& seen : FSeen) {
            if (seen.Name == prop) {
                return seen.Listed;
            }
        }
        const bool listed = FNames.Contains(prop);
        if (FSeen.size() < kSeen) {
            FSeen.push_back(TSeen{String(prop), listed});
        }
        return listed;
    }

private:
    struct TSeen {
        String Name;
        bool Listed;
    };
    static constexpr size_t kSeen = 16;
    TXoNameSet FNames;
    std::vector<TSeen> FSeen;
};

// The text of a plain property, empty for the tool tip Qt derives for an action: that is no text
// to translate.
QString ReadText(QObject* obj, const TAccess& access) {
    QString text = access.Direct != nullptr ? access.Direct->Read(obj)
                                            : access.Property.read(obj).toString();
    if (access.ActionToolTip && !text.isEmpty()) {
        const auto* action = static_cast<const QAction*>(obj);
        if (text == ToQ(XoQtStrippedActionText(FromQ(action->text())))) {
            text.clear();
        }
    }
    return text;
}

// The value as it travels: a plain text as it stands, a list as its comma text.
String ReadValue(QObject* obj, const TAccess& access) {
    if (access.List != TListKind::None) {
        QStringList items;
        ReadList(obj, access.List, items);
        return JoinComma(items);
    }
    if (access.StringList) {
        return JoinComma(access.Property.read(obj).toStringList());
    }
    return FromQ(ReadText(obj, access));
}

// The QString of a plain value: kept as it stands when it holds the value (an ASCII text that
// may, or null), else a new one.
QString TextToWrite(std::string_view value, const QString* kept) {
    return kept != nullptr && *kept == QLatin1String(value.data(), qsizetype(value.size()))
               ? *kept
               : ToQ(value);
}

// False, with the reason, when the object refused the value. kept: as for TextToWrite.
bool WriteAccess(QObject* obj, const TAccess& access, std::string_view value, const QString* kept,
                 String& reason) {
    if (access.List != TListKind::None) {
        WriteList(obj, access.List, SplitComma(value));
        return true;
    }
    if (access.Direct != nullptr) {
        access.Direct->Write(obj, TextToWrite(value, kept));
        return true;
    }
    const QVariant v =
        access.StringList ? QVariant(SplitComma(value)) : QVariant(TextToWrite(value, kept));
    if (!access.Property.write(obj, v)) {
        reason = "the object refused the value";
        return false;
    }
    return true;
}

// --- the window's objects ------------------------------------------------------------------------

// A window of its own below the walked one (a dialog parented to it): its own localizer's business.
bool SeparateWindow(const QObject* obj) {
    if (!obj->isWidgetType()) {
        return false;
    }
    const Qt::WindowType type = static_cast<const QWidget*>(obj)->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

// Qt's own helper objects are named "qt_..." (asked of every object a walk meets: compared in
// place, without a general string comparison).
bool QtHelper(const QString& name) {
    return name.size() >= 3 && name[0] == u'q' && name[1] == u't' && name[2] == u'_';
}

// Walks every addressable object below obj, each before what lies below it: Enter(child, name)
// with the child's objectName answers whether to walk below the child, and Leave(child) follows
// once that is done (only where Enter answered true).
template <class Enter, class Leave>
void WalkNamed(QObject* obj, Enter& enter, Leave& leave) {
    const auto walkChild = [&](QObject* child) {
        const QString name = child->objectName();
        if (name.isEmpty() || SeparateWindow(child)) {
            return;
        }
        if (QtHelper(name)) {
            WalkNamed(child, enter, leave);
        } else if (enter(child, name)) {
            WalkNamed(child, enter, leave);
            leave(child);
        }
    };
    for (QObject* child : obj->children()) {
        walkChild(child);
    }
    // A tool box keeps each page in a scroll area of its own, without a name: its pages are
    // named as children of the tool box, as in a Designer file.
    if (auto* box = qobject_cast<QToolBox*>(obj)) {
        for (int i = 0; i < box->count(); ++i) {
            if (QWidget* page = box->widget(i); page != nullptr && page->parent() != box) {
                walkChild(page);
            }
        }
    }
}

// The window and every addressable object below it, each before what lies below it:
// Visit(object, path, name, depth) with the object's objectName and the number of objects its path
// passes through, the window first with the path "", no name and the depth 0. Visit answers false
// to leave out what lies below an object.
template <class F>
void WalkWindow(QWidget* window, F& visit) {
    String path; // the path of the object entered last, the buffer every path is built in
    if (!visit(static_cast<QObject*>(window), static_cast<const String&>(path), QString(),
               size_t{0})) {
        return;
    }
    std::vector<size_t> lengths; // of the path above each object entered
    auto enter = [&](QObject* child, const QString& name) {
        const size_t length = path.size();
        if (length != 0) {
            path += '.';
        }
        AppendUtf8(path, name);
        if (!visit(child, static_cast<const String&>(path), name, lengths.size() + 1)) {
            path.resize(length);
            return false;
        }
        lengths.push_back(length);
        return true;
    };
    auto leave = [&](QObject*) {
        path.resize(lengths.back());
        lengths.pop_back();
    };
    WalkNamed(static_cast<QObject*>(window), enter, leave);
}

// Which of a fixed list of property names the objects of a class have, learned once per class.
class TClassProps {
public:
    explicit TClassProps(const std::vector<String>& names) : FNames(names) {}

    struct TProp {
        const String* Name;
        TAccess Access;
    };
    const std::vector<TProp>& Of(QObject* obj) {
        const QMetaObject* meta = obj->metaObject();
        if (meta == FLastClass) {
            return *FLast;
        }
        auto [at, added] = FByClass.try_emplace(meta);
        if (added) {
            TAccess access;
            for (const String& name : FNames) {
                if (FindAccess(obj, name, access)) {
                    at->second.push_back(TProp{&name, access});
                }
            }
        }
        FLastClass = meta;
        FLast = &at->second;
        return *FLast;
    }

private:
    const std::vector<String>& FNames;
    std::unordered_map<const QMetaObject*, std::vector<TProp>> FByClass;
    const QMetaObject* FLastClass = nullptr;
    const std::vector<TProp>* FLast = nullptr;
};

// Every value of the window named in PropNames, in walk order, the window first: Value(object,
// path, property, text). Objects whose path is in Excluded are left out with everything below.
// Value may run code that changes the window (an event handler): the objects are all found first,
// and each one is read when its turn comes if it still exists (one deleted meanwhile is left out,
// one added is not reached).
template <class F>
void ForEachWindowValue(QWidget* window, const std::vector<String>& propNames,
                        const TXoNameSet& excluded, bool saveEmpty, F value) {
    struct TFound {
        QPointer<QObject> Object;
        String Path;
    };
    std::vector<TFound> found;
    auto collect = [&](QObject* obj, const String& path, const QString&, size_t) {
        if (!path.empty() && excluded.Contains(path)) {
            return false;
        }
        found.push_back(TFound{obj, path});
        return true;
    };
    WalkWindow(window, collect);
    TClassProps classProps(propNames);
    String valuePath;
    for (const TFound& f : found) {
        if (f.Object.isNull()) {
            continue;
        }
        for (const TClassProps::TProp& prop : classProps.Of(f.Object.data())) {
            QObject* obj = f.Object.data();
            if (obj == nullptr) {
                break;
            }
            String text;
            if (prop.Access.Plain()) {
                // A blank text is left before it is converted.
                const QString q = ReadText(obj, prop.Access);
                if (!saveEmpty && Blank(q)) {
                    continue;
                }
                text = FromQ(q);
            } else {
                text = ReadValue(obj, prop.Access);
                if (!saveEmpty && Blank(text)) {
                    continue;
                }
            }
            valuePath.assign(f.Path);
            if (!f.Path.empty()) {
                valuePath += '.';
            }
            valuePath += *prop.Name;
            value(obj, static_cast<const String&>(valuePath), *prop.Name, std::move(text));
        }
    }
}

std::vector<String> Lines(const TStrings* list) {
    std::vector<String> lines;
    lines.reserve(static_cast<size_t>(list->Count()));
    for (int i = 0; i < list->Count(); ++i) {
        lines.push_back(list->Get(i));
    }
    return lines;
}

// A value path split at its last dot: the object's path ("" for the window) and the property.
void SplitValuePath(std::string_view path, std::string_view& objectPath, std::string_view& prop) {
    const size_t dot = path.rfind('.');
    objectPath = dot == std::string_view::npos ? std::string_view() : path.substr(0, dot);
    prop = dot == std::string_view::npos ? path : path.substr(dot + 1);
}

} // namespace

// Localizes the window when it is shown in a language it was not localized in. A child of the
// window, so it goes with it.
class TXoQtLocalizer::TShowWatch : public QObject {
public:
    TShowWatch(QWidget* window, TXoQtLocalizer* localizer)
        : QObject(window), FLocalizer(localizer) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent()) {
            FLocalizer->WindowShown();
        }
        return false;
    }

private:
    TXoQtLocalizer* FLocalizer;
};

// The window's addressable objects by path ("" for the window), names compared as the form
// localizer compares component names, as one walk of the window found them.
class TXoQtLocalizer::TObjectIndex {
public:
    // expected: how many objects the window is likely to hold (the last walk's count), room
    // made at once.
    TObjectIndex(QWidget* window, size_t expected) {
        FPaths.reserve(expected);
        FObjects.reserve(expected);
        FNames.reserve(expected);
        FDepths.reserve(expected);
        auto add = [this](QObject* obj, const String& path, const QString& name, size_t depth) {
            FPaths.push_back(path);
            FObjects.emplace_back(obj);
            FNames.push_back(name);
            FDepths.push_back(depth);
            return true;
        };
        WalkWindow(window, add);
        FIndex.Clear(FPaths.size());
        FFirst.resize(FPaths.size());
        for (size_t i = 0; i < FPaths.size(); ++i) {
            const std::uint64_t hash = FoldedHash(FPaths[i]);
            FFirst[i] = FIndex.Find(FPaths[i], hash, NameAt()) == nullptr;
            if (FFirst[i]) {
                FIndex.Add(FPaths[i], hash, i, NameAt());
            }
        }
    }
    size_t Count() const { return FPaths.size(); }

    // Whether a walk of window would now find what this one found: the same objects in the same
    // order and places, under the very names they had (the same strings, which cannot change
    // while they are held here), so that every path still names the object it named. Costs a
    // walk that builds no path.
    bool Holds(QWidget* window) const {
        if (FObjects.empty() || FObjects[0].data() != window) {
            return false;
        }
        size_t at = 0;   // the entry met last
        size_t depth = 0; // of the object entered last
        bool same = true;
        auto enter = [&](QObject* child, const QString& name) {
            ++at;
            ++depth;
            same = same && at < FObjects.size() && FObjects[at].data() == child &&
                   FDepths[at] == depth && FNames[at].constData() == name.constData() &&
                   FNames[at].size() == name.size();
            if (!same) {
                --depth;
            }
            return same;
        };
        auto leave = [&](QObject*) { --depth; };
        WalkNamed(static_cast<QObject*>(window), enter, leave);
        return same && at + 1 == FObjects.size();
    }

    // The guarded object at an object path (the first one a walk meets, when several have it),
    // null when none; its object is null when destroyed since. A section names the objects
    // mostly in the order a walk meets them, each object's values one after the other: the path
    // of the last entry found (or the last path found nowhere) and the entry after the last one
    // found are tried before a look-up.
    const QPointer<QObject>* Find(std::string_view objectPath) {
        if (FLast != kNone ? objectPath == FPaths[FLast]
                           : FHasMissed && objectPath == FMissedPath) {
            return FLast != kNone ? &FObjects[FLast] : nullptr;
        }
        if (FNext < FPaths.size() && FFirst[FNext] && FPaths[FNext] == objectPath) {
            FLast = FNext;
        } else {
            const size_t* found = FIndex.Find(objectPath, NameAt());
            FLast = found != nullptr ? *found : kNone;
        }
        if (FLast == kNone) {
            FMissedPath.assign(objectPath);
            FHasMissed = true;
            return nullptr;
        }
        FNext = FLast + 1;
        return &FObjects[FLast];
    }

private:
    struct TNameAt {
        const std::vector<String>* Paths;
        std::string_view operator()(size_t i) const { return (*Paths)[i]; }
    };
    TNameAt NameAt() const { return TNameAt{&FPaths}; }
    static constexpr size_t kNone = SIZE_MAX;

    std::vector<String> FPaths;
    std::vector<QPointer<QObject>> FObjects;
    // Each object's name and the number of objects its path passes through, as the walk found
    // them (see Holds).
    std::vector<QString> FNames;
    std::vector<size_t> FDepths;
    // Whether an entry is the first of its path (letter case ignored), the one a look-up finds.
    std::vector<bool> FFirst;
    TFoldedIndex<size_t> FIndex;
    size_t FLast = kNone; // the entry found last; kNone after a path found nowhere, or none asked
    size_t FNext = 0;
    String FMissedPath;
    bool FHasMissed = false;
};

// What one pass that writes values carries, as in the form localizer: the window's objects, the
// property names it writes, the buffer of originals and the first value it could not write.
//
// A quiet pass, one that nothing watches value by value (see Watched), raises no property event
// and puts off the writes of the texts most windows are made of, making them in one run at its
// end, in the order it met them: Qt's code that takes a text then runs back to back instead of
// taking turns with the pass's own, which is markedly faster on a large window. Every value is
// then read (and buffered) before any is written; a write to an object destroyed meanwhile is
// left out. A write of another kind makes the writes put off before it first, so the order of
// writes is the pass's order all the same.
struct TXoQtLocalizer::TWriteContext {
    TWriteContext(TPassMemo& memo, QWidget* window, const TStrings* propNames,
                  TStrings* originals, bool restoring, std::shared_ptr<TObjectIndex> applied,
                  bool quiet)
        : Memo(memo), Restoring(restoring), Quiet(quiet), Window(window),
          Applied(std::move(applied)), PropNames(propNames), Originals(originals) {}
    // A pass that ends early still makes the writes it put off: their originals are buffered, or,
    // restoring, their lines are gone from the buffer. It ends early only by an error, which goes
    // on to the caller: what a slot raises meanwhile is dropped.
    ~TWriteContext() { WritePending(); }

    TPassMemo& Memo;

    // Writing buffered originals back: nothing is read or buffered first.
    const bool Restoring;
    // A quiet pass (see above).
    const bool Quiet;
    // Guarded: an event handler may delete the window in the middle of the pass.
    const QPointer<QWidget> Window;
    // Restoring: the objects the last localizing pass wrote, where their originals go back. Held
    // here too, so that a pass started from an event handler cannot take it away.
    const std::shared_ptr<TObjectIndex> Applied;
    // The window's objects as they are now, walked at the first need.
    std::shared_ptr<TObjectIndex> Walked;
    TPropFilter PropNames;
    TXoOriginals Originals;
    TAccessCache Accesses;
    TXoWriteFailure Failure;
    // Restoring: the text the value's line was made from, written as it stands when the value is
    // still that text (null when none).
    const QString* Kept = nullptr;
    // The lines this pass made from plain texts so far.
    size_t Made = 0;
    // Scratch texts of one value at a time, kept for their room: the value as the handlers see
    // it (not used by a quiet pass) and the text it overwrites.
    String NewValue;
    String Current;

    // The object a value path names (leaving its property name in prop), or null when the path
    // names no object or a property outside the pass's names.
    QObject* Resolve(std::string_view path, std::string_view& prop) {
        std::string_view objectPath;
        SplitValuePath(path, objectPath, prop);
        return PropNames.Contains(prop) ? Find(objectPath) : nullptr;
    }

    // The object at an object path, or null. A restore gives a value back to the object the
    // language was written into; only a path that pass did not meet, or whose object is gone,
    // is looked up in the window as it is now.
    QObject* Find(std::string_view objectPath) {
        Found = Applied != nullptr ? Applied->Find(objectPath) : nullptr;
        if (Found == nullptr || Found->isNull()) {
            if (Walked == nullptr && !Window.isNull()) {
                if (Memo.Walk != nullptr && Memo.Walk->Holds(Window.data())) {
                    Walked = Memo.Walk;
                } else {
                    Walked = std::make_shared<TObjectIndex>(
                        Window.data(), Memo.Walk != nullptr ? Memo.Walk->Count() : 0);
                    Memo.Walk = Walked;
                }
            }
            Found = Walked != nullptr ? Walked->Find(objectPath) : nullptr;
        }
        return Found != nullptr ? Found->data() : nullptr;
    }

    // Whether the object Find answered last still exists: an event handler may delete it.
    bool FoundAlive() const { return Found != nullptr && !Found->isNull(); }

    // Makes room for the writes a pass of count values may put off.
    void ExpectWrites(size_t count) {
        if (Quiet) {
            Pending.reserve(count);
        }
    }
    // Puts off writing text through direct to the object Find answered last.
    void PutOff(const TDirectText* direct, QString text) {
        Pending.push_back(TPendingWrite{Found, direct, std::move(text)});
    }
    // Makes the writes put off so far, in their order. What a slot connected to an object raises
    // is kept for RaiseIfFailed (the first error only), and the other writes are still made.
    void WritePending() {
        for (TPendingWrite& write : Pending) {
            if (!write.Target->isNull()) {
                try {
                    write.Direct->Write(write.Target->data(), write.Text);
                } catch (...) {
                    if (SlotError == nullptr) {
                        SlotError = std::current_exception();
                    }
                }
            }
        }
        Pending.clear();
    }

    // At the end of a pass: what a slot raised during a write put off, else the first value that
    // could not be written.
    void RaiseIfFailed() const {
        if (SlotError != nullptr) {
            std::rethrow_exception(SlotError);
        }
        Failure.RaiseIfFailed();
    }

    // What a slot raised first while writes put off were made.
    std::exception_ptr SlotError;

    // Buffers the value at Path of obj that is about to be overwritten (text: its plain text,
    // read already), for localizer, whose made lines it reuses and whose kept texts it adds to.
    void BufferOriginal(TXoQtLocalizer& localizer, QObject* obj, const TAccess& access,
                        QString& text, std::string_view path) {
        if (!access.Plain()) {
            Originals.Add(path, ReadValue(obj, access));
            return;
        }
        const auto line = static_cast<size_t>(localizer.OriginalLines()->Count());
        const size_t place = Made++;
        std::vector<TMadeLine>& madeLines = localizer.FMadeLines;
        TMadeLine* made = place < madeLines.size() ? &madeLines[place] : nullptr;
        if (made != nullptr && made->Text.constData() == text.constData() &&
            made->Text.size() == text.size() && made->Line.size() > path.size() &&
            made->Line[path.size()] == '=' && made->Line.compare(0, path.size(), path) == 0) {
            Originals.AddMade(made->Line);
        } else {
            Current.clear();
            const bool ascii = AppendUtf8(Current, text);
            const String& added = Originals.Add(path, Current);
            if (made == nullptr) {
                made = &madeLines.emplace_back();
            }
            *made = TMadeLine{text, added, ascii};
        }
        // Only an ASCII text is compared with its line when it is restored.
        if (made->Ascii) {
            std::vector<QString>& kept = localizer.FKeptTexts;
            if (kept.size() < line) {
                kept.resize(line);
            }
            if (kept.size() == line) {
                kept.push_back(std::move(text));
            } else {
                kept[line] = std::move(text);
            }
        }
    }

private:
    struct TPendingWrite {
        const QPointer<QObject>* Target; // in Applied or Walked
        const TDirectText* Direct;
        QString Text;
    };

    const QPointer<QObject>* Found = nullptr; // in Applied or Walked, which outlive the pass
    std::vector<TPendingWrite> Pending;
};

// --- construction ---------------------------------------------------------------------------------

XO_PUBLISH(TXoQtLocalizer) {
    using C = TXoQtLocalizer;
    PublishNamedLocalizer(
        p,
        [&p] {
            p.Obj<TStrings>("Excluded", &C::Excluded, &C::SetExcluded);
            p.Obj<TStrings>("PropNames", &C::PropNames, &C::SetPropNames);
        },
        [] {});
}

TXoQtLocalizer::TXoQtLocalizer(TComponent* AOwner)
    : TXoNamedLocalizer(AOwner, TXoBufferPolicy::AtFirstOverwrite, kXoQtDefaultPropNames),
      TXoPropertyEvents<QObject>(this) {}

TXoQtLocalizer::~TXoQtLocalizer() {
    if (FWindow != nullptr) {
        FWindow->removeEventFilter(FWatch);
        delete FWatch;
    }
}

String TXoQtLocalizer::GetFormSection() const {
    return FWindow != nullptr ? FromQ(FWindow->objectName()) : String();
}

void TXoQtLocalizer::SetWindow(QWidget* Value) {
    if (Value == FWindow.data()) {
        return;
    }
    if (FWindow != nullptr) {
        LoadAllFromBuffer();
        if (FDirectionChanged) {
            FWindow->setLayoutDirection(FOriginalDirection);
        }
        delete FWatch;
    }
    FWatch = nullptr;
    OriginalLines()->Clear();
    FKeptTexts.clear();
    FMadeLines.clear();
    FMemo.Walk.reset();
    FApplied.reset();
    FDirectionChanged = false;
    FLocalizedLanguage = -2;
    FShown = false;
    FWindow = Value;
    if (Value != nullptr) {
        FWatch = new TShowWatch(Value, this);
        if (Source() != nullptr && Source()->ActiveLanguage() >= 0) {
            Localize();
        }
    }
}

void TXoQtLocalizer::WindowShown() {
    // The first show after binding localizes again: the window may have been built (setupUi)
    // after it was bound.
    const bool first = !FShown;
    FShown = true;
    if (Source() == nullptr || Source()->ActiveLanguage() < 0 ||
        (!first && Source()->ActiveLanguage() == FLocalizedLanguage)) {
        return;
    }
    // Qt's event loop cannot carry an exception: what a switch would raise is shown as a warning.
    try {
        Localize();
    } catch (const Exception& e) {
        qWarning("%s", e.Message().c_str());
    }
}

// --- saving ------------------------------------------------------------------------------------------

void TXoQtLocalizer::SaveAs(const String& Section) {
    TXoCustomLanguageSource* source = Source();
    if (source == nullptr || source->ActiveLanguage() < 0 || FWindow == nullptr) {
        return;
    }
    const String section = Section.empty() ? GetFormSection() : Section;
    ForEachWindowValue(FWindow, Lines(PropNames()), TXoNameSet(Excluded()), SaveEmpty(),
                       [&](QObject* obj, const String& path, const String& prop, String text) {
                           // A handler may have moved the source to another section.
                           source->SetFormSection(section);
                           bool allow = true;
                           const QPointer<QObject> guard(obj);
                           PropertySaving(obj, prop, text, allow);
                           // An object the handler deleted has no value any more.
                           if (allow && !guard.isNull()) {
                               source->SaveString(path, text);
                               PropertySaved(obj, prop, text);
                           }
                       });
}

void TXoQtLocalizer::SaveAllToBuffer() {
    OriginalLines()->Clear();
    FKeptTexts.clear();
    SaveToBuffer(PropNames());
}

void TXoQtLocalizer::SaveToBuffer(TStrings* PropList) {
    if (FWindow == nullptr || PropList == nullptr || PropList->Count() == 0) {
        return;
    }
    OriginalLines()->BeginUpdate();
    ForEachWindowValue(FWindow, Lines(PropList), TXoNameSet(Excluded()), SaveEmpty(),
                       [&](QObject*, const String& path, const String&, const String& text) {
                           OriginalLines()->SetValues(
                               path, GetEncodedString(text, kXoQuoteChar, kXoEscapeChar));
                       });
    OriginalLines()->EndUpdate();
}

// --- localizing ----------------------------------------------------------------------------------

void TXoQtLocalizer::LocalizeAs(const String& Section) {
    if (FWindow == nullptr) {
        return;
    }
    TXoCustomLanguageSource* source = ShownSource();
    if (source == nullptr) {
        FLocalizedLanguage = -1;
        ApplyDirection(false);
        LoadAllFromBuffer();
        return;
    }
    const TBiDiMode mode = source->ActiveSettings()->BiDiMode();
    ApplyDirection(mode == bdRightToLeft || mode == bdRightToLeftNoAlign);
    // Coming from another language, what this one lacks gets its designed text back below.
    const bool fromLanguage = FLocalizedLanguage >= 0;
    FLocalizedLanguage = source->ActiveLanguage();

    source->SetFormSection(Section);
    TXoSectionValues values(*source, nullptr, FMemo.Lines);
    FMemo.Lines = values.Count();
    // A first language fills the empty buffer with up to a line per value of the section.
    if (OriginalLines()->Count() == 0) {
        OriginalLines()->SetCapacity(values.Count());
    }
    TWriteContext context(FMemo, FWindow, PropNames(), OriginalLines(), false, nullptr,
                          !Watched());
    context.ExpectWrites(static_cast<size_t>(values.Count()));
    values.ForEach(TXoNameSet(Excluded()),
                   [&](std::string_view path, std::string_view value, bool first) {
                       std::string_view prop;
                       if (QObject* obj = context.Resolve(path, prop)) {
                           ApplyValue(obj, prop, value, path, first, context);
                       }
                   });
    context.WritePending();
    if (context.Walked != nullptr) {
        FApplied = context.Walked;
    }
    if (fromLanguage) {
        RestoreUnsupplied(context);
    }
    context.RaiseIfFailed();
}

void TXoQtLocalizer::RestoreUnsupplied(TWriteContext& Pass) {
    TWriteContext context(FMemo, FWindow, PropNames(), OriginalLines(), true, FApplied,
                          !Watched());
    Pass.Originals.RestoreUnsupplied([&](std::string_view path, const String& value) {
        std::string_view objectPath;
        std::string_view prop;
        SplitValuePath(path, objectPath, prop);
        if (!context.PropNames.Contains(prop)) {
            return;
        }
        if (QObject* obj = context.Find(objectPath)) {
            ApplyValue(obj, prop, value, path, false, context);
        }
    });
    context.WritePending();
    if (context.Failure.Failed) {
        Pass.Failure.Remember(context.Failure.Path, context.Failure.Reason);
    }
    if (Pass.SlotError == nullptr) {
        Pass.SlotError = context.SlotError;
    }
}

bool TXoQtLocalizer::ApplyValue(QObject* Obj, std::string_view PropNameView,
                                std::string_view Value, std::string_view Path, bool FirstOfPath,
                                TWriteContext& Context) {
    const TAccessCache::TEntry* found = Context.Accesses.Find(Obj, PropNameView);
    if (found == nullptr) {
        return true;
    }
    const TAccess access = found->Access;
    const String& PropName = found->Name;
    // The value as a handler may change it; a quiet pass takes it as it stands.
    std::string_view value = Value;
    if (!Context.Quiet) {
        bool allow = true;
        Context.NewValue.assign(Value);
        PropertyLocalizing(Obj, PropName, Context.NewValue, allow);
        if (!allow && !Context.Restoring) {
            // The language supplies the value all the same: the text stays as it is.
            Context.Originals.Buffered(Path);
        }
        if (!allow || !Context.FoundAlive()) {
            return true;
        }
        value = Context.NewValue;
    }
    // An empty text stays empty unless soSaveEmpty, or unless a language emptied it (the buffer
    // holds its designed text); a list is always written; an original comes back whatever it is
    // (and is not read first). What is about to be overwritten is buffered unless the buffer
    // holds it already.
    if (!Context.Restoring) {
        QString text;
        if (access.Plain()) {
            text = ReadText(Obj, access);
        }
        if (Context.Originals.Lacks(Path, FirstOfPath)) {
            if (access.Plain() && text.isEmpty() && !SaveEmpty()) {
                if (!Context.Quiet) {
                    PropertyLocalized(Obj, PropName, Context.NewValue);
                }
                return true;
            }
            Context.BufferOriginal(*this, Obj, access, text, Path);
        }
    }
    if (Context.Quiet && access.Direct != nullptr) {
        Context.PutOff(access.Direct, TextToWrite(value, Context.Kept));
        return true;
    }
    Context.WritePending();
    String reason;
    if (!WriteAccess(Obj, access, value, Context.Kept, reason)) {
        Context.Failure.Remember(Path, reason);
        return false;
    }
    if (!Context.Quiet) {
        PropertyLocalized(Obj, PropName, Context.NewValue);
    }
    return true;
}

bool TXoQtLocalizer::Watched() const {
    return OnPropertyLocalizing || OnPropertyLocalized || typeid(*this) != typeid(TXoQtLocalizer);
}

void TXoQtLocalizer::LoadFromBuffer(TStrings* PropList) {
    // An empty buffer has nothing to give back (the second restore of a switch to the original
    // language finds it so): the window is not walked for it.
    if (FWindow == nullptr || PropList == nullptr || PropList->Count() == 0 ||
        OriginalLines()->Count() == 0) {
        return;
    }
    Restore(PropList);
}

void TXoQtLocalizer::LoadAllFromBuffer() {
    LoadFromBuffer(PropNames());
}

void TXoQtLocalizer::Restore(TStrings* PropList) {
    // The texts of the buffer's lines go with this restore (a pass a handler starts keeps its own);
    // each is let go once its line was handled, while its memory is at hand.
    std::vector<QString> kept = std::move(FKeptTexts);
    FKeptTexts.clear();
    size_t line = 0;
    TWriteContext context(FMemo, FWindow, PropList, OriginalLines(), true, FApplied,
                          !Watched());
    context.ExpectWrites(static_cast<size_t>(OriginalLines()->Count()));
    RestoreBuffered(OriginalLines(), [&](std::string_view path, const String& value) {
        QString* text = line < kept.size() ? &kept[line] : nullptr;
        ++line;
        std::string_view objectPath;
        std::string_view prop;
        SplitValuePath(path, objectPath, prop);
        if (!context.PropNames.Contains(prop)) {
            return true;
        }
        // A line whose object is gone is done with.
        QObject* obj = context.Find(objectPath);
        context.Kept = text;
        const bool stays = obj != nullptr && !ApplyValue(obj, prop, value, path, false, context);
        context.Kept = nullptr;
        if (text != nullptr) {
            *text = QString();
        }
        return stays;
    });
    context.WritePending();
    // The lines that stayed moved up: their texts are not known by line any more.
    kept.clear();
    if (FKeptTexts.empty()) {
        FKeptTexts = std::move(kept);
    }
    // Nothing left to give back: the objects of the last pass are no longer needed.
    if (OriginalLines()->Count() == 0) {
        FApplied.reset();
    }
    context.RaiseIfFailed();
}

void TXoQtLocalizer::ApplyDirection(bool Mirrored) {
    if (FWindow == nullptr) {
        return;
    }
    if (!Mirrored) {
        if (FDirectionChanged) {
            FWindow->setLayoutDirection(FOriginalDirection);
            FDirectionChanged = false;
        }
        return;
    }
    if (!FDirectionChanged) {
        FOriginalDirection = FWindow->layoutDirection();
        FDirectionChanged = true;
    }
    FWindow->setLayoutDirection(Qt::RightToLeft);
}

// --- language changes --------------------------------------------------------------------------------

void TXoQtLocalizer::LanguageChanged() {
    if (Source() == nullptr || Source()->ActiveLanguage() == -1) {
        FLocalizedLanguage = -1;
        ApplyDirection(false);
    }
    inherited::LanguageChanged();
}

} // namespace xo
