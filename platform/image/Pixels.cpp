/*
 * Decides whether a width and height fit the shared image limits.
 */
#include "platform/image.h"

namespace image {

bool SizeAllowed(long long width, long long height) {
    return width >= 0 && height >= 0 && width <= kMaxSide && height <= kMaxSide &&
           width * height <= kMaxPixels;
}

}  // namespace image
