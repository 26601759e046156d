// The engine log: one line per call, to the platform's log (standard error on
// the desktop). Tests can capture the lines.
#pragma once

#include <functional>
#include <string>

namespace fz {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A line under a tag (the Android log's tag; "tag: line" on the desktop).
void logTagged(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Replaces where lines go (null restores standard error); returns the old sink.
using LogSink = std::function<void(const std::string& line)>;
LogSink setLogSink(LogSink sink);

// printf into a std::string.
std::string stringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace fz
