/*
 * Reads an XML property list into a tree of values, and also brace-and-comma strings for points
 * and rectangles. parsePlist copies the text, lets rapidxml build its nodes over that copy, then
 * walks them: parseNode chooses by element name and recurses through parseDict and parseArray.
 * Failures travel up as false with a reason in `error`. XML errors arrive by a long jump through a
 * per-thread pointer, so rapidxml must be entered through parseXml, which sets that pointer.
 */
#include "fz/plist.h"

// rapidxml is header-only and builds for every target, the browser's
// included. Without exceptions (the browser build has none) it reports a
// parse error through parse_error_handler, which jumps back to parsePlist;
// the frames it leaves hold only pointers into the document's own buffers.
#define RAPIDXML_NO_EXCEPTIONS
#include <rapidxml/rapidxml.hpp>

#include <csetjmp>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct ParseFailure {
    std::jmp_buf resume;
    const char* what = "";
};
thread_local ParseFailure* currentParse = nullptr;

}  // namespace

// rapidxml expects this handler not to return, so it jumps back to the setjmp in parseXml, whose
// frame must still be on the stack.
void rapidxml::parse_error_handler(const char* what, void*) {
    currentParse->what = what;
    std::longjmp(currentParse->resume, 1);
}

namespace fz {

namespace {

using XmlNode = rapidxml::xml_node<char>;

bool parseNode(const XmlNode* node, PlistValue& out, std::string& error);

// `end` staying at `text` means no digits, as with an empty element; errno catches values out of
// range for long long. Blanks at the end are accepted, so "12 " gives 12 while "12px" fails.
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

bool parseDict(const XmlNode* node, PlistValue& out, std::string& error) {
    out.type = PlistValue::Type::DICT;
    for (const XmlNode* child = node->first_node(); child; child = child->next_sibling()) {
        if (child->type() != rapidxml::node_element) continue;
        if (std::strcmp(child->name(), "key") != 0) {
            error = std::string("expected <key> in <dict>, found <") + child->name() + ">";
            return false;
        }
        std::string key = child->value();
        const XmlNode* valueNode = child->next_sibling();
        while (valueNode && valueNode->type() != rapidxml::node_element) valueNode = valueNode->next_sibling();
        if (!valueNode) {
            error = "key \"" + key + "\" has no value";
            return false;
        }
        if (!parseNode(valueNode, out.dict[key], error)) return false;
        // Steps onto the value, so that the loop's own advance moves on to the next key instead of
        // taking the value for one.
        child = valueNode;
    }
    return true;
}

bool parseArray(const XmlNode* node, PlistValue& out, std::string& error) {
    out.type = PlistValue::Type::ARRAY;
    for (const XmlNode* child = node->first_node(); child; child = child->next_sibling()) {
        if (child->type() != rapidxml::node_element) continue;
        out.array.emplace_back();
        if (!parseNode(child, out.array.back(), error)) return false;
    }
    return true;
}

bool parseNode(const XmlNode* node, PlistValue& out, std::string& error) {
    const char* name = node->name();
    const char* text = node->value();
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
    // Without a number strtof leaves `end` at `p`, and `out` has been set to 0 by then.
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

// Text converts only when all of it is a number: "1.5" gives 1.5, "1.5x" gives the fallback, as do
// dictionaries and arrays.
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

// The pointer leads into this value's own dictionary, so it is good only while that entry exists.
const PlistValue* PlistValue::find(const std::string& key) const {
    if (type != Type::DICT) return nullptr;
    auto it = dict.find(key);
    return it == dict.end() ? nullptr : &it->second;
}

namespace {

// The first element inside `parent`, or null.
const XmlNode* firstElement(const XmlNode* parent) {
    const XmlNode* node = parent->first_node();
    while (node && node->type() != rapidxml::node_element) node = node->next_sibling();
    return node;
}

// Parses `buffer` (zero-terminated, changed in place) into `document`; on
// damage, false with the parser's reason.
bool parseXml(std::vector<char>& buffer, rapidxml::xml_document<char>& document, std::string& error) {
    ParseFailure failure;
    // `outer` is put back on both ways out, so `currentParse` does not keep pointing at this
    // frame's `failure`. It is not changed after setjmp, so it can still be read after the jump.
    ParseFailure* outer = currentParse;
    currentParse = &failure;
    if (setjmp(failure.resume) != 0) {
        currentParse = outer;
        error = std::string("XML error: ") + failure.what;
        return false;
    }
    document.parse<rapidxml::parse_default>(buffer.data());
    currentParse = outer;
    return true;
}

}  // namespace

bool parsePlist(const std::string& text, PlistValue& out, std::string& error) {
    out = PlistValue();
    error.clear();
    // rapidxml writes terminators into its input and its nodes point into it, so it gets a copy,
    // which must outlive the walk over `document`.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    rapidxml::xml_document<char> document;
    if (!parseXml(buffer, document, error)) return false;
    const XmlNode* root = firstElement(&document);
    // A bare value without the outer plist element is accepted as well.
    if (root && std::strcmp(root->name(), "plist") == 0) root = firstElement(root);
    if (!root) {
        error = "no value in the property list";
        return false;
    }
    if (parseNode(root, out, error)) return true;
    // Drops what was read before the error, so a failed parse leaves an empty value and the
    // reason.
    out = PlistValue();
    return false;
}

// On failure `x` and `y` may already be overwritten: "{3,}" sets x to 3 and y to 0 before it
// returns false.
bool parsePlistVec2(const std::string& text, float& x, float& y) {
    const char* p = text.c_str();
    return readPair(p, x, y) && atEnd(p);
}

// Reads "{{0,0},{32,16}}" as x 0, y 0, w 32, h 16. Other text after the last brace fails; spaces
// and tabs do not.
bool parsePlistRect(const std::string& text, float& x, float& y, float& w, float& h) {
    const char* p = text.c_str();
    return expect(p, '{') && readPair(p, x, y) && expect(p, ',') && readPair(p, w, h) && expect(p, '}') &&
           atEnd(p);
}

}  // namespace fz
