#include "fz/random.h"

#include <cstdlib>
#include <deque>

namespace fz {

namespace {
std::deque<int>& scripted() {
    static std::deque<int> values;
    return values;
}
}  // namespace

int Random::next() {
    std::deque<int>& values = scripted();
    if (values.empty()) return std::rand();
    int value = values.front();
    values.pop_front();
    return value;
}

void Random::script(std::initializer_list<int> values) {
    for (int value : values) scripted().push_back(value);
}

void Random::clearScript() { scripted().clear(); }

std::size_t Random::scriptedLeft() { return scripted().size(); }

void Random::seed(unsigned int value) { std::srand(value); }

}  // namespace fz
