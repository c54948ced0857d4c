// Form files: reading a component tree from its text form, writing it back, the registry of
// live roots that qualified references resolve through, and the form texts embedded in a program.
//
// What a form text means (its syntax: FormLexer.h):
//   - `object Name: TClass ... end` is a component of a class registered with RegisterClass; a
//     class missing from the registry stops the reading with "Class %s not found". The controls,
//     menus, forms and frames are registered by RegisterControlClasses (which
//     TApplication::Initialize calls), other libraries' components by their own registration
//     calls, a program's own form classes with RegisterClass(TfmMain::StaticClass()) (not needed
//     for the class of a root given to the reader).
//     Components nested in the root are owned by the root, except below a component whose
//     GetChildOwner answers one (a frame): that owner then owns everything nested below it, at
//     any depth. A nested component that HasParent gets the enclosing component as its parent,
//     which must take it (GetParentComponent answers it afterwards).
//   - `Prop = value` sets a published property: strings, integers, enumeration and Boolean
//     identifiers, sets; a dotted name (Font.Charset, EditLabel.Caption) reaches the properties
//     of the persistent object a class-kind property holds, at any depth.
//   - A class-kind property that refers to a component takes its name: a component of the root
//     (HeaderFrame.Button1 below a frame), the root itself by its name, or a component of another
//     live root, qualified with that root's name (fmMain.LangSource); `nil` clears it.
//   - A collection property takes `<item ... end>` blocks; a string list takes its lines as
//     `Items.Strings = ('a' 'b')`; other custom properties are declared by DefineProperties.
//   - An event takes the name of a method published by the root's class with TPublisher::Method;
//     the method's signature must be the event's.
#pragma once

#include "platform/Classes.h"
#include "platform/FormLexer.h"

#include <functional>

namespace xo {

// Raised by the writer for a state it cannot express (an enumeration holding no named value).
XO_DECLARE_EXCEPTION(EWriteError, EStreamError);
// "Resource %s not found": no form text is embedded under that class name.
XO_DECLARE_EXCEPTION(EResNotFound, EStreamError);

// What TPersistent::DefineProperties declares its custom properties to: each with the procedure
// that takes the value a form file holds, the one that produces the value to write, and whether
// there is anything to write now. A read procedure rejects a value with TFormValue::Fail, which
// the reader turns into an EReadError at that value.
class TFiler {
public:
    using TReadProc = std::function<void(const TFormValue& value)>;
    using TWriteProc = std::function<TFormValue()>;

    virtual void DefineProperty(std::string_view name, const TReadProc& read,
                                const TWriteProc& write, bool hasData) = 0;

protected:
    ~TFiler() = default;
};

// --- Reading ---------------------------------------------------------------------------------

// Reads a form text into `root`, or, when root is null, into a new instance of the class the text
// names (created without owner; the caller frees it). Returns the root.
//
// Order: the root's name is set from the text; every component is put in the loading and reading
// states (BeginLoading) before its properties are set and leaves the reading state (EndReading)
// after its block (its properties and nested components); component references are resolved
// after the whole text has been read, while everything is still loading; then Loaded runs on the
// root and on every created component, in the order of the text (each component before those
// nested in it). A named root then joins the registry of live roots. Firing the root's OnCreate
// is left to the caller, which does so after this call returns.
//
// A given root must be of the class the text names or of a descendant of it. Components created
// here, the root included, are built from this text only: their constructors' calls of
// ReadComponentResource do nothing. A form created here has already run its (still empty) OnCreate
// when it is constructed, so a program builds its forms by constructing them (Create<TfmMain>),
// not by reading them.
//
// Errors: bad content raises EReadError (EParserError for malformed text) naming sourceName, the
// line and the column; an exception of a constructor or a property writer is raised as an
// EReadError at the place being read, with its message. Everything created by this call is then
// freed: a root created here, or the components created in a given root, which itself is left
// existing, out of the reading state but still flagged as loading (it did not load; the caller
// frees it). An exception of a Loaded step is raised as it is, after the same clean-up.
TComponent* ReadComponentFromText(TComponent* root, std::string_view text,
                                  std::string_view sourceName);
// The same for a file (EFOpenError when it cannot be read); the file name is the source name.
TComponent* ReadComponentFromFile(TComponent* root, std::string_view fileName);

// --- Writing ---------------------------------------------------------------------------------

// The form text of a component tree: the root and, recursively, the components its GetChildren
// lists (sub-components excepted), each with its published properties whose IsStored holds.
// Persistent sub-objects contribute only their stored properties, collections and string lists
// only when they hold items, references their name (qualified with the other root's name when
// the target belongs to another live root; a reference that no name reaches is left out), events
// the name of the method they were bound to by a reader (a handler assigned in code has none and
// is not written).
String WriteComponentToText(TComponent* root);
// Writes the text to a file, replacing it as one step (EFCreateError on failure).
void WriteComponentToFile(TComponent* root, std::string_view fileName);
// True when the two trees write the same text: the equality that a round trip keeps.
bool SameComponentTree(TComponent* a, TComponent* b);

// --- Live roots ------------------------------------------------------------------------------

// Roots (forms, data modules) whose components other form files may name as Root.Component. A
// root stays registered until it is unregistered or destroyed; registering twice keeps one entry.
void RegisterRoot(TComponent* root);
void UnregisterRoot(TComponent* root);
// The first registered root of that name (ignoring case), or null.
TComponent* FindRoot(std::string_view name);

// --- Embedded form texts ---------------------------------------------------------------------

struct TFormResource {
    String ClassName;
    String Text;
    String SourceName;
};

// Registers a form text under the class name of its root (the code that xo_embed_forms generates
// calls this during static initialization). A later registration of the same class replaces it.
void RegisterFormResource(std::string_view className, std::string_view text,
                          std::string_view sourceName);
// The text registered under that class name (ignoring case), or null.
const TFormResource* FindFormResource(std::string_view className);
// The text of the class or of its nearest ancestor that has one, or null.
const TFormResource* FindFormResource(const TClassInfo& info);

// Reads the form text embedded for root's class (or its nearest ancestor's) into root; returns
// root. This is what a form class's constructor calls, so that the form is complete when its
// AfterConstruction fires OnCreate:
//
//     TfmMain::TfmMain(TComponent* owner) : TForm(owner) { ReadComponentResource(this); }
//
// Does nothing while a form reader constructs the root (the reader fills it from its own text).
// EResNotFound when no text is embedded for the class.
TComponent* ReadComponentResource(TComponent* root);
// Creates the root from the text embedded under className and reads it, as ReadComponentFromText
// with no root does (the caller frees it). EResNotFound when there is no such text.
TComponent* ReadComponentResource(std::string_view className);

} // namespace xo
