// A small control model for form-file tests and the form reader's fuzz target: controls with a
// parent distinct from their owner, a frame that owns what is nested in it, an edit with a
// sub-component, string lists, a collection, a custom property (tree nodes), references and
// events. Include it in one source file per program: it defines the classes' type information.
#pragma once

#include "platform/Collections.h"
#include "platform/FormFiles.h"
#include "platform/Strings.h"

#include <algorithm>
#include <string>
#include <vector>

namespace fixture {

using namespace xo;

// What probes and forms report, in order; null when nobody listens.
inline std::vector<std::string>* Log = nullptr;
// Appends only while a test has pointed Log at its own vector.
inline void Note(const std::string& line) {
    if (Log != nullptr) {
        Log->push_back(line);
    }
}

// Builds "loading" or "-" from csLoading, then appends "+reading" while csReading is set. A
// component in the middle of a read gives "loading+reading".
inline std::string States(const TComponent& c) {
    std::string s;
    s += c.HasState(csLoading) ? "loading" : "-";
    s += c.HasState(csReading) ? "+reading" : "";
    return s;
}

enum TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
inline const TEnumInfo& FontStyleEnum() {
    // The names are listed in the enumerators' declaration order.
    static const TEnumInfo info("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
    return info;
}

enum TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
inline const TEnumInfo& AlignEnum() {
    static const TEnumInfo info("TAlign",
                                {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"});
    return info;
}

class TTestFont : public TPersistent {
    XO_CLASS(TTestFont, TPersistent)
    String Name;
    // Starts at the value published below as Height's default, and Charset starts at its own
    // published default of 1.
    int Height = -11;
    std::int64_t Style = 0;
    int Charset = 1;

    // Another TTestFont has all four fields copied. Any other source is handed to the inherited
    // Assign.
    void Assign(TPersistent* source) override {
        if (auto* font = dynamic_cast<TTestFont*>(source)) {
            Name = font->Name;
            Height = font->Height;
            Style = font->Style;
            Charset = font->Charset;
            return;
        }
        inherited::Assign(source);
    }
};

class TTestControl : public TComponent {
    XO_CLASS(TTestControl, TComponent)
    inline static int Live = 0; // instances alive, to show that failed reads free everything

    // The font is created with the control, so Font() returns a font from the start, and SetFont
    // copies into it instead of replacing it.
    explicit TTestControl(TComponent* owner)
        : TComponent(owner)
        , FFont(MakeOwned<TTestFont>()) {
        ++Live;
    }
    // Detaches from the parent first, then clears each child's back pointer without touching
    // FControls. When such a child is destroyed later, its own SetParent(nullptr) finds no parent
    // and does not try to erase itself from this control.
    ~TTestControl() override {
        SetParent(nullptr);
        for (TTestControl* child : FControls) {
            child->FParent = nullptr;
        }
        --Live;
    }

    String Caption;
    String Hint;
    int Left = 0;
    bool Visible = true;
    TAlign Align = alNone;
    TNotifyEvent OnClick;

    TTestFont* Font() const { return FFont.get(); }
    void SetFont(TTestFont* font) { FFont->Assign(font); }

    TComponent* Buddy() const { return FBuddy; }
    // Registering for a free notification lets Notification clear FBuddy if the buddy is destroyed
    // first. Passing null only drops the reference.
    void SetBuddy(TComponent* buddy) {
        FBuddy = buddy;
        if (buddy != nullptr) {
            buddy->FreeNotification(this);
        }
    }

    TTestControl* Parent() const { return FParent; }
    // Moves the control from its old parent's FControls to the end of the new parent's. FControls
    // therefore keeps the order in which children were attached, and GetChildren reports them in
    // that order.
    void SetParent(TTestControl* parent) {
        if (FParent != nullptr) {
            auto& siblings = FParent->FControls;
            siblings.erase(std::find(siblings.begin(), siblings.end(), this));
        }
        FParent = parent;
        if (parent != nullptr) {
            parent->FControls.push_back(this);
        }
    }
    const std::vector<TTestControl*>& Controls() const { return FControls; }

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override { return FParent; }
    void SetParentComponent(TComponent* parent) override {
        // A parent that is not a TTestControl casts to null, which leaves the control without a
        // parent.
        SetParent(dynamic_cast<TTestControl*>(parent));
    }
    // The controls placed on this one; the root also lists what it owns without a parent.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override {
        for (TTestControl* child : FControls) {
            proc(child);
        }
        // The extra loop runs only when this control is the root being listed. It adds owned
        // components that report no parent, such as probes. Components with a parent are skipped
        // because they already come through their parent's FControls.
        if (root == this) {
            for (int i = 0; i < ComponentCount(); ++i) {
                if (!Components(i)->HasParent()) {
                    proc(Components(i));
                }
            }
        }
    }

    void Notification(TComponent* component, TOperation operation) override {
        inherited::Notification(component, operation);
        if (operation == opRemove && component == FBuddy) {
            FBuddy = nullptr;
        }
    }

private:
    TOwned<TTestFont> FFont;
    TComponent* FBuddy = nullptr;
    TTestControl* FParent = nullptr;
    // Records placement only, in attachment order. The children are owned and freed by their
    // owners.
    std::vector<TTestControl*> FControls;
};

class TTestList : public TTestControl {
    XO_CLASS(TTestList, TTestControl)
    explicit TTestList(TComponent* owner)
        : TTestControl(owner)
        , FItems(MakeOwned<TStringList>()) {}
    TStrings* Items() const { return FItems.get(); }
    // Copies the given strings into the list the control owns.
    void SetItems(TStrings* items) { FItems->Assign(items); }

private:
    TOwned<TStringList> FItems;
};

class TTestPanel : public TCollectionItem {
    XO_CLASS(TTestPanel, TCollectionItem)
    explicit TTestPanel(TCollection* collection)
        : TCollectionItem(collection) {}
    String Text;
    // Starts at the default published for Width.
    int Width = 50;
    TNotifyEvent OnClick;
};

class TTestBar : public TTestControl {
    XO_CLASS(TTestBar, TTestControl)
    explicit TTestBar(TComponent* owner)
        : TTestControl(owner)
        , FPanels(MakeOwned<TTypedCollection<TTestPanel>>(this)) {}
    TTypedCollection<TTestPanel>* Panels() const { return FPanels.get(); }

private:
    TOwned<TTypedCollection<TTestPanel>> FPanels;
};

// Tree nodes stored as a custom property: a string is a node, a list right after it holds that
// node's children.
class TTestNodes : public TPersistent {
    XO_CLASS(TTestNodes, TPersistent)
    struct TNode {
        String Text;
        std::vector<TNode> Children;
    };
    std::vector<TNode> Roots;

    void DefineProperties(TFiler& filer) override {
        inherited::DefineProperties(filer);
        // Roots is replaced by the whole result of ReadLevel. The last argument is false when the
        // tree has no roots.
        filer.DefineProperty(
            "Nodes", [this](const TFormValue& value) { Roots = ReadLevel(value); },
            [this] { return WriteLevel(Roots); }, !Roots.empty());
    }

private:
    // Reads one level. A string starts a node, and a list directly after a string becomes that
    // node's children, read recursively. A list at the start, a list after another list, or any
    // other kind is refused. For example, ('a' ('b') 'c') gives a with child b and then c, while
    // ('a' ('b') ('c')) fails at the second list because a already has children.
    static std::vector<TNode> ReadLevel(const TFormValue& value) {
        if (value.Kind != TValueKind::List) {
            value.Fail("Nodes expects a list");
        }
        std::vector<TNode> level;
        for (const TFormValue& item : value.Items) {
            if (item.Kind == TValueKind::String) {
                level.push_back(TNode{item.Text, {}});
            } else if (item.Kind == TValueKind::List && !level.empty() &&
                       level.back().Children.empty()) {
                level.back().Children = ReadLevel(item);
            } else {
                item.Fail("A node's text expected");
            }
        }
        return level;
    }
    // The inverse of ReadLevel. A node's child list is written only when it has children, so a
    // childless node is a lone string and the output reads back into the same tree.
    static TFormValue WriteLevel(const std::vector<TNode>& level) {
        std::vector<TFormValue> items;
        for (const TNode& node : level) {
            items.push_back(TFormValue::OfString(node.Text));
            if (!node.Children.empty()) {
                items.push_back(WriteLevel(node.Children));
            }
        }
        return TFormValue::OfList(std::move(items));
    }
};

class TTestTree : public TTestControl {
    XO_CLASS(TTestTree, TTestControl)
    explicit TTestTree(TComponent* owner)
        : TTestControl(owner)
        , FItems(MakeOwned<TTestNodes>()) {}
    TTestNodes* Items() const { return FItems.get(); }

private:
    TOwned<TTestNodes> FItems;
};

// An edit with a label it owns and publishes.
class TTestEdit : public TTestControl {
    XO_CLASS(TTestEdit, TTestControl)
    explicit TTestEdit(TComponent* owner)
        : TTestControl(owner) {
        // The edit is the label's owner, so the label is freed with it. The label gets a fixed
        // name and the sub-component flag, and is published read-only as EditLabel.
        FLabel = new TTestControl(this);
        FLabel->SetName("SubLabel");
        FLabel->SetSubComponent(true);
    }
    TTestControl* EditLabel() const { return FLabel; }

private:
    TTestControl* FLabel;
};

// Owns the components nested in it, at any depth.
class TTestFrame : public TTestControl {
    XO_CLASS(TTestFrame, TTestControl)
    using TTestControl::TTestControl;
    TComponent* GetChildOwner() override { return this; }
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override {
        // Always lists itself as the root. Components the frame owns without a parent are
        // therefore listed with it, whichever root asked.
        TTestControl::GetChildren(proc, this);
        (void)root;
    }
};

// A non-visual component that reports what happens to it while it is read.
class TProbe : public TComponent {
    XO_CLASS(TProbe, TComponent)
    explicit TProbe(TComponent* owner)
        : TComponent(owner) {}

    const String& Text() const { return FText; }
    void SetText(const String& text) {
        FText = text;
        // Records the state at the moment Text is assigned. A probe named P1 set during a read
        // logs "P1.Text loading+reading".
        Note(Name() + ".Text " + States(*this));
    }
    TComponent* Target() const { return FTarget; }
    // Registers for a free notification so Notification can clear FTarget. The log line shows
    // "nil" for a null target.
    void SetTarget(TComponent* target) {
        FTarget = target;
        if (target != nullptr) {
            target->FreeNotification(this);
        }
        Note(Name() + ".Target " + (target != nullptr ? target->Name() : "nil") + " " +
             States(*this));
    }
    void Loaded() override {
        inherited::Loaded();
        // The state is logged after the inherited Loaded has run.
        Note(Name() + " loaded " + States(*this));
    }
    void Notification(TComponent* component, TOperation operation) override {
        inherited::Notification(component, operation);
        if (operation == opRemove && component == FTarget) {
            FTarget = nullptr;
        }
    }

private:
    String FText;
    TComponent* FTarget = nullptr;
};

using TIndexEvent = std::function<void(TObject* sender, int index)>;

// A root with the methods form files bind to its components' events.
class TTestForm : public TTestControl {
    XO_CLASS(TTestForm, TTestControl)
    explicit TTestForm(TComponent* owner)
        : TTestControl(owner) {}

    TNotifyEvent OnCreate;
    TIndexEvent OnSelect;
    // Counts calls to ButtonClick, the method that form texts can bind to OnClick.
    int Clicks = 0;

    // Unlike the other controls, a form reports no parent. A root that owns one lists it in
    // GetChildren's second loop.
    bool HasParent() const override { return false; }
    void Loaded() override {
        inherited::Loaded();
        Note(Name() + " loaded " + States(*this));
    }

    void FormCreate(TObject*) { Note(Name() + " created"); }
    void ButtonClick(TObject*) { ++Clicks; }
    // Takes the sender and an index, the shape of TIndexEvent, so it can be bound to OnSelect.
    void ItemSelected(TObject*, int) {}
};

XO_PUBLISH(TTestFont) {
    p.Str("Name", &TTestFont::Name, &TTestFont::Name, true);
    p.Int("Height", &TTestFont::Height, &TTestFont::Height, -11);
    p.Set("Style", FontStyleEnum(), &TTestFont::Style, &TTestFont::Style);
    p.Int("Charset", &TTestFont::Charset, &TTestFont::Charset, 1);
}

// Font goes through SetFont, which copies into the existing font. Buddy goes through SetBuddy, so
// a reference read from a form text registers the free notification.
XO_PUBLISH(TTestControl) {
    p.Str("Caption", &TTestControl::Caption, &TTestControl::Caption, true);
    p.Str("Hint", &TTestControl::Hint, &TTestControl::Hint, true);
    p.Int("Left", &TTestControl::Left, &TTestControl::Left, 0);
    p.Bool("Visible", &TTestControl::Visible, &TTestControl::Visible, true);
    p.Enum("Align", AlignEnum(), &TTestControl::Align, &TTestControl::Align, alNone);
    p.Obj<TTestFont>("Font", &TTestControl::Font, &TTestControl::SetFont);
    p.Obj<TComponent>("Buddy", &TTestControl::Buddy, &TTestControl::SetBuddy);
    p.Event<void(TObject*)>("OnClick", &TTestControl::OnClick);
}

XO_PUBLISH(TTestList) {
    p.Obj<TStrings>("Items", &TTestList::Items, &TTestList::SetItems);
}

XO_PUBLISH(TTestPanel) {
    p.Str("Text", &TTestPanel::Text, &TTestPanel::Text, true);
    p.Int("Width", &TTestPanel::Width, &TTestPanel::Width, 50);
    p.Event<void(TObject*)>("OnClick", &TTestPanel::OnClick);
}

XO_PUBLISH(TTestBar) {
    // The lambda converts the TTypedCollection<TTestPanel> pointer to the TCollection pointer that
    // the property is typed with. There is no setter.
    p.Obj<TCollection>(
        "Panels", [](const TTestBar& bar) -> TCollection* { return bar.Panels(); }, nullptr);
}

// Nothing is published; the nodes are stored only through DefineProperties.
XO_PUBLISH(TTestNodes) {}

XO_PUBLISH(TTestTree) {
    p.Obj<TTestNodes>("Items", &TTestTree::Items, nullptr);
}

XO_PUBLISH(TTestEdit) {
    p.Obj<TTestControl>("EditLabel", &TTestEdit::EditLabel, nullptr);
}

XO_PUBLISH(TTestFrame) {}

XO_PUBLISH(TProbe) {
    // Text is published through SetText, so every assignment from a form text is logged.
    p.Str("Text", &TProbe::Text, &TProbe::SetText, true);
    p.Obj<TComponent>("Target", &TProbe::Target, &TProbe::SetTarget);
}

XO_PUBLISH(TTestForm) {
    p.Event<void(TObject*)>("OnCreate", &TTestForm::OnCreate);
    p.Event<void(TObject*, int)>("OnSelect", &TTestForm::OnSelect);
    // Form texts name these methods by the strings given here, and the signatures match the events
    // they can be bound to.
    p.Method<void(TObject*)>("FormCreate", &TTestForm::FormCreate);
    p.Method<void(TObject*)>("ButtonClick", &TTestForm::ButtonClick);
    p.Method<void(TObject*, int)>("ItemSelected", &TTestForm::ItemSelected);
}

inline void RegisterFixtureClasses() {
    // Only classes that a form text may name for creation are registered. TTestFont, TTestPanel
    // and TTestNodes are left out; they are made by the objects that hold them.
    RegisterClasses({&TTestControl::StaticClass(), &TTestList::StaticClass(),
                     &TTestBar::StaticClass(), &TTestTree::StaticClass(), &TTestEdit::StaticClass(),
                     &TTestFrame::StaticClass(), &TProbe::StaticClass(),
                     &TTestForm::StaticClass()});
}

} // namespace fixture
