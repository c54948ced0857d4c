/*
 * Holds an image list's images as byte strings in a vector, with one width and height that start
 * at 16. Each change passes through Change, which fires OnChange and, unless the component is
 * being destroyed, sends the view a vcList notice for "Images". Writes that change nothing, such
 * as the same size or clearing an empty list, fire neither.
 */
#include "platform/ImgList.h"

namespace xo {

XO_PUBLISH(TCustomImageList) {}

void TCustomImageList::SetWidth(int width) {
    // Images of another size no longer fit: a new size empties the list.
    if (width != FWidth) {
        FWidth = width;
        FImages.clear();
        Change();
    }
}

void TCustomImageList::SetHeight(int height) {
    if (height != FHeight) {
        FHeight = height;
        FImages.clear();
        Change();
    }
}

const String& TCustomImageList::Images(int index) const {
    if (index < 0 || index >= Count()) {
        throw EListError("List index out of bounds (%d)", index);
    }
    return FImages[static_cast<size_t>(index)];
}

int TCustomImageList::Add(const String& imageBytes) {
    FImages.push_back(imageBytes);
    Change();
    // The new image is last, so the first Add returns 0.
    return Count() - 1;
}

void TCustomImageList::Replace(int index, const String& imageBytes) {
    // Called only for its bounds check, so a bad index throws before anything changes.
    Images(index);
    FImages[static_cast<size_t>(index)] = imageBytes;
    Change();
}

void TCustomImageList::Delete(int index) {
    Images(index);
    FImages.erase(FImages.begin() + index);
    Change();
}

void TCustomImageList::Clear() {
    if (!FImages.empty()) {
        FImages.clear();
        Change();
    }
}

void TCustomImageList::Change() {
    if (OnChange) {
        OnChange(this);
    }
    // During destruction only OnChange fires.
    if (!HasState(csDestroying)) {
        NotifyView(vcList, this, "Images");
    }
}

XO_PUBLISH(TImageList) {
    // The default of 16 matches the fields' initial values.
    p.Int("Height", &TImageList::Height, &TImageList::SetHeight, 16);
    p.Int("Width", &TImageList::Width, &TImageList::SetWidth, 16);
}

} // namespace xo
