#pragma once

// The window's pictures at any pixel density: read from the program's
// resources as plain pixels, scaled by averaging the source pixels each new
// pixel covers (sharp when shrinking the double-size pictures, no blur of
// its own), then made into the bitmap or icon the view draws unscaled.

#include <windows.h>

#include <cstdint>
#include <vector>

namespace zephrix::ui::win32 {

// A picture as 32-bit pixels 0xAARRGGBB with premultiplied alpha, the top
// row first. An opaque picture has alpha 255 everywhere.
struct PixelPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    bool Empty() const { return width <= 0 || height <= 0; }
};

// A bitmap resource of 24 or 32 bits a pixel; empty when there is none or it
// has another form.
PixelPicture ReadBitmapResource(HINSTANCE module, int id);

// The image of an icon resource (the icon group `groupId`) nearest to `size`
// pixels, with its transparency (its alpha channel, or its mask where the
// image has none); empty when there is none or the image is stored in a form
// this reader does not know (PNG).
PixelPicture ReadIconResource(HINSTANCE module, int groupId, int size);

// The picture at `width` by `height`: each new pixel is the average of the
// source area it covers. An empty picture, or a size below one pixel, gives
// an empty picture.
PixelPicture Resample(const PixelPicture& picture, int width, int height);

// A bitmap of the picture for BitBlt (a top-down DIB section of 32 bits a
// pixel); null for an empty picture. The caller deletes it.
HBITMAP MakeBitmap(const PixelPicture& picture);

// An icon of the picture, its alpha as its transparency, for DrawIconEx at
// its own size; null for an empty picture. The caller destroys it.
HICON MakeIcon(const PixelPicture& picture);

}  // namespace zephrix::ui::win32
