#include "fz/plist.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace fz {

namespace {

bool parseNode(const pugi::xml_node& node, PlistValue& out, std::string& error);

bool parseWholeNumber(const char* text, long long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(text, &end, 10);
    while (end && (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')) ++end;
    return end != text && end && *end == '\0' && errno == 0;
}

bool parseRealNumber(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    while (end && (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')) ++end;
    return end != text && end && *end == '\0';
}

bool parseDict(const pugi::xml_node& node, PlistValue& out, std::string& error) {
    out.type = PlistValue::Type::DICT;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (std::strcmp(child.name(), "key") != 0) {
            error = std::string("expected <key> in <dict>, found <") + child.name() + ">";
            return false;
        }
        std::string key = child.text().get();
        pugi::xml_node valueNode = child.next_sibling();
        while (valueNode && valueNode.type() != pugi::node_element) valueNode = valueNode.next_sibling();
        if (!valueNode) {
            error = "key \"" + key + "\" has no value";
            return false;
        }
        if (!parseNode(valueNode, out.dict[key], error)) return false;
        child = valueNode;
    }
    return true;
}

bool parseArray(const pugi::xml_node& node, PlistValue& out, std::string& error) {
    out.type = PlistValue::Type::ARRAY;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        out.array.emplace_back();
        if (!parseNode(child, out.array.back(), error)) return false;
    }
    return true;
}

bool parseNode(const pugi::xml_node& node, PlistValue& out, std::string& error) {
    const char* name = node.name();
    const char* text = node.text().get();
    if (std::strcmp(name, "dict") == 0) return parseDict(node, out, error);
    if (std::strcmp(name, "array") == 0) return parseArray(node, out, error);
    if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0) {
        out.type = PlistValue::Type::STRING;
        out.string = text;
        return true;
    }
    if (std::strcmp(name, "integer") == 0) {
        out.type = PlistValue::Type::INTEGER;
        if (parseWholeNumber(text, out.integer)) return true;
        error = std::string("bad <integer> \"") + text + "\"";
        return false;
    }
    if (std::strcmp(name, "real") == 0) {
        out.type = PlistValue::Type::REAL;
        if (parseRealNumber(text, out.real)) return true;
        error = std::string("bad <real> \"") + text + "\"";
        return false;
    }
    if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
        out.type = PlistValue::Type::BOOLEAN;
        out.boolean = name[0] == 't';
        return true;
    }
    error = std::string("unknown element <") + name + ">";
    return false;
}

// Skips spaces, then expects `c`.
bool expect(const char*& p, char c) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p != c) return false;
    ++p;
    return true;
}

bool readFloat(const char*& p, float& out) {
    while (*p == ' ' || *p == '\t') ++p;
    char* end = nullptr;
    out = std::strtof(p, &end);
    if (end == p) return false;
    p = end;
    return true;
}

bool readPair(const char*& p, float& a, float& b) {
    return expect(p, '{') && readFloat(p, a) && expect(p, ',') && readFloat(p, b) && expect(p, '}');
}

bool atEnd(const char* p) {
    while (*p == ' ' || *p == '\t') ++p;
    return *p == '\0';
}

}  // namespace

double PlistValue::asNumber(double fallback) const {
    switch (type) {
        case Type::INTEGER: return static_cast<double>(integer);
        case Type::REAL: return real;
        case Type::BOOLEAN: return boolean ? 1.0 : 0.0;
        case Type::STRING: {
            double value = 0;
            return parseRealNumber(string.c_str(), value) ? value : fallback;
        }
        default: return fallback;
    }
}

const PlistValue* PlistValue::find(const std::string& key) const {
    if (type != Type::DICT) return nullptr;
    auto it = dict.find(key);
    return it == dict.end() ? nullptr : &it->second;
}

bool parsePlist(const std::string& text, PlistValue& out, std::string& error) {
    out = PlistValue();
    error.clear();
    pugi::xml_document document;
    pugi::xml_parse_result result = document.load_buffer(text.data(), text.size());
    if (!result) {
        error = std::string("XML error at offset ") + std::to_string(result.offset) + ": " + result.description();
        return false;
    }
    pugi::xml_node root = document.document_element();
    if (std::strcmp(root.name(), "plist") == 0) {
        root = root.first_child();
        while (root && root.type() != pugi::node_element) root = root.next_sibling();
    }
    if (!root) {
        error = "no value in the property list";
        return false;
    }
    if (parseNode(root, out, error)) return true;
    out = PlistValue();
    return false;
}

bool parsePlistVec2(const std::string& text, float& x, float& y) {
    const char* p = text.c_str();
    return readPair(p, x, y) && atEnd(p);
}

bool parsePlistRect(const std::string& text, float& x, float& y, float& w, float& h) {
    const char* p = text.c_str();
    return expect(p, '{') && readPair(p, x, y) && expect(p, ',') && readPair(p, w, h) && expect(p, '}') &&
           atEnd(p);
}

}  // namespace fz
