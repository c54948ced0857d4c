// Icon data on arbitrary bytes: bytes that begin with an icon directory (reserved 0, type 1, at
// least one image, one 16-byte entry) load with the size of the first entry (0 standing for 256),
// keep the bytes and get a fresh handle; anything else raises EConvertError "Invalid icon data"
// and leaves the icon as it was. From a file, and copied into a picture, the same.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "platform/Graphics.h"
#include "platform/SysUtils.h"

namespace {

using xo::String;

void Check(bool condition, const char* what) {
    fuzz::Check(condition, "IconData_fuzz", what);
}

unsigned Word(std::string_view bytes, size_t at) {
    return static_cast<unsigned char>(bytes[at]) |
           (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8);
}

bool IsIcon(std::string_view bytes) {
    return bytes.size() >= 22 && Word(bytes, 0) == 0 && Word(bytes, 2) == 1 && Word(bytes, 4) != 0;
}

int Side(std::string_view bytes, size_t at) {
    const int value = static_cast<unsigned char>(bytes[at]);
    return value == 0 ? 256 : value;
}

// Loads bytes into an icon that already holds another one; true when they loaded.
bool LoadOver(xo::TIcon& icon, const std::function<void()>& load) {
    const String before = icon.Data();
    const std::uintptr_t handle = icon.Handle();
    int changes = 0;
    icon.OnChange = [&](xo::TObject*) { ++changes; };
    try {
        load();
    } catch (const xo::EConvertError& e) {
        Check(e.Message() == "Invalid icon data", "a refused icon raises another message");
        Check(icon.Data() == before && icon.Handle() == handle && changes == 0,
              "a refused icon changed the icon");
        icon.OnChange = nullptr;
        return false;
    }
    Check(changes == 1, "a loaded icon is not announced once");
    Check(icon.Handle() != 0 && icon.Handle() != handle, "a loaded icon has no fresh handle");
    icon.OnChange = nullptr;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const String input(reinterpret_cast<const char*>(data), size);
    static const String kSmall = String("\0\0\1\0\1\0\x10\x20", 8) + String(14, '\0');

    xo::TIcon icon;
    icon.LoadFromBytes(kSmall);
    const bool loaded = LoadOver(icon, [&] { icon.LoadFromBytes(input); });
    Check(loaded == IsIcon(input), "bytes are taken or refused against the icon format");
    if (loaded) {
        Check(icon.Data() == input, "the icon does not keep its bytes");
        Check(icon.Width() == Side(input, 6) && icon.Height() == Side(input, 7),
              "the size is not that of the first image");
    } else {
        Check(icon.Width() == 16 && icon.Height() == 32, "a refused icon changed its size");
    }

    const auto path = fuzz::ScratchFolder() / "icon.ico";
    fuzz::WriteFile(path, input);
    xo::TIcon fromFile;
    fromFile.LoadFromBytes(kSmall);
    Check(LoadOver(fromFile, [&] { fromFile.LoadFromFile(path.string()); }) == loaded,
          "an icon file is taken or refused unlike its bytes");
    Check(fromFile.Data() == icon.Data() && fromFile.Width() == icon.Width() &&
              fromFile.Height() == icon.Height(),
          "an icon file reads unlike its bytes");

    xo::TPicture picture;
    picture.Assign(&icon);
    Check(picture.Icon()->Data() == icon.Data() && picture.Width() == icon.Width() &&
              picture.Height() == icon.Height(),
          "a picture does not copy its icon");
    return 0;
}
