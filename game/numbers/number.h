// Numbers drawn with digit pictures: a registry of named digit series that
// turns a value into a node with one sprite per digit.
#pragma once

#include <string>
#include <unordered_map>

namespace fz {
class Node;
}
class NumberSeries;

enum _gravity {
    // Nobody asks for it; laid out like GRAVITY_CENTER, whose digits already
    // start at the container's left edge and fill it to the right.
    GRAVITY_LEFT = 0,
    // Digits fill the box from 0 to its width, most significant first.
    GRAVITY_CENTER = 1,
    // The ones digit is centred on the box's right edge.
    GRAVITY_RIGHT = 2,
};

// Created on first use and kept for the whole run. It is final because it
// has virtual operations but no virtual destructor; only destroyInstance
// deletes it.
class Number final {
public:
    static Number* sharedNumber;

    static Number* getInstance();
    static void destroyInstance();

    // Registers a series under `name`, replacing (and releasing) an earlier
    // one of that name. Always true.
    virtual bool loadNumber(const char* name, const char* format, int start);
    virtual bool init();

    // An autoreleased container (anchor (0, 0)) sized to the digits, with one
    // centred sprite per digit, the ones digit as child 0. An unknown series
    // or a negative value gives an empty container and one log line.
    fz::Node* convert(const char* name, int value, _gravity gravity);

    std::unordered_map<std::string, NumberSeries*> seriesByName;

private:
    Number() = default;
    ~Number();
    void releaseAllSeries();
};
