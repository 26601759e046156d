// One PNG that shows every picture and atlas frame with its name, for
// reviewing the art at a glance.
#pragma once

#include <string>

#include "book.h"

namespace art {

// Optional `filter`: only names containing it are shown.
bool writeContactSheet(const Book& book, const std::string& file, const std::string& filter = "");

}  // namespace art
