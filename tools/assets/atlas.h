// Packs frames into one texture and describes them as a property-list atlas
// (docs/ATLAS_FORMAT.md).
#pragma once

#include <string>
#include <vector>

#include "canvas.h"

namespace art {

struct PlacedFrame {
    const Picture* picture;
    int x, y;  // top-left corner in the texture
};

struct PackedAtlas {
    Surface texture;
    std::vector<PlacedFrame> frames;
};

// Skyline packing with `padding` pixels between frames; the texture is as
// narrow as `maxWidth` allows and exactly as tall as needed.
PackedAtlas packFrames(const std::vector<Picture>& frames, int maxWidth, int padding);

// The plist text; `textureFile` is relative to the plist's folder.
std::string atlasPlist(const PackedAtlas& atlas, const std::string& textureFile);

}  // namespace art
