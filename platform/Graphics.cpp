/*
 * Looks up colour names by a linear scan of one table, and implements the font, icon and picture
 * values that report their changes. A setter fires Changed, and so OnChange, only when ChangeValue
 * reports that the value differs. Assign copies every field and fires once. A picture owns one
 * icon and relays that icon's OnChange as its own, so anyone listening to the picture hears of
 * each icon change. An icon reads only the ICO header and takes a new process-wide handle number
 * each time it loads.
 */
#include "platform/Graphics.h"

#include <array>
#include <cmath>

namespace xo {

namespace {

struct TColorName {
    TColor Color;
    const char* Name;
};

// clDefault is not in this table: both ColorToIdent and IdentToColor check for it after the scan
// misses.
constexpr std::array<TColorName, 42> ColorNames{{
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clNone, "clNone"},
}};

// The counter starts at 0 and is incremented before it is returned, so the first handle is 1 and a
// loaded icon never has handle 0, the value Clear uses for an empty icon.
std::uintptr_t NextIconHandle() {
    static std::uintptr_t counter = 0;
    return ++counter;
}

// Reads a little-endian 16-bit value from bytes at and at+1: the bytes 0x01 0x00 give 1. The
// caller must have checked that both bytes exist.
std::uint16_t ReadWord(const String& bytes, size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

} // namespace

bool ColorToIdent(TColor color, String& ident) {
    for (const TColorName& entry : ColorNames) {
        if (entry.Color == color) {
            ident = entry.Name;
            return true;
        }
    }
    if (color == clDefault) {
        ident = "clDefault";
        return true;
    }
    return false;
}

bool IdentToColor(std::string_view ident, TColor& color) {
    for (const TColorName& entry : ColorNames) {
        // SameText ignores case, so "CLRED" gives clRed.
        if (SameText(entry.Name, ident)) {
            color = entry.Color;
            return true;
        }
    }
    if (SameText(ident, "clDefault")) {
        color = clDefault;
        return true;
    }
    return false;
}

const TEnumInfo& FontStyleEnum() {
    static const TEnumInfo info("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
    return info;
}

// --- TFont -------------------------------------------------------------------------------------

XO_PUBLISH(TFont) {
    p.Int("Charset", &TFont::Charset, &TFont::SetCharset);
    p.Int("Color", &TFont::Color, &TFont::SetColor);
    p.Int("Height", &TFont::Height, &TFont::SetHeight);
    p.Str("Name", &TFont::Name, &TFont::SetName);
    // Size is computed from Height, so it can be read and set but is never written out. Height
    // stays the one stored value.
    p.Int("Size", &TFont::Size, &TFont::SetSize).StoredIf([](const TFont&) { return false; });
    p.Set("Style", FontStyleEnum(), &TFont::Style, &TFont::SetStyle);
}

void TFont::SetName(const String& name) {
    if (ChangeValue(FName, name)) {
        Changed();
    }
}

void TFont::SetHeight(int height) {
    if (ChangeValue(FHeight, height)) {
        Changed();
    }
}

// With the default height of -11: 11 * 72 / 96 = 8.25, which rounds to 8 points.
int TFont::Size() const {
    // Height is negative for a character height; a positive height includes the leading, which
    // this model does not know, so both read as the same number of points.
    return static_cast<int>(std::lround(std::abs(FHeight) * 72.0 / 96.0));
}

void TFont::SetSize(int size) {
    // The stored height is always negative: SetSize(8) gives -lround(10.67) = -11, which reads
    // back as 8, and SetSize(10) gives -13.
    SetHeight(-static_cast<int>(std::lround(size * 96.0 / 72.0)));
}

void TFont::SetStyle(TFontStyles style) {
    // Only the four style bits survive. The mask comes before the comparison, so a write that adds
    // only other bits fires no change.
    style &= 0x0F;
    if (ChangeValue(FStyle, style)) {
        Changed();
    }
}

void TFont::SetColor(TColor color) {
    if (ChangeValue(FColor, color)) {
        Changed();
    }
}

void TFont::SetCharset(TFontCharset charset) {
    if (ChangeValue(FCharset, charset)) {
        Changed();
    }
}

void TFont::Assign(TPersistent* source) {
    if (auto* font = dynamic_cast<TFont*>(source)) {
        // A font equal to this one is skipped, so a no-op Assign fires nothing. The fields are
        // copied directly rather than through the setters, so listeners hear one change instead of
        // up to five.
        if (font == this || Equals(*font)) {
            return;
        }
        FName = font->FName;
        FHeight = font->FHeight;
        FStyle = font->FStyle;
        FColor = font->FColor;
        FCharset = font->FCharset;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

bool TFont::Equals(const TFont& other) const {
    return FName == other.FName && FHeight == other.FHeight && FStyle == other.FStyle &&
           FColor == other.FColor && FCharset == other.FCharset;
}

void TFont::Changed() {
    if (OnChange) {
        OnChange(this);
    }
}

// --- TIcon -------------------------------------------------------------------------------------

XO_PUBLISH(TIcon) {}

void TIcon::LoadFromBytes(const String& bytes) {
    // ICONDIR: reserved 0, type 1, image count; then one 16-byte entry per image whose first two
    // bytes are its width and height (0 standing for 256).
    constexpr size_t headerSize = 6;
    constexpr size_t entrySize = 16;
    // The bytes must hold at least 22: the header plus the first entry. This keeps the three
    // ReadWord calls and the two size bytes in range. Everything is checked before any field
    // changes, so a throw leaves the icon as it was.
    if (bytes.size() < headerSize + entrySize || ReadWord(bytes, 0) != 0 ||
        ReadWord(bytes, 2) != 1 || ReadWord(bytes, 4) == 0) {
        throw EConvertError("Invalid icon data");
    }
    auto side = [&](size_t at) {
        int value = static_cast<unsigned char>(bytes[at]);
        return value == 0 ? 256 : value;
    };
    FData = bytes;
    FWidth = side(headerSize);
    FHeight = side(headerSize + 1);
    // Each successful load takes a new handle, even for the same bytes, so a view can tell that
    // the image was replaced.
    FHandle = NextIconHandle();
    Changed();
}

void TIcon::LoadFromFile(std::string_view fileName) {
    LoadFromBytes(ReadBinaryFile(fileName));
}

std::uintptr_t TIcon::ReleaseHandle() {
    // Clear sets the handle to 0, so the handle is read first. Clear fires OnChange unless the
    // icon was already empty.
    std::uintptr_t handle = FHandle;
    Clear();
    return handle;
}

void TIcon::Clear() {
    if (Empty() && FHandle == 0) {
        return;
    }
    FData.clear();
    FWidth = 0;
    FHeight = 0;
    FHandle = 0;
    Changed();
}

void TIcon::Assign(TPersistent* source) {
    if (auto* icon = dynamic_cast<TIcon*>(source)) {
        if (icon == this) {
            return;
        }
        // The copy goes through LoadFromBytes, so the bytes are checked again and this icon gets
        // its own new handle instead of the source's.
        if (icon->Empty()) {
            Clear();
        } else {
            LoadFromBytes(icon->FData);
        }
        return;
    }
    TPersistent::Assign(source);
}

void TIcon::Changed() {
    if (OnChange) {
        OnChange(this);
    }
}

// --- TPicture ----------------------------------------------------------------------------------

XO_PUBLISH(TPicture) {}

TPicture::TPicture() : FIcon(new TIcon) {
    // The lambda captures this picture. The destructor frees the icon, so the icon never calls
    // back into a destroyed picture.
    FIcon->OnChange = [this](TObject*) { Changed(); };
}

TPicture::~TPicture() {
    FIcon->Free();
}

void TPicture::SetIcon(TIcon* icon) {
    // Null clears the owned icon. Otherwise the argument's contents are copied and the caller
    // keeps ownership of the argument.
    if (icon == nullptr) {
        FIcon->Clear();
    } else {
        FIcon->Assign(icon);
    }
}

void TPicture::Assign(TPersistent* source) {
    if (auto* picture = dynamic_cast<TPicture*>(source)) {
        SetIcon(picture->FIcon);
        return;
    }
    if (auto* icon = dynamic_cast<TIcon*>(source)) {
        SetIcon(icon);
        return;
    }
    TPersistent::Assign(source);
}

void TPicture::Changed() {
    if (OnChange) {
        OnChange(this);
    }
}

} // namespace xo
