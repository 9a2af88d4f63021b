/*
 * Turns bitmap and icon resources into 32-bit pictures with premultiplied alpha, scales them by
 * area averaging, and makes GDI bitmaps and icons from the result. ReadBitmapResource and
 * ReadIconResource find the resource bytes, check the header and pass the pixel rows to
 * ReadPixels, which gives top-down rows holding alpha, red, green and blue from the high byte
 * down. Resample keeps that layout, so its output can go straight to MakeBitmap, while MakeIcon
 * first undoes the premultiplication and builds the mask an icon needs. A failed step gives an
 * empty picture or a null handle.
 */
#include "ui/win32/picture_scaling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace zephrix::ui::win32 {
namespace {

// The bytes of a resource, or an empty span.
struct ResourceBytes {
    const BYTE* data = nullptr;
    DWORD size = 0;
};

// The span points into the module's loaded resource memory; nothing here copies or frees it.
ResourceBytes Resource(HINSTANCE module, LPCWSTR name, LPCWSTR type) {
    const HRSRC found = ::FindResourceW(module, name, type);
    if (found == nullptr) return {};
    const HGLOBAL loaded = ::LoadResource(module, found);
    if (loaded == nullptr) return {};
    return {static_cast<const BYTE*>(::LockResource(loaded)), ::SizeofResource(module, found)};
}

std::uint32_t Premultiplied(std::uint32_t blue, std::uint32_t green, std::uint32_t red, std::uint32_t alpha) {
    // Rounds to the nearest value: channel 200 at alpha 128 gives (25600 + 127) / 255 = 100.
    const auto times = [alpha](std::uint32_t channel) { return (channel * alpha + 127) / 255; };
    return (alpha << 24) | (times(red) << 16) | (times(green) << 8) | times(blue);
}

// The pixels after a BITMAPINFOHEADER of 24 or 32 bits a pixel without a
// colour table, `rows` of them; `maskBits`, when given, the 1-bit mask that
// follows (set bits are transparent). Straight alpha in 32-bit pixels is used
// when any pixel has some; else the mask decides, else every pixel is opaque.
PixelPicture ReadPixels(const BITMAPINFOHEADER& header, const BYTE* bits, std::size_t available, int rows,
                        bool withMask) {
    const int width = header.biWidth;
    const int bitCount = header.biBitCount;
    // Only uncompressed 24- and 32-bit rows without a colour table are read; any other header, a
    // width of zero or less, or no rows gives an empty picture.
    if (width <= 0 || rows == 0 || (bitCount != 24 && bitCount != 32) || header.biCompression != BI_RGB ||
        header.biClrUsed != 0) {
        return {};
    }
    // A positive row count means the bottom row is stored first; a negative one means top-down
    // rows, as many as its magnitude.
    const bool bottomUp = rows > 0;
    const int height = bottomUp ? rows : -rows;
    // Each row is padded to whole 32-bit words: a width of 10 at 24 bits takes 30 bytes, padded to
    // 32, and its mask row takes 4 bytes.
    const std::size_t stride = ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount) + 31) / 32) * 4;
    const std::size_t maskStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    const std::size_t needed = stride * static_cast<std::size_t>(height) +
                               (withMask ? maskStride * static_cast<std::size_t>(height) : 0);
    // Refuses pixel data shorter than the rows and the mask the header claims, so no read runs
    // past the end of the resource.
    if (available < needed) return {};
    const BYTE* mask = withMask ? bits + stride * static_cast<std::size_t>(height) : nullptr;

    bool hasAlpha = false;
    // A 32-bit image whose fourth bytes are all zero is taken as having no alpha, as it would
    // otherwise be wholly transparent; the scan stops at the first nonzero byte.
    if (bitCount == 32) {
        for (int y = 0; y < height && !hasAlpha; ++y) {
            const BYTE* row = bits + stride * static_cast<std::size_t>(y);
            for (int x = 0; x < width; ++x) {
                if (row[x * 4 + 3] != 0) {
                    hasAlpha = true;
                    break;
                }
            }
        }
    }
    PixelPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const int bytesPerPixel = bitCount / 8;
    for (int y = 0; y < height; ++y) {
        // Rows are written top-down whatever the source order.
        const int sourceRow = bottomUp ? height - 1 - y : y;
        const BYTE* row = bits + stride * static_cast<std::size_t>(sourceRow);
        const BYTE* maskRow = mask != nullptr ? mask + maskStride * static_cast<std::size_t>(sourceRow) : nullptr;
        for (int x = 0; x < width; ++x) {
            const BYTE* pixel = row + x * bytesPerPixel;
            std::uint32_t alpha = 255;
            if (hasAlpha) {
                alpha = pixel[3];
            } else if (maskRow != nullptr && (maskRow[x / 8] & (0x80 >> (x % 8))) != 0) {
                alpha = 0;
            }
            picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                Premultiplied(pixel[0], pixel[1], pixel[2], alpha);
        }
    }
    return picture;
}

