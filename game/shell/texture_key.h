// The key of the encrypted texture container. Its value is a setting, read
// from the environment or a settings file under the asset root, with a
// default that the asset tool also uses when it packs the atlases.
#pragma once

#include <cstdint>
#include <string>

struct TextureKey {
    uint32_t part[4];
};

// The default value of the setting.
TextureKey defaultTextureKey();
// The setting as the launch handler reads it (see docs/SETTINGS.md).
TextureKey readTextureKeySetting();
// Reads a key written as 32 hex digits or as four 8-digit hex parts
// separated by commas. False (and `key` unchanged) when malformed.
bool parseTextureKey(const std::string& text, TextureKey& key);
// Hands the key to the engine's texture loader, part by part.
void applyTextureKey(const TextureKey& key);
