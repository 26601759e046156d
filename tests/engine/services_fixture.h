// Shared helpers of the services tests: a private resource root with a res/
// folder, files written into it, and a log capture.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fz/headless.h"
#include "fz/log.h"

namespace services_test {

inline std::string makeTempDir(const char* tag) {
    std::string pattern = std::string("/tmp/fz-") + tag + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return std::string(mkdtemp(buffer.data())) + "/";
}

inline void writeFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Header of a PNG of the given size: all the headless backend reads.
inline std::vector<unsigned char> tinyPng(int width, int height) {
    std::vector<unsigned char> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (int value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<unsigned char>(value >> shift));
    }
    for (unsigned char c : {8, 6, 0, 0, 0, 0, 0, 0, 0}) b.push_back(c);
    return b;
}

inline std::string asString(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Collects engine log lines while alive.
class LogCapture {
public:
    LogCapture() {
        previous_ = fz::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { fz::setLogSink(previous_); }
    std::vector<std::string> lines;

private:
    fz::LogSink previous_;
};

// A Runtime on a resource root of the test's own, so tests do not depend on
// the generated assets.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = makeTempDir("services-root");
        fz::headless::Runtime::Options options;
        options.resourceRoot = root;
        runtime = std::make_unique<fz::headless::Runtime>(options);
    }
    void TearDown() override {
        runtime.reset();
        std::filesystem::remove_all(root);
    }
    void writeRes(const std::string& name, const std::string& content) { writeFile(root + "res/" + name, content); }

    std::string root;
    std::unique_ptr<fz::headless::Runtime> runtime;
};

}  // namespace services_test
