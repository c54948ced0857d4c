/*
 * Checks fonts, colour names and icons by what callers can observe. Fonts announce a change only
 * when a value really changes, and Size and Height are one stored value. Colour names convert both
 * ways, ignoring case. Icon loading refuses malformed bytes and keeps the image it already holds.
 * Each test builds owned objects with Create and counts OnChange calls in a local variable that a
 * lambda captures.
 */
#include "platform/Graphics.h"

#include <gtest/gtest.h>

using namespace xo;

namespace {

// An icon file header with one 32 x 32 image entry (the image data itself is not read).
String IconBytes(unsigned char width, unsigned char height) {
    // The length is passed because the literal holds NUL bytes. The six header bytes are followed
    // by the width byte, the height byte and 14 zero bytes, 22 bytes in all.
    String bytes("\0\0\1\0\1\0", 6);
    bytes += static_cast<char>(width);
    bytes += static_cast<char>(height);
    bytes += String(14, '\0');
    return bytes;
}

} // namespace

TEST(Font, ChangesAreAnnouncedOnlyWhenSomethingChanges) {
    TOwned<TFont> font(Create<TFont>());
    int changes = 0;
    font->OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, font.get());
        ++changes;
    };
    // Both setters pass the values the font already holds, so no change is announced.
    font->SetCharset(DEFAULT_CHARSET);
    font->SetName(TFont::DefaultName);
    EXPECT_EQ(changes, 0);
    font->SetCharset(204);
    font->SetStyle(FontStyleSet({fsBold, fsUnderline}));
    EXPECT_EQ(changes, 2);

    TOwned<TFont> other(Create<TFont>());
    other->SetName("Arial");
    other->SetHeight(-13);
    font->Assign(other.get());
    // Name and height both differ, yet Assign announces one change. A second Assign from the same
    // font announces none.
    EXPECT_EQ(changes, 3); // one announcement for the whole copy
    EXPECT_TRUE(font->Equals(*other));
    font->Assign(other.get());
    EXPECT_EQ(changes, 3);
    EXPECT_THROW(font->Assign(nullptr), EConvertError);
}

TEST(Font, SizeAndHeightAreOneValue) {
    TOwned<TFont> font(Create<TFont>());
    EXPECT_EQ(font->Height(), -11);
    EXPECT_EQ(font->Size(), 8);
    font->SetSize(10);
    // Size 10 gives height -13. Height is the stored property, and Size is worked out from it.
    EXPECT_EQ(font->Height(), -13);
    EXPECT_FALSE(GetPropInfo(*font, "Size")->IsStored(*font));
    EXPECT_TRUE(GetPropInfo(*font, "Height")->IsStored(*font));
}

TEST(Colors, NamesBothWays) {
    for (TColor color : {clBtnFace, clInactiveCaption, clInactiveCaptionText, clBlue, clNone,
                         clDefault, clWindowText}) {
        String ident;
        ASSERT_TRUE(ColorToIdent(color, ident));
        TColor back = 0;
        ASSERT_TRUE(IdentToColor(ident, back));
        EXPECT_EQ(back, color) << ident;
    }
    String ident;
    // An arbitrary RGB value with no name yields false.
    EXPECT_FALSE(ColorToIdent(0x123456, ident));
    TColor color = 0;
    EXPECT_TRUE(IdentToColor("CLBTNFACE", color));
    EXPECT_EQ(color, clBtnFace);
    EXPECT_FALSE(IdentToColor("clNoSuchColour", color));
}

TEST(Icon, LoadsReleasesAndRefusesBadBytes) {
    TOwned<TPicture> picture(Create<TPicture>());
    int changes = 0;
    picture->OnChange = [&](TObject*) { ++changes; };
    picture->Icon()->LoadFromBytes(IconBytes(32, 0));
    EXPECT_EQ(picture->Width(), 32);
    // A height byte of 0 reads back as 256.
    EXPECT_EQ(picture->Height(), 256);
    std::uintptr_t handle = picture->Icon()->Handle();
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(changes, 1);

    // The inputs are an empty string, plain text and a header cut to 10 bytes.
    for (const String& bad : {String(), String("not an icon at all, no"), IconBytes(1, 1).substr(0, 10)}) {
        try {
            picture->Icon()->LoadFromBytes(bad);
            FAIL() << "accepted " << bad.size() << " bytes";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "Invalid icon data");
        }
    }
    EXPECT_EQ(picture->Icon()->Handle(), handle); // unchanged by the refusals

    TOwned<TPicture> copy(Create<TPicture>());
    copy->Assign(picture.get());
    EXPECT_EQ(copy->Icon()->Data(), picture->Icon()->Data());

    // ReleaseHandle returns the old handle and leaves the icon empty.
    EXPECT_EQ(picture->Icon()->ReleaseHandle(), handle);
    EXPECT_TRUE(picture->Icon()->Empty());
    EXPECT_EQ(picture->Icon()->Handle(), 0u);
    EXPECT_THROW(picture->Icon()->LoadFromFile("no/such/file.ico"), EFOpenError);
}
