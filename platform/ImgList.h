// Image lists: numbered images of one size that tool bars and menus show by index.
#pragma once

#include <vector>

#include "platform/Classes.h"
#include "platform/View.h"

namespace xo {

// The images are held as the bytes of image files (any format the view can show); the model only
// counts and hands them out.
class TCustomImageList : public TComponent {
    XO_CLASS(TCustomImageList, TComponent)

    explicit TCustomImageList(TComponent* owner) : TComponent(owner) {}

    int Width() const { return FWidth; }
    void SetWidth(int width);
    int Height() const { return FHeight; }
    void SetHeight(int height);

    int Count() const { return static_cast<int>(FImages.size()); }
    // The bytes of image index; EListError "List index out of bounds (%d)" otherwise.
    const String& Images(int index) const;
    // Appends an image; its index.
    int Add(const String& imageBytes);
    // Replaces image index (EListError as Images).
    void Replace(int index, const String& imageBytes);
    void Delete(int index);
    void Clear();

    // Raised after every change of the images or their size.
    TNotifyEvent OnChange;

protected:
    virtual void Change();

private:
    std::vector<String> FImages;
    int FWidth = 16;
    int FHeight = 16;
};

class TImageList : public TCustomImageList {
    XO_CLASS(TImageList, TCustomImageList)
    explicit TImageList(TComponent* owner) : TCustomImageList(owner) {}
};

} // namespace xo