// For each new pixel along one axis, the source pixels it covers and the
// share of each: an area average.
struct Tap {
    int source;
    float weight;
};

// Each new pixel spans from / to source pixels; a source pixel that lies partly inside gets the
// covered fraction, and dividing by the scale makes each list's weights add up to one. From 3 to 2
// pixels, new pixel 0 takes source 0 at 2/3 and source 1 at 1/3, new pixel 1 takes source 1 at 1/3
// and source 2 at 2/3. When enlarging, a new pixel lies within one source pixel and copies it with
// weight 1.
std::vector<std::vector<Tap>> Taps(int from, int to) {
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(to));
    const double scale = static_cast<double>(from) / to;
    for (int out = 0; out < to; ++out) {
        const double begin = out * scale;
        const double end = (out + 1) * scale;
        auto& list = taps[static_cast<std::size_t>(out)];
        for (int source = static_cast<int>(std::floor(begin)); source < end && source < from; ++source) {
            const double covered = std::min(end, source + 1.0) - std::max(begin, static_cast<double>(source));
            // Skips slivers that rounding leaves at a boundary, which would add a tap of almost no
            // weight.
            if (covered > 1e-9) list.push_back({source, static_cast<float>(covered / scale)});
        }
    }
    return taps;
}

}  // namespace

PixelPicture ReadBitmapResource(HINSTANCE module, int id) {
    // A bitmap resource is the bitmap file without its file header.
    const ResourceBytes bytes = Resource(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(2));  // RT_BITMAP
    if (bytes.data == nullptr || bytes.size < sizeof(BITMAPINFOHEADER)) return {};
    BITMAPINFOHEADER header{};
    std::memcpy(&header, bytes.data, sizeof header);
    // A header may state a size larger than BITMAPINFOHEADER; the pixels start after as many bytes
    // as it states, which must lie within the resource.
    if (header.biSize < sizeof header || header.biSize > bytes.size) return {};
    return ReadPixels(header, bytes.data + header.biSize, bytes.size - header.biSize, header.biHeight, false);
}

PixelPicture ReadIconResource(HINSTANCE module, int groupId, int size) {
    const ResourceBytes group = Resource(module, MAKEINTRESOURCEW(groupId), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    if (group.data == nullptr) return {};
    // Picks from the group the image the system finds best for a square of `size` pixels; 0 means
    // none was found.
    const int id = ::LookupIconIdFromDirectoryEx(const_cast<BYTE*>(group.data), TRUE, size, size, LR_DEFAULTCOLOR);
    if (id == 0) return {};
    const ResourceBytes image = Resource(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3));  // RT_ICON
    if (image.data == nullptr || image.size < sizeof(BITMAPINFOHEADER)) return {};
    BITMAPINFOHEADER header{};
    std::memcpy(&header, image.data, sizeof header);
    if (header.biSize != sizeof header) return {};  // a PNG image, or no image at all
    // An icon image's height counts its colour rows and its mask rows.
    return ReadPixels(header, image.data + header.biSize, image.size - header.biSize, header.biHeight / 2, true);
}

