/*
 * Formats printf-style messages of any length and sends each log message to the installed sink, or
 * to stderr when there is none.
 */
#include "fz/log.h"

#include <cstdarg>
#include <cstdio>

namespace fz {

namespace {

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

std::string formatList(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures. It uses up the list it reads, hence the copy.
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // Covers both a formatting error and an empty result.
    if (length <= 0) return std::string();
    std::string text(static_cast<std::size_t>(length), '\0');
    std::vsnprintf(&text[0], text.size() + 1, format, args);
    return text;
}

void emit(std::string line) {
    while (!line.empty() && line.back() == '\n') line.pop_back();
    LogSink& sink = currentSink();
    if (sink) {
        sink(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = formatList(format, args);
    va_end(args);
    emit(line);
}

void logTagged(const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = formatList(format, args);
    va_end(args);
    // The tag is joined after formatting, so a percent sign in it is not read as a conversion.
    emit(std::string(tag) + ": " + line);
}

LogSink setLogSink(LogSink sink) {
    LogSink old = currentSink();
    // An empty sink brings back stderr.
    currentSink() = std::move(sink);
    return old;
}

std::string stringFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatList(format, args);
    va_end(args);
    return text;
}

}  // namespace fz
