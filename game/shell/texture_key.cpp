/*
 * Finds the texture key and hands it to the texture cache. Reading starts from the default key,
 * then takes text from the environment or, failing that, from the settings file, and parses it
 * strictly. Applying the key is a separate call, so a caller can read or parse one without
 * touching the cache.
 */
#include "shell/texture_key.h"

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "fz/file_utils.h"
#include "fz/log.h"
#include "fz/texture.h"

namespace {

const char* const KEY_ENVIRONMENT = "FIZZLEPOP_TEXTURE_KEY";
const char* const KEY_SETTING = "texture_key";

std::string trim(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return std::string();
    std::size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// The exact length and digit check comes before strtoul, which alone would accept signs and
// shorter text and stop quietly at a bad character.
bool isHexDigits(const std::string& text, std::size_t count) {
    if (text.size() != count) return false;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Text without a comma must be exactly 32 characters, cut into four parts of 8. Other lengths give
// an empty list, which the caller rejects by its part count.
std::vector<std::string> splitKeyParts(const std::string& text) {
    std::vector<std::string> parts;
    if (text.find(',') == std::string::npos) {
        for (std::size_t at = 0; at < text.size(); at += 8) parts.push_back(text.substr(at, 8));
        return text.size() == 32 ? parts : std::vector<std::string>();
    }
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ',')) parts.push_back(trim(part));
    // getline yields no empty piece after a final comma. Adding it makes "a,b,c,d," count as five
    // parts, so it is rejected.
    if (!text.empty() && text.back() == ',') parts.push_back("");
    return parts;
}

// The value of "texture_key = ..." in the settings file, or empty when the
// file or the line is absent.
std::string settingFromFile(bool& found) {
    fz::FileUtils& files = fz::FileUtils::getInstance();
    std::string path = files.fullPathForFilename("res/settings.ini");
    if (path.empty()) path = files.fullPathForFilename("settings.ini");
    found = false;
    if (path.empty()) return std::string();
    std::stringstream lines(files.getStringFromFile(path));
    std::string line;
    while (std::getline(lines, line)) {
        std::size_t equals = line.find('=');
        // The first line whose trimmed name matches exactly wins.
        if (equals == std::string::npos || trim(line.substr(0, equals)) != KEY_SETTING) continue;
        found = true;
        return trim(line.substr(equals + 1));
    }
    return std::string();
}

}  // namespace

TextureKey defaultTextureKey() { return TextureKey{{0x46697A7A, 0x6C65706F, 0x70427562, 0x626C6521}}; }

bool parseTextureKey(const std::string& text, TextureKey& key) {
    std::vector<std::string> parts = splitKeyParts(trim(text));
    if (parts.size() != 4) return false;
    // Parts are collected aside and copied only when all four are good, so a bad third part cannot
    // leave a mixed key.
    TextureKey parsed{};
    for (int i = 0; i < 4; ++i) {
        if (!isHexDigits(parts[i], 8)) return false;
        parsed.part[i] = static_cast<uint32_t>(std::strtoul(parts[i].c_str(), nullptr, 16));
    }
    key = parsed;
    return true;
}

TextureKey readTextureKeySetting() {
    TextureKey key = defaultTextureKey();
    std::string source = KEY_ENVIRONMENT;
    std::string value;
    // A variable that is set wins even when its text is empty or malformed; the settings file is
    // then not consulted.
    if (const char* fromEnvironment = std::getenv(KEY_ENVIRONMENT)) {
        value = fromEnvironment;
    } else {
        bool found = false;
        value = settingFromFile(found);
        if (!found) return key;
        source = "res/settings.ini";
    }
    // A failed parse leaves the key as it was, so the default is what gets returned.
    if (!parseTextureKey(value, key)) {
        fz::log("texture key from %s is malformed (want 32 hex digits); using the default key", source.c_str());
    }
    return key;
}

void applyTextureKey(const TextureKey& key) {
    for (int i = 0; i < 4; ++i) fz::TextureCache::getInstance().setDecryptKeyPart(i, key.part[i]);
}