PixelPicture Resample(const PixelPicture& picture, int width, int height) {
    if (picture.Empty() || width <= 0 || height <= 0) return {};
    // Same size: a copy of the picture is returned, without averaging.
    if (width == picture.width && height == picture.height) return picture;
    const auto across = Taps(picture.width, width);
    const auto down = Taps(picture.height, height);
    // Across first, into four channels of floats, then down.
    const std::size_t sourceWidth = static_cast<std::size_t>(picture.width);
    // The intermediate holds the new width by the old height, in floats, so the first pass does
    // not round before the second.
    std::vector<std::array<float, 4>> rows(static_cast<std::size_t>(width) * static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        const std::uint32_t* source = picture.pixels.data() + static_cast<std::size_t>(y) * sourceWidth;
        for (int x = 0; x < width; ++x) {
            std::array<float, 4> sum{};
            for (const Tap& tap : across[static_cast<std::size_t>(x)]) {
                const std::uint32_t pixel = source[tap.source];
                // Premultiplied channels can be averaged directly, so transparent pixels add no
                // colour to their neighbours.
                for (int channel = 0; channel < 4; ++channel) {
                    sum[static_cast<std::size_t>(channel)] +=
                        tap.weight * static_cast<float>((pixel >> (8 * channel)) & 0xFF);
                }
            }
            rows[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = sum;
        }
    }
    PixelPicture result;
    result.width = width;
    result.height = height;
    result.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::array<float, 4> sum{};
            for (const Tap& tap : down[static_cast<std::size_t>(y)]) {
                const auto& row = rows[static_cast<std::size_t>(tap.source) * static_cast<std::size_t>(width) +
                                       static_cast<std::size_t>(x)];
                for (std::size_t channel = 0; channel < 4; ++channel) sum[channel] += tap.weight * row[channel];
            }
            std::uint32_t pixel = 0;
            for (std::size_t channel = 0; channel < 4; ++channel) {
                // Rounds each sum to the nearest byte; the clamp catches float error just past 0
                // or 255.
                const auto value = static_cast<std::uint32_t>(std::clamp(std::lround(sum[channel]), 0L, 255L));
                pixel |= value << (8 * channel);
            }
            result.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                pixel;
        }
    }
    return result;
}

namespace {

// A top-down DIB section of 32 bits a pixel holding `pixels`.
HBITMAP DibSection(int width, int height, const std::uint32_t* pixels) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, matching the pictures' row order.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The system owns the memory `bits` points to for as long as the bitmap lives.
    const HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) return bitmap;
    std::memcpy(bits, pixels, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    ::GdiFlush();
    return bitmap;
}

}  // namespace

HBITMAP MakeBitmap(const PixelPicture& picture) {
    if (picture.Empty()) return nullptr;
    return DibSection(picture.width, picture.height, picture.pixels.data());
}

HICON MakeIcon(const PixelPicture& picture) {
    if (picture.Empty()) return nullptr;
    // An icon's colour image has straight alpha; its mask marks the pixels
    // that are wholly transparent.
    std::vector<std::uint32_t> straight(picture.pixels.size());
    // CreateBitmap takes rows padded to 16-bit words: a width of 10 takes 2 bytes a row.
    const std::size_t maskStride = ((static_cast<std::size_t>(picture.width) + 15) / 16) * 2;
    std::vector<BYTE> mask(maskStride * static_cast<std::size_t>(picture.height), 0);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                                   static_cast<std::size_t>(x);
            const std::uint32_t pixel = picture.pixels[at];
            const std::uint32_t alpha = pixel >> 24;
            // A wholly transparent pixel keeps a zero colour and sets its mask bit; this also
            // keeps the division below from dividing by zero.
            if (alpha == 0) {
                mask[static_cast<std::size_t>(y) * maskStride + static_cast<std::size_t>(x / 8)] |=
                    static_cast<BYTE>(0x80 >> (x % 8));
                continue;
            }
            const auto unmultiplied = [alpha](std::uint32_t channel) {
                // Undoes the premultiplication with rounding, capped at 255: channel 100 at alpha
                // 128 gives (25500 + 64) / 128 = 199.
                return std::min<std::uint32_t>(255, (channel * 255 + alpha / 2) / alpha);
            };
            straight[at] = (alpha << 24) | (unmultiplied((pixel >> 16) & 0xFF) << 16) |
                           (unmultiplied((pixel >> 8) & 0xFF) << 8) | unmultiplied(pixel & 0xFF);
        }
    }
    const HBITMAP colour = DibSection(picture.width, picture.height, straight.data());
    const HBITMAP maskBitmap = ::CreateBitmap(picture.width, picture.height, 1, 1, mask.data());
    HICON icon = nullptr;
    // Both bitmaps are deleted below whether or not the icon was made, as CreateIconIndirect
    // builds the icon from copies of them.
    if (colour != nullptr && maskBitmap != nullptr) {
        ICONINFO info{};
        info.fIcon = TRUE;
        info.hbmColor = colour;
        info.hbmMask = maskBitmap;
        icon = ::CreateIconIndirect(&info);
    }
    if (colour != nullptr) ::DeleteObject(colour);
    if (maskBitmap != nullptr) ::DeleteObject(maskBitmap);
    return icon;
}

}  // namespace zephrix::ui::win32
