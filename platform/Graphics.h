// Colours, fonts, icons and pictures of the control model.
#pragma once

#include <cstdint>

#include "platform/Classes.h"

namespace xo {

// A colour: 0x00BBGGRR for an explicit colour; a system colour has the top bit set and its
// index in the low byte; clNone and clDefault are markers.
using TColor = std::int32_t;

inline constexpr TColor SystemColor(int index) {
    return static_cast<TColor>(0x80000000u | static_cast<std::uint32_t>(index));
}

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;

inline constexpr TColor clScrollBar = SystemColor(0);
inline constexpr TColor clBackground = SystemColor(1);
inline constexpr TColor clActiveCaption = SystemColor(2);
inline constexpr TColor clInactiveCaption = SystemColor(3);
inline constexpr TColor clMenu = SystemColor(4);
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowFrame = SystemColor(6);
inline constexpr TColor clMenuText = SystemColor(7);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clCaptionText = SystemColor(9);
inline constexpr TColor clActiveBorder = SystemColor(10);
inline constexpr TColor clInactiveBorder = SystemColor(11);
inline constexpr TColor clAppWorkSpace = SystemColor(12);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clGrayText = SystemColor(17);
inline constexpr TColor clBtnText = SystemColor(18);
inline constexpr TColor clInactiveCaptionText = SystemColor(19);
inline constexpr TColor clBtnHighlight = SystemColor(20);
inline constexpr TColor cl3DDkShadow = SystemColor(21);
inline constexpr TColor cl3DLight = SystemColor(22);
inline constexpr TColor clInfoText = SystemColor(23);
inline constexpr TColor clInfoBk = SystemColor(24);
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// The name of a named colour ("clBtnFace"), for writers that prefer names to numbers; false when
// the colour has no name.
bool ColorToIdent(TColor color, String& ident);
// The colour of a name, ignoring case; false when there is no such name.
bool IdentToColor(std::string_view ident, TColor& color);

enum TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
// A set of font styles: bit n for the style of ordinal n.
using TFontStyles = std::uint8_t;
const TEnumInfo& FontStyleEnum();

inline constexpr TFontStyles FontStyleSet(std::initializer_list<TFontStyle> styles) {
    TFontStyles set = 0;
    for (TFontStyle s : styles) {
        set = static_cast<TFontStyles>(set | (1u << s));
    }
    return set;
}

// A font description. Height is in pixels (negative: the character height without the internal
// leading); Size is the same in points at 96 pixels per inch and is not stored.
//
// OnChange fires after every change of a value (not when a write leaves the value as it was);
// Assign copies all values and fires once.
class TFont : public TPersistent {
    XO_CLASS(TFont, TPersistent)

    static constexpr const char* DefaultName = "MS Sans Serif";
    static constexpr int DefaultHeight = -11;

    TFont() = default;

    const String& Name() const { return FName; }
    void SetName(const String& name);
    int Height() const { return FHeight; }
    void SetHeight(int height);
    int Size() const;
    void SetSize(int size);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles style);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset charset);

    // Copies another font; anything else goes to TPersistent (EConvertError).
    void Assign(TPersistent* source) override;
    bool Equals(const TFont& other) const;

    TNotifyEvent OnChange;

protected:
    virtual void Changed();

private:
    String FName = DefaultName;
    int FHeight = DefaultHeight;
    TFontStyles FStyle = 0;
    TColor FColor = clWindowText;
    TFontCharset FCharset = DEFAULT_CHARSET;
};

// An icon: the bytes of an icon file and the size read from them. Handle identifies the loaded
// image for a view (0 while empty); ReleaseHandle hands the image over and leaves the icon empty.
class TIcon : public TPersistent {
    XO_CLASS(TIcon, TPersistent)

    TIcon() = default;

    bool Empty() const { return FData.empty(); }
    const String& Data() const { return FData; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    std::uintptr_t Handle() const { return FHandle; }

    // Takes the bytes of an icon file (ICO format: the size is read from its first image). Raises
    // EConvertError "Invalid icon data" for bytes that are not an icon; the icon is then unchanged.
    void LoadFromBytes(const String& bytes);
    // Reads an icon file; EFOpenError when it cannot be read, EConvertError as LoadFromBytes.
    void LoadFromFile(std::string_view fileName);
    // Returns the handle and empties the icon.
    std::uintptr_t ReleaseHandle();
    void Clear();

    void Assign(TPersistent* source) override;

    TNotifyEvent OnChange;

protected:
    virtual void Changed();

private:
    String FData;
    int FWidth = 0;
    int FHeight = 0;
    std::uintptr_t FHandle = 0;
};

// A picture: holds an icon (the only graphic an image needs here).
class TPicture : public TPersistent {
    XO_CLASS(TPicture, TPersistent)

    TPicture();
    ~TPicture() override;

    // The picture's icon; owned, never null, valid for the picture's lifetime.
    TIcon* Icon() const { return FIcon; }
    // Copies the icon.
    void SetIcon(TIcon* icon);
    int Width() const { return FIcon->Width(); }
    int Height() const { return FIcon->Height(); }

    // Copies a picture or an icon.
    void Assign(TPersistent* source) override;

    TNotifyEvent OnChange;

protected:
    virtual void Changed();

private:
    TIcon* FIcon;
};

} // namespace xo
