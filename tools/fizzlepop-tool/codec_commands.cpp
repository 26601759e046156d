// encode / decode: the game's text scrambler on the command line.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "commands.h"
#include "save/data_manager.h"

namespace {

// The game reads no text over 1 MB; an endless input (/dev/zero) must not
// grow without bound. Read with C stdio, which reports an error rather than
// throwing.
bool readStandardInput(const char* command, std::string& text) {
    constexpr std::size_t kLimit = 1024 * 1024;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        text.append(buffer, got);
        if (text.size() > kLimit) {
            std::fprintf(stderr, "fizzlepop-tool %s: the input is over 1 MB\n", command);
            return false;
        }
    }
    if (!std::ferror(stdin)) return true;
    std::fprintf(stderr, "fizzlepop-tool %s: the input cannot be read\n", command);
    return false;
}

bool textArgument(const Args& args, const char* command, std::string& text) {
    if (args.size() > 1) {
        std::fprintf(stderr, "fizzlepop-tool %s: give at most one TEXT (quote it if it has spaces)\n", command);
        return false;
    }
    if (args.size() == 1) {
        text = args[0];
        return true;
    }
    // A terminal would otherwise seem to hang.
    if (isatty(fileno(stdin)))
        std::fprintf(stderr, "fizzlepop-tool %s: reading TEXT from the terminal; end it with Ctrl-D\n", command);
    return readStandardInput(command, text);
}

// The line ending a shell adds to piped text is not part of it.
void dropLineEnding(std::string& text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
}

}  // namespace

int runEncode(const Args& args) {
    std::string text;
    if (!textArgument(args, "encode", text)) return 2;
    if (args.empty()) dropLineEnding(text);
    if (text.find('\0') != std::string::npos) {
        std::fputs("fizzlepop-tool encode: the text holds a zero byte, which the game cannot store\n", stderr);
        return 1;
    }
    std::printf("%s\n", DataManager::encodeData(text.c_str()).c_str());
    return 0;
}

int runDecode(const Args& args) {
    std::string text;
    if (!textArgument(args, "decode", text)) return 2;
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    std::string plain = DataManager::decodeData(text);
    if (plain.empty() && !text.empty()) {
        std::fputs("fizzlepop-tool decode: this is not a text the game scrambled\n", stderr);
        return 1;
    }
    std::fwrite(plain.data(), 1, plain.size(), stdout);
    if (plain.empty() || plain.back() != '\n') std::fputc('\n', stdout);
    return 0;
}
